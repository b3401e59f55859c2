/*
 * Runs a related-documents query as a chain of asynchronous steps and shows the answer in a group
 * of its own. getRecommendedDocuments gathers the input, and start sorts it into documents with a
 * known catalogue id and documents still to be matched. getNextInputCanonicalId is then called
 * again after each lookup answer or finished search until nothing is left to match, and sends the
 * recommendation request. Its entries are fetched as catalogue documents, which canonicalResult
 * turns into rows. stop must run before a restart, because it cancels what is under way and
 * empties the list.
 */
#include "ui/lists/RecommenderViewPresenter.h"

#include <QMetaEnum>

#include "data/CanonicalDocumentCache.h"
#include "data/CanonicalDocumentService.h"
#include "data/CatalogSearchGroup.h"
#include "data/Filter.h"
#include "data/Group.h"
#include "data/sync/DocumentRemoteIdMapper.h"
#include "libCorvanta/Uuid.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "openapi/OApiCanonicalDocument.h"
#include "openapi/OApiCanonicalDocumentIds.h"
#include "openapi/OApiCanonicalDocuments.h"
#include "openapi/OApiRecommendationsResult.h"
#include "remote/MetadataLookupServiceImpl.h"
#include "remote/OApiRequestDocument.h"
#include "remote/OApiRequestRecommendations.h"
#include "remote/OpenApiConversionUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "ui/lists/FolderPresenter.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/notifications/RecommenderNotification.h"

RecommenderViewPresenter::RecommenderViewPresenter(CustomDocumentsViewPresenter::Data data,
                                                   DocumentRemoteIdMapper *mapper,
                                                   QObject *parent)
    : CustomDocumentsViewPresenter(data, parent)
    , m_remoteIdMapper(mapper)
{
    // Queued connections copy their arguments into an event, which requires these types to be
    // known to the meta-object system. Without the registration the queued results could not be
    // delivered.
    qRegisterMetaType<OApiRecommendationsResult>("OApiRecommendationsResult");
    qRegisterMetaType<OApiCanonicalDocumentIds>("OApiCanonicalDocumentIds");
    qRegisterMetaType<OApiCanonicalDocuments>("OApiCanonicalDocuments");
    qRegisterMetaType<OApiCanonicalDocument>("OApiCanonicalDocument");

    // Without managers of their own the requests use the shared one.
    m_recommendationsRequest = new OApiRequestRecommendations(nullptr);
    m_documentRequest = new OApiRequestDocument(nullptr);
    // The queued slots run from the event loop, after the emitting request has returned. That
    // matters because canIdResult may at once start the next batch on the same m_documentRequest.
    connect(m_recommendationsRequest, &OApiRequestRecommendations::documentsResult, this,
            &RecommenderViewPresenter::recommenderResult, Qt::QueuedConnection);
    connect(m_recommendationsRequest, &OApiRequestRecommendations::documentsFailed, this,
            &RecommenderViewPresenter::recommenderFailed, Qt::QueuedConnection);
    connect(m_documentRequest, &OApiRequestDocument::canonicalIdsResult, this,
            &RecommenderViewPresenter::canIdResult, Qt::QueuedConnection);
    connect(m_documentRequest, &OApiRequestDocument::canonicalIdsFailed, this,
            &RecommenderViewPresenter::canIdFailed, Qt::QueuedConnection);
    // canonicalResult has two overloads, so qOverload has to name the one meant. The
    // single-document form wraps its argument and calls the other.
    connect(m_documentRequest, &OApiRequestDocument::documentsResult, this,
            qOverload<const OApiCanonicalDocuments &>(&RecommenderViewPresenter::canonicalResult),
            Qt::QueuedConnection);
    connect(m_documentRequest, &OApiRequestDocument::oneDocumentResult, this,
            qOverload<const OApiCanonicalDocument &>(&RecommenderViewPresenter::canonicalResult),
            Qt::QueuedConnection);
    connect(m_documentRequest, &OApiRequestDocument::documentsFailed, this,
            &RecommenderViewPresenter::canonicalFailed, Qt::QueuedConnection);
    connect(m_documentRequest, &OApiRequestDocument::oneDocumentFailed, this,
            &RecommenderViewPresenter::canonicalFailed, Qt::QueuedConnection);
}

RecommenderViewPresenter::~RecommenderViewPresenter()
{
    // Each search is disconnected before it is cancelled, so that cancelling cannot call back into
    // this object while it is being destroyed. The searches have no parent and must be disposed of
    // here.
    for (MetadataLookupService *search : qAsConst(m_runningSearches)) {
        disconnect(search, nullptr, this, nullptr);
        search->cancel();
        search->deleteLater();
    }
    delete m_documentRequest;
    delete m_recommendationsRequest;
}

QString RecommenderViewPresenter::statusMessage() const
{
    return tr("Related documents.");
}

QString RecommenderViewPresenter::inputId(const Document::Pointer &document) const
{
    // The web service's id when the document has been synced, else its own
    // uuid: either keeps input ids distinct per document.
    QString id = m_remoteIdMapper ? m_remoteIdMapper->remoteUuidFromDocument(document) : QString();
    if (id.isEmpty())
        id = document->fieldValue<QString>(DocumentEnums::UuidField);
    return QLatin1Char('u') + Corvanta::Uuid::removeCurlyBrackets(id);
}

// Null without a service, and possibly null with one; callers test the result before use.
CanonicalDocumentCache *RecommenderViewPresenter::canonicalCache() const
{
    CanonicalDocumentService *service = data().canonicalDocumentService;
    return service ? service->canonicalDocumentCache() : nullptr;
}

// Read afresh at each step, not fixed per query. start fills m_documentsToSearch only when the
// setting is on, so turning it on later in a query finds nothing to search for.
bool RecommenderViewPresenter::searchByMetadata() const
{
    return Settings::global()->value(Settings::Feature_RelatedInputSearch).toBool();
}

void RecommenderViewPresenter::getRecommendedDocuments(SelectType selectType)
{
    // While the view is open, its own group is the basis, so a new query can start from shown
    // results. saveSelectedFilter is skipped then, which keeps this group from replacing the
    // collection saved when the view was opened.
    Filter *basis = isActive() ? static_cast<Filter *>(m_group)
                               : (data().folderPresenter ? data().folderPresenter->currentFilter()
                                                         : nullptr);
    if (!isActive())
        saveSelectedFilter(basis);

    m_inputDocuments.clear();
    m_inputCount = 0;
    QList<Document::Pointer> selected;
    if (selectType == SelectDocuments && data().documentsView) {
        selected = data().documentsView->selectedDocuments();
        m_inputDocuments = selected;
        m_inputCount = selected.size();
    }
    // The basis name and m_inputCount feed the wording in showStatus. One selected document is
    // named by its title; several are named by their collection, with their number.
    if (selectType == SelectDocuments && selected.size() == 1) {
        m_basisName = selected.first()->fieldValue<QString>(DocumentEnums::TitleField);
    } else {
        m_basisName = basis ? basis->data(Qt::DisplayRole).toString() : tr("Selection");
        Group *group = basis ? basis->ascendToGroup() : nullptr;
        // A request for selected documents with nothing selected falls back to the whole
        // collection. The count -1 marks that case, while m_inputDocuments holds the group's
        // documents that the basis accepts.
        if (basis && (selectType == SelectCollection || selected.isEmpty()) && group) {
            m_inputCount = -1;
            m_inputDocuments.clear();
            const QSet<Document::Pointer> documents = group->documents();
            for (const Document::Pointer &document : documents)
                if (basis->accepts(document))
                    m_inputDocuments.append(document);
        }
    }
    // With no input the method ends before a group is created, a query is counted or the running
    // view is restarted.
    if (m_inputDocuments.isEmpty())
        return;

    // The group is created on the first query that has input and reused by later ones; closing the
    // view does not remove it.
    if (!m_group) {
        m_group = new CatalogSearchGroup(tr("Related Documents"),
                                         QStringLiteral(":/icons/16x16/actions/folder-recommendations.png"),
                                         groupParentFilter());
        groupParentFilter()->addChildFilter(m_group);
        m_group->setInvisible(true);
        initGroup(m_group);
    }
    ++m_queryCount;
    // An open view is restarted in place. stop leaves m_resultCanonicalDocuments filled on
    // purpose: the new input may consist of rows of the old result, whose catalogue ids start
    // reads from there.
    if (isActive()) {
        stop();
        start();
    } else if (data().folderPresenter) {
        // The selection opens the view (filterSelected).
        data().folderPresenter->selectFilter(m_group);
    }
}

void RecommenderViewPresenter::open()
{
    openView(DocumentsView::SearchView);
    data().documentsView->setSortField(DocumentEnums::SearchResultField, Qt::AscendingOrder);
    // The badge works without its service while the view is open, and onDocumentsSelected hands it
    // the catalogue document of the selected row. close gives the service back.
    if (CatalogLinkBadge *badge = catalogLinkBadge())
        badge->setCanonicalDocumentService(nullptr);
    start();
}

void RecommenderViewPresenter::close(Filter *next)
{
    // The guard makes a second call harmless. Dismissing the notification below does not lead back
    // here unless the reason is CloseButtonClicked, as notificationClosed tests for it.
    if (!isActive())
        return;
    stop();
    if (NotificationBar *bar = data().notificationBar)
        bar->dismissNotification();
    if (CatalogLinkBadge *badge = catalogLinkBadge())
        badge->setCanonicalDocumentService(data().canonicalDocumentService);
    closeView(next);
}

void RecommenderViewPresenter::start()
{
    m_notification = Notification::Pointer(
            new RecommenderNotification(tr("Searching for related documents...")));
    connect(m_notification.data(), &Notification::closed, this,
            &RecommenderViewPresenter::notificationClosed);
    if (NotificationBar *bar = data().notificationBar)
        bar->addNotification(m_notification);
    setBusyIndicator(true);

    m_pendingInputIds.clear();
    m_inputCanonicalIds.resize(0);
    m_documentsToSearch.clear();
    m_runningSearches.clear();

    CanonicalDocumentCache *cache = canonicalCache();
    const bool searching = searchByMetadata();
    for (const Document::Pointer &document : qAsConst(m_inputDocuments)) {
        // The first test finds rows of the previous result even after stop has emptied the list. A
        // row without a catalogue id is dropped from the input, not looked up.
        if (m_resultCanonicalDocuments.contains(document)
            || (m_group && m_group->accepts(document))) {
            // A shown result: its catalogue id is known.
            const QString id = canonicalDocumentFromResult(document).id();
            if (!id.isEmpty())
                m_inputCanonicalIds.append(id);
            continue;
        }
        // A catalogue id remembered by the cache spares the document both the id lookup and the
        // search by metadata.
        const Option<QString> known = cache ? cache->fetchLastKnownCanonicalId(document)
                                            : Option<QString>();
        if (known.hasValue()) {
            m_inputCanonicalIds.append(known.value());
            continue;
        }
        // The lookup answer is keyed by this id. The same string must therefore key
        // m_documentsToSearch, so that canIdResult can strike out the documents that were matched.
        const QString id = inputId(document);
        m_pendingInputIds.append(id);
        if (searching)
            m_documentsToSearch.insert(id, document);
    }
    // Cleared only after the loop, which still needed the previous results to resolve input rows.
    m_resultCanonicalDocuments.clear();
    getNextInputCanonicalId();
}

void RecommenderViewPresenter::stop()
{
    // Disconnecting first keeps a cancelled search from adding ids to, or advancing, the query
    // that may start next.
    for (MetadataLookupService *search : qAsConst(m_runningSearches)) {
        disconnect(search, nullptr, this, nullptr);
        search->cancel();
        search->deleteLater();
    }
    m_runningSearches.clear();
    if (m_documentRequest->isRunning())
        m_documentRequest->cancel();
    if (m_recommendationsRequest->isRunning())
        m_recommendationsRequest->cancel();
    // The event has to be recorded before the two sets it counts are emptied.
    recordExaminedEvent();
    m_examinedRows.clear();
    m_addedRows.clear();
    clearDocuments();
}

// Takes one step of the matching and returns while an answer is awaited; the answering slot calls
// it again. When a stage has nothing left, control falls through to the next: id lookup, search by
// metadata, recommendations.
void RecommenderViewPresenter::getNextInputCanonicalId()
{
    const bool searching = searchByMetadata();
    if (!m_pendingInputIds.isEmpty()) {
        OApiRequestDocument::IdsList batch;
        // Ids are taken from the end of the list. With 120 pending, three calls send 50, 50 and
        // 20; without the metadata search the remaining counts shown are 70, 20 and 0.
        while (batch.ids.size() < LookupBatchSize && !m_pendingInputIds.isEmpty())
            batch.ids.append(m_pendingInputIds.takeLast());
        m_documentRequest->canonicalIds(batch);
        showProgress(searching ? m_documentsToSearch.size() : m_pendingInputIds.size());
        return;
    }
    if (searching && (!m_documentsToSearch.isEmpty() || !m_runningSearches.isEmpty())) {
        auto it = m_documentsToSearch.begin();
        while (it != m_documentsToSearch.end() && m_runningSearches.size() < MaximumRunningSearches) {
            // The document is copied out before its entry is erased, since erasing invalidates the
            // iterator. With 12 documents, 5 searches start and 7 wait; each one that finishes
            // lets another start.
            const Document::Pointer document = it.value();
            it = m_documentsToSearch.erase(it);
            searchForCanonicalIdWithMetadata(document);
        }
        // The recommendations wait until the last search has ended, because a search still running
        // may add another input id.
        if (!m_runningSearches.isEmpty()) {
            showProgress(m_documentsToSearch.size());
            return;
        }
    }
    // Nothing could be matched to the catalogue, so no request is sent and the query ends as one
    // with no results.
    if (m_inputCanonicalIds.isEmpty()) {
        showStatus(0);
        return;
    }
    OApiRequestRecommendations::IdsList ids;
    ids.ids = m_inputCanonicalIds;
    m_recommendationsRequest->documents(ids);
    showProgress(0);
}

// Each document gets a search object of its own without a parent; searchFinished, stop or the
// destructor disposes of it. Its answer is just a catalogue id added to the common input list, so
// the document need not be remembered.
void RecommenderViewPresenter::searchForCanonicalIdWithMetadata(const Document::Pointer &document)
{
    auto *search = new MetadataLookupServiceImpl(nullptr);
    connect(search, &MetadataLookupService::lookupByMetadataFoundCanonicalId, this,
            &RecommenderViewPresenter::searchResult);
    connect(search, &MetadataLookupService::lookupFinished, this,
            &RecommenderViewPresenter::searchFinished);
    connect(search, &MetadataLookupService::lookupFailed, this,
            &RecommenderViewPresenter::searchFailed);
    m_runningSearches.append(search);
    search->searchCatalog(MetadataLookupService::queryFromDocument(document));
}

void RecommenderViewPresenter::searchResult(const QString &canonicalId)
{
    m_inputCanonicalIds.append(canonicalId);
}

void RecommenderViewPresenter::searchFinished()
{
    auto *search = qobject_cast<MetadataLookupService *>(sender());
    if (!search)
        return;
    m_runningSearches.removeOne(search);
    // deleteLater postpones the deletion to the event loop, so the search can still be asked
    // whether it was cancelled. A cancelled one does not move the query on.
    search->deleteLater();
    if (!search->isCanceled())
        getNextInputCanonicalId();
}

// Logs and nothing more: the search leaves m_runningSearches, and the query moves on, in
// searchFinished.
void RecommenderViewPresenter::searchFailed(const ApiError &error)
{
    LOG_VERBOSE << "Search Failed: " << error.toString();
}

void RecommenderViewPresenter::canIdResult(const OApiCanonicalDocumentIds &ids)
{
    const bool searching = searchByMetadata();
    // Matched documents leave the search list. Those the service did not return stay in it and are
    // searched for by metadata once the batches are done, if that setting is on.
    for (auto it = ids.cbegin(); it != ids.cend(); ++it) {
        m_inputCanonicalIds.append(it.value());
        if (searching)
            m_documentsToSearch.remove(it.key());
    }
    getNextInputCanonicalId();
}

void RecommenderViewPresenter::canIdFailed(const ApiError &)
{
    // The batch's documents stay candidates for the search by metadata.
    getNextInputCanonicalId();
}

void RecommenderViewPresenter::recommenderResult(const OApiRecommendationsResult &result)
{
    const auto entries = result.recommendations();
    // Two or more entries are fetched together and a single one through the one-document call.
    // Both ways end in canonicalResult; an empty answer ends the query here.
    if (entries.size() >= 2) {
        OApiRequestDocument::Canonical_IdList ids;
        for (const OApiRecommendationsEntry &entry : entries)
            ids.ids.append(entry.id());
        m_documentRequest->documents(ids);
    } else if (entries.size() == 1) {
        m_documentRequest->oneDocument(entries.first().id());
    } else {
        showStatus(0);
    }
}

void RecommenderViewPresenter::recommenderFailed(const ApiError &error)
{
    showError(QStringLiteral("Recommender"), error);
}

void RecommenderViewPresenter::canonicalResult(const OApiCanonicalDocument &document)
{
    OApiCanonicalDocuments documents;
    documents.insert(document.id(), document);
    canonicalResult(documents);
}

void RecommenderViewPresenter::canonicalResult(const OApiCanonicalDocuments &documents)
{
    CanonicalDocumentCache *cache = canonicalCache();
    QList<Document::Pointer> rows;
    int number = 0;
    // The number advances for skipped entries too, so it can have gaps: if the second of three has
    // no metadata, the rows carry 0 and 2.
    for (auto it = documents.cbegin(); it != documents.cend(); ++it, ++number) {
        const CanonicalDocument canonical
                = OpenApiConversionUtils::canonicalDocumentApiToLocal(it.value());
        const Document::Pointer row = canonical.metadata();
        if (!row)
            continue;
        row->setFieldValue(DocumentEnums::ExternalSortOrderField, number);
        row->setFieldValue(DocumentEnums::PresentInLibraryField,
                           cache && !canonical.id().isEmpty() && cache->hasDocument(canonical.id()));
        rows.append(row);
        // The catalogue document is stored under its row before the rows are handed on, so
        // canonicalDocumentFromResult can already answer for them.
        m_resultCanonicalDocuments.insert(row, canonical);
    }
    acceptDocuments(rows);
    showStatus(rows.size());
}

void RecommenderViewPresenter::canonicalFailed(const ApiError &error)
{
    showError(QStringLiteral("Canonical"), error);
}

CanonicalDocument RecommenderViewPresenter::canonicalDocumentFromResult(
        const Document::Pointer &document) const
{
    // An unknown document yields a catalogue document with an empty id, which is why callers test
    // the id before using the result.
    return m_resultCanonicalDocuments.value(document, CanonicalDocument(QString()));
}

void RecommenderViewPresenter::showProgress(int remaining)
{
    setProgressMessage(remaining <= 0
                               ? tr("Searching for related documents...")
                               : tr("Matching documents to catalog - %1 remaining").arg(remaining),
                       true);
}

void RecommenderViewPresenter::showStatus(int results)
{
    // The event gets the real number of input documents, also for a whole collection, where
    // m_inputCount is -1.
    if (m_eventLog)
        EventUtils::recordRelatedDocsExecuted(m_eventLog, queryIdString(), m_inputDocuments.size(),
                                              results, QString());
    QString found;
    if (results == 0)
        found = tr("No results");
    else if (results == 1)
        found = tr("One result");
    else
        found = tr("%1 results").arg(results);
    QString basis;
    if (m_inputCount == 1)
        basis = QStringLiteral("'%1'").arg(m_basisName);
    else if (m_inputCount == -1)
        basis = tr("all documents in '%1'").arg(m_basisName);
    else
        basis = tr("%1 documents in '%2'").arg(m_inputCount).arg(m_basisName);
    // Both texts are filled in by one arg call, so a percent sign and digit in a collection's name
    // are not taken for a placeholder. One result for three documents of 'Physics' reads: One
    // result based on 3 documents in 'Physics'.
    setProgressMessage(tr("%1 based on %2").arg(found, basis), false);
}

void RecommenderViewPresenter::showError(const QString &prefix, const ApiError &error)
{
    if (m_eventLog) {
        QString message = prefix + QLatin1String(" error ")
                + ApiError::errorTypeName(error.errorType());
        // The HTTP status is added when there is one and it is not 0; a status of 503 appends "
        // http sc: 503". The user sees the general message below instead.
        const Option<int> status = error.httpStatus();
        if (status.hasValue() && status.value() != 0)
            message += QLatin1String(" http sc: ") + QString::number(status.value());
        EventUtils::recordRelatedDocsExecuted(m_eventLog, queryIdString(), m_inputDocuments.size(),
                                              0, message);
    }
    setProgressMessage(tr("There was an error fetching related documents, please try again."),
                       false);
}

void RecommenderViewPresenter::setProgressMessage(const QString &text, bool busy)
{
    NotificationBar *bar = data().notificationBar;
    // Without a bar or a current notification the text is dropped, but the busy indicator is still
    // set.
    if (bar && bar->currentNotification())
        bar->currentNotification()->setText(text);
    setBusyIndicator(busy);
}

void RecommenderViewPresenter::onDocumentsSelected(const QList<Document::Pointer> &selected)
{
    // A row counts as examined when it is selected alone; selecting several at once marks none. As
    // the rows form a set, returning to one does not count it twice.
    if (selected.size() == 1) {
        const Document::Pointer &row = selected.first();
        m_examinedRows.insert(row->fieldValue<int>(DocumentEnums::ExternalSortOrderField));
        const CanonicalDocument canonical = canonicalDocumentFromResult(row);
        if (!canonical.id().isEmpty())
            if (CatalogLinkBadge *badge = catalogLinkBadge())
                badge->setCanonicalDocument(canonical);
    }
    CustomDocumentsViewPresenter::onDocumentsSelected(selected);
}

void RecommenderViewPresenter::onDocumentsAddedToLibrary(
        const QHash<Document::Pointer, Document::Pointer> &sourceToDest, Filter *target,
        AddedMethod method)
{
    if (m_eventLog && !sourceToDest.isEmpty()) {
        // The row numbers are those of the shown rows: the library copies
        // need not carry the view's own sort field.
        QStringList rows;
        // The keys are the rows shown in this view and the values their library copies.
        for (auto it = sourceToDest.cbegin(); it != sourceToDest.cend(); ++it)
            rows.append(QString::number(it.key()->fieldValue<int>(DocumentEnums::ExternalSortOrderField)));
        const char *methodName = QMetaEnum::fromType<AddedMethod>().valueToKey(method);
        EventUtils::recordRelatedDocsAdded(
                m_eventLog, queryIdString(), target ? target->data(Qt::DisplayRole).toString() : QString(),
                sourceToDest.size(), rows.join(QLatin1Char(':')),
                QString::fromLatin1(methodName ? methodName : "Unknown"));
        for (auto it = sourceToDest.cbegin(); it != sourceToDest.cend(); ++it) {
            const int row = it.key()->fieldValue<int>(DocumentEnums::ExternalSortOrderField);
            // An added row also counts as examined. If row 3 was selected and row 5 added, the
            // event reports 2 examined and 1 added.
            m_addedRows.insert(row);
            m_examinedRows.insert(row);
        }
    }
    // Links each library copy to the catalogue document of the row it came from. This does not
    // depend on the event log being present.
    if (CanonicalDocumentCache *cache = canonicalCache()) {
        for (auto it = sourceToDest.cbegin(); it != sourceToDest.cend(); ++it) {
            const CanonicalDocument canonical = canonicalDocumentFromResult(it.key());
            if (!canonical.id().isEmpty())
                cache->linkDocument(it.value(), canonical);
        }
    }
    CustomDocumentsViewPresenter::onDocumentsAddedToLibrary(sourceToDest, target, method);
}

void RecommenderViewPresenter::recordExaminedEvent()
{
    // Nothing is recorded for a query whose results were neither selected singly nor added.
    if (m_eventLog && m_examinedRows.size() + m_addedRows.size() > 0)
        EventUtils::recordRelatedDocsResultsExamined(m_eventLog, queryIdString(),
                                                     m_examinedRows.size(), m_addedRows.size());
}

void RecommenderViewPresenter::notificationClosed(Notification::CloseReason reason)
{
    // Other reasons are ignored, including a dismissal made by close itself unless it reports the
    // close button. The null argument means that no next collection is named.
    if (reason == Notification::CloseButtonClicked)
        close(nullptr);
}

#include "moc_RecommenderViewPresenter.cpp"
