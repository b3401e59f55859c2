/*
 * Runs catalog searches from the search field and shows the results in the documents view. A new
 * text resets all state and starts a request; each reply appends a page to m_documents, and a
 * placeholder document at the end stands for "load more" or "no results". Selecting that row
 * follows m_nextUrl to the next page. Alongside, the class remembers which results were selected
 * or added, for the event log, and keeps each result's catalog entry so that an added document can
 * be linked to it.
 */
#include "ui/lists/CatalogSearchViewPresenter.h"

#include <QAction>
#include <QDebug>
#include <QFrame>
#include <QMenu>
#include <QMetaEnum>
#include <QTableView>
#include <QUrlQuery>

#include "data/CanonicalDocumentCache.h"
#include "data/CanonicalDocumentService.h"
#include "data/CatalogSearchGroup.h"
#include "data/Filter.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "remote/OApiRequestCall.h"
#include "remote/OApiRequestSearchcatalog.h"
#include "remote/OpenApiConversionUtils.h"
#include "ui/details/CatalogLinkBadge.h"
#include "ui/lists/CatalogSearchInstructions.h"
#include "ui/lists/CatalogSearchQuery.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/details/DocumentEditor.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/chrome/SearchField.h"
#include "ui/lists/SpecialActionRowDelegate.h"

CatalogSearchViewPresenter::CatalogSearchViewPresenter(CustomDocumentsViewPresenter::Data data,
                                                       QFrame *frame, SearchField *searchField,
                                                       QObject *parent)
    : CustomDocumentsViewPresenter(data, parent)
    , m_frame(frame)
    , m_searchField(searchField)
{
    m_catalogSearchGroup = new CatalogSearchGroup(
            tr("Literature Search"), QStringLiteral(":/icons/16x16/actions/literature-search.png"),
            groupParentFilter());
    groupParentFilter()->addChildFilter(m_catalogSearchGroup);
    initGroup(m_catalogSearchGroup);

    if (m_searchField) {
        m_searchField->setUpdateOnTextChange(false);
        connect(m_searchField, &SearchField::searchUpdated, this,
                &CatalogSearchViewPresenter::searchTextChanged, Qt::QueuedConnection);
        auto *menu = new QMenu(m_searchField);
        const QList<QPair<QString, QString>> entries = {
                {tr("Authors"), QStringLiteral("author:")},
                {tr("Titles"), QStringLiteral("title:")},
                {tr("Publication Names"), QStringLiteral("published_in:")},
                {tr("Year"), QStringLiteral("year:")},
                {tr("Open Access"), QStringLiteral("open_access:yes")},
        };
        for (const auto &entry : entries) {
            QAction *action = menu->addAction(entry.first);
            // addSearchField reads this property back from the action that sent the signal, so one
            // slot serves the whole menu.
            action->setProperty("fieldString", entry.second);
            connect(action, &QAction::triggered, this,
                    &CatalogSearchViewPresenter::addSearchField, Qt::QueuedConnection);
        }
        m_searchField->setDropDownMenu(menu);
        m_searchField->setDropDownEnabled(true);
    }
    if (m_frame)
        m_frame->hide();

    // Created without a parent, so the destructor deletes it; the same goes for m_request.
    m_specialActionDelegate = new SpecialActionRowDelegate(nullptr);
    connect(this, &CustomDocumentsViewPresenter::startBusy, m_specialActionDelegate,
            &SpecialActionRowDelegate::showThrobber, Qt::QueuedConnection);
    connect(this, &CustomDocumentsViewPresenter::endBusy, m_specialActionDelegate,
            &SpecialActionRowDelegate::hideThrobber, Qt::QueuedConnection);

    // The placeholder row. Results are numbered upwards from 0, so the largest int as its order
    // number puts it behind them all.
    m_fakeDocument = Document::create(QString());
    m_fakeDocument->setFieldValue(DocumentEnums::TitleField, QStringLiteral("(fake doc)"));
    m_fakeDocument->setFieldValue(DocumentEnums::ExternalSortOrderField,
                                  std::numeric_limits<int>::max());

    connect(this->data().documentsView, &DocumentsView::documentSelectionChanged, this,
            &CatalogSearchViewPresenter::onSelectionChanged, Qt::QueuedConnection);

    m_request = new OApiRequestSearchcatalog(nullptr);
    connect(m_request, &OApiRequestSearchcatalog::searchResult, this,
            &CatalogSearchViewPresenter::searchResult, Qt::QueuedConnection);
    connect(m_request, &OApiRequestSearchcatalog::searchFailed, this,
            &CatalogSearchViewPresenter::searchFailed, Qt::QueuedConnection);
}

CatalogSearchViewPresenter::~CatalogSearchViewPresenter()
{
    // Taken off its row before it is deleted, so that the table does not go on using it.
    m_specialActionDelegate->clearFromCurrentRow();
    delete m_specialActionDelegate;
    delete m_request;
}

void CatalogSearchViewPresenter::clear()
{
    if (m_searchField)
        m_searchField->setText(QString());
}

QString CatalogSearchViewPresenter::statusMessage()
{
    const QSet<Document::Pointer> documents = group()->documents();
    // The placeholder is not a result: with 51 documents including it and a total of 1200, the
    // message is "Showing 50 search results of 1200".
    int count = documents.count();
    if (documents.contains(m_fakeDocument))
        --count;
    if (count < 1)
        return tr("No search results.");
    return tr("Showing %1 search %2 of %3")
            .arg(count)
            .arg(count == 1 ? tr("result") : tr("results"))
            .arg(m_totalResults);
}

void CatalogSearchViewPresenter::setEventLog(EventLog *eventLog)
{
    m_eventLog = eventLog;
}

void CatalogSearchViewPresenter::addSearchField()
{
    auto *action = qobject_cast<QAction *>(sender());
    if (action && m_searchField)
        m_searchField->addSearchField(action->property("fieldString").toString());
}

// Writes nothing if no result was selected or added. The index sets are not cleared here, so after
// "load more" the counts go on growing for the same query; only a new search text resets them.
void CatalogSearchViewPresenter::recordExaminedResults()
{
    if (m_eventLog && m_selectedIndexes.count() + m_addedIndexes.count() > 0)
        EventUtils::recordCatalogSearchResultsExamined(m_eventLog, m_query,
                                                       m_selectedIndexes.count(),
                                                       m_addedIndexes.count());
}

void CatalogSearchViewPresenter::searchTextChanged(QString text)
{
    // Has to come before the sets and m_query are replaced, so that the old results are logged
    // under the query that found them.
    recordExaminedResults();
    m_selectedIndexes.clear();
    m_addedIndexes.clear();
    m_specialActionDelegate->clearFromCurrentRow();
    m_documents.clear();
    m_canonicalDocuments.clear();
    group()->setDocuments({});
    m_totalResults = 0;
    m_resultIndex = 0;
    m_nextUrl = QUrl();
    m_loadingMoreResults = false;
    m_query = text;
    startSearchRequest(m_query);
}

void CatalogSearchViewPresenter::startSearchRequest(const QString &query)
{
    // Done before the check for an empty query, so clearing the search field also stops a search
    // that is still running.
    if (m_request->isRunning())
        m_request->cancel();
    if (query.isEmpty())
        return;
    const CatalogSearchQuery parsed = CatalogSearchQuery::parse(query);
    m_request->search(parsed.text, PageSize, parsed.year, parsed.year, parsed.openAccess);
    showResultsPage();
}

void CatalogSearchViewPresenter::startSearchRequest(const QUrl &url)
{
    // The page link carries the query; the call type lets the request hand
    // the page back through searchResult like the first one.
    OApiRequestCall call(QVariant::fromValue(OApiRequestSearchcatalog::Search));
    call.accept(QStringLiteral("application/vnd.corvanta-document.1+json"));
    const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyDecoded);
    // Only the path and the query items of the link are used; its scheme and host are not passed
    // on.
    for (const auto &item : items)
        call.parameter(item.first, item.second);
    showResultsPage();
    m_request->call(QStringLiteral("get"), url.path(QUrl::FullyDecoded), call.attributes());
}

void CatalogSearchViewPresenter::showResultsPage()
{
    setBusyIndicator(true);
    showDocumentsList(true);
}

// The table and the instructions share one place, so exactly one of them is meant to be visible.
void CatalogSearchViewPresenter::showDocumentsList(bool show)
{
    data().documentsView->tableView()->setVisible(show);
    if (data().catalogSearchInstructions)
        data().catalogSearchInstructions->setVisible(!show);
}

// Handles first and later pages alike by appending. m_resultIndex runs on across pages: after a
// page of 50 results numbered 0 to 49, the next page starts at 50. That number is both the sort
// key and the position written to the event log.
void CatalogSearchViewPresenter::searchResult(OApiPlainDocumentList result,
                                              ApiRequest::ReplyHeaders replyHeaders)
{
    static const QString corvantaCount = QStringLiteral("Corvanta-Count");
    for (const OApiPlainDocument &record : qAsConst(result)) {
        Document::Pointer document = OpenApiConversionUtils::plainDocumentApiToLocal(record);
        CanonicalDocument entry(record.id());
        entry.setCatalogUrl(QUrl(record.link()));
        // Keeps the catalog id and link, which later mark, badge and link this document.
        m_canonicalDocuments.insert(document, entry);
        document->setFieldValue(DocumentEnums::ExternalSortOrderField, m_resultIndex);
        m_documents.append(document);
        ++m_resultIndex;
    }

    const Corvanta::CaseInsensitiveString countHeader(corvantaCount);
    // The header's count takes precedence, because the list holds only the pages loaded so far.
    if (replyHeaders.contains(countHeader))
        m_totalResults = replyHeaders.value(countHeader).toString().toInt();
    else if (m_totalResults == 0 && result.count() < PageSize)
        m_totalResults = result.count();

    // Empty when the reply names no next page, which also makes getMoreResults do nothing.
    m_nextUrl = ApiRequest::extractNextFromLinkHeader(
            replyHeaders.value(Corvanta::CaseInsensitiveString(QStringLiteral("Link")))
                    .toString());

    // The delegate sits on a row number, so it has to come off before the list changes and that
    // row shows another document.
    m_specialActionDelegate->clearFromCurrentRow();
    // Removed before counting, so hasResults refers to real results only, and the placeholder is
    // added again behind the new page if it is still needed.
    m_documents.removeAll(m_fakeDocument);
    const bool hasResults = !m_documents.isEmpty();
    // The placeholder is needed in two cases: a search that found nothing, and a further page to
    // load. After the last page of a search with results neither holds, and the row is gone.
    if ((!hasResults && !m_query.isEmpty()) || !m_nextUrl.isEmpty()) {
        m_documents.append(m_fakeDocument);
        acceptDocuments(m_documents);
        resort();
        // Comes after the sort, because the placeholder's row is looked up by its current
        // position.
        setGetMoreResultsEntryEnabled(true, hasResults);
    } else {
        acceptDocuments(m_documents);
        resort();
    }
    m_loadingMoreResults = false;
    updateDocumentsAddedStatus();
}

void CatalogSearchViewPresenter::resort()
{
    // The second call forces a fresh sort when the order is unchanged.
    data().documentsView->setSortField(DocumentEnums::SearchResultField, Qt::DescendingOrder);
    data().documentsView->setSortField(DocumentEnums::SearchResultField, Qt::AscendingOrder);
}

void CatalogSearchViewPresenter::setGetMoreResultsEntryEnabled(bool enabled, bool hasResults)
{
    if (!enabled) {
        m_specialActionDelegate->clearFromCurrentRow();
        return;
    }
    const int row = data().documentsView->findDocumentRow(m_fakeDocument);
    auto *table = qobject_cast<QTableView *>(data().documentsView->tableView());
    // Without a placeholder in the list there is no row to decorate.
    if (row < 0 || !table)
        return;
    m_specialActionDelegate->setOnRow(table, row);
    m_specialActionDelegate->setText(hasResults
                                             ? tr("Load more results...")
                                             : tr("No results found for \"%1\"")
                                                       .arg(m_query.toHtmlEscaped()));
}

// Makes the placeholder row work like a button. Selected alone, it is deselected at once, so it
// can be clicked again, and the next page is requested. Within a larger selection it is only taken
// out, so selecting all rows does not load anything. On a "no results" row the click has no
// effect, as there is no next page.
void CatalogSearchViewPresenter::onSelectionChanged()
{
    if (!isActive())
        return;
    const QList<Document::Pointer> selected = data().documentsView->selectedDocuments();
    if (!selected.contains(m_fakeDocument))
        return;
    if (selected.count() == 1) {
        data().documentsView->clearSelection();
        getMoreResults();
    } else {
        data().documentsView->deselectRow(data().documentsView->findDocumentRow(m_fakeDocument));
    }
}

void CatalogSearchViewPresenter::getMoreResults()
{
    // A second click while a page is loading would fetch the same page again and list its results
    // twice.
    if (m_nextUrl.isEmpty() || m_loadingMoreResults)
        return;
    recordExaminedResults();
    if (m_eventLog)
        EventUtils::recordCatalogSearchMoreResults(m_eventLog, m_query);
    startSearchRequest(m_nextUrl);
    // Setting the flag after the call is early enough: the reply arrives through a queued
    // connection and cannot reset it before this line.
    m_loadingMoreResults = true;
}

// Pages already loaded stay in the list and m_nextUrl is unchanged, so once the loading flag is
// reset a failed "load more" can be tried again.
void CatalogSearchViewPresenter::searchFailed(ApiError apiError)
{
    const QString message
            = tr("There was an error during the search, please try again. Detail: %1")
                      .arg(apiError.errorMessage());
    if (m_eventLog) {
        QString detail = QStringLiteral("Error ")
                + QString::fromLatin1(QMetaEnum::fromType<ApiError::Error>().valueToKey(
                        apiError.errorType()));
        const int status = apiError.networkError().httpStatus();
        // The HTTP status is added only if there is one, giving a detail that ends in, for
        // example, " httpsc: 503".
        if (status != 0)
            detail += QStringLiteral(" httpsc: ") + QString::number(status);
        EventUtils::recordCatalogSearchExecuted(m_eventLog, m_query, 0, detail);
    }
    qWarning() << "Search error" << message;
    if (NotificationBar *bar = data().notificationBar) {
        bar->show();
        bar->setAutoDismissDelay(-1);
        bar->addNotification(Notification::create(message, false));
    }
    m_loadingMoreResults = false;
    setBusyIndicator(false);
}

void CatalogSearchViewPresenter::updateDocumentsAddedStatus()
{
    CanonicalDocumentService *service = data().canonicalDocumentService;
    if (!service || !service->canonicalDocumentCache())
        return;
    CanonicalDocumentCache *cache = service->canonicalDocumentCache();
    for (const Document::Pointer &document : qAsConst(m_documents)) {
        // The placeholder has no catalog entry, so it gets an empty id and is marked as not in the
        // library.
        const QString id = m_canonicalDocuments.value(document).id();
        document->setFieldValue(DocumentEnums::PresentInLibraryField,
                                !id.isEmpty() && cache->hasDocument(id));
    }
}

void CatalogSearchViewPresenter::open()
{
    if (isActive())
        return;
    openView(DocumentsView::SearchView);
    CatalogLinkBadge *badge = catalogLinkBadge();
    // close() gives the service back to the badge, just as it undoes the changes to the
    // notification bar and the frame.
    if (badge)
        badge->setCanonicalDocumentService(nullptr);
    if (NotificationBar *bar = data().notificationBar) {
        bar->hide();
        bar->setAutoDismissDelay(1);
    }
    if (m_frame)
        m_frame->show();
    if (m_searchField) {
        m_searchField->setFocus(Qt::ActiveWindowFocusReason);
        m_searchField->setHint(tr("Search the Corvanta catalog..."));
    }
    // With no rows there is nothing to sort or mark, so the instructions are shown instead.
    if (data().documentsView->tableView()->model()->rowCount() == 0) {
        showDocumentsList(false);
        return;
    }
    showDocumentsList(true);
    // The library may have changed while another view was open, so the marks are worked out again.
    updateDocumentsAddedStatus();
    resort();
    // close() took the delegate off, so it goes back on the placeholder's row, if the list has
    // one.
    setGetMoreResultsEntryEnabled(true, true);
}

void CatalogSearchViewPresenter::close(Filter *filter)
{
    if (!isActive())
        return;
    recordExaminedResults();
    m_specialActionDelegate->clearFromCurrentRow();
    // The documents view also serves other views, so its table must not stay hidden behind the
    // instructions.
    showDocumentsList(true);
    if (m_frame)
        m_frame->hide();
    if (NotificationBar *bar = data().notificationBar) {
        bar->show();
        bar->setAutoDismissDelay(-1);
    }
    if (CatalogLinkBadge *badge = catalogLinkBadge())
        badge->setCanonicalDocumentService(data().canonicalDocumentService);
    closeView(filter);
}

void CatalogSearchViewPresenter::onDocumentsSelected(const QList<Document::Pointer> &selected)
{
    // Only a single selection counts as looking at a result. The set keeps positions, so selecting
    // the same result twice counts once.
    if (selected.count() == 1) {
        const Document::Pointer &document = selected.first();
        m_selectedIndexes.insert(document->fieldValue<int>(DocumentEnums::ExternalSortOrderField));
        if (CatalogLinkBadge *badge = catalogLinkBadge())
            badge->setCanonicalDocument(m_canonicalDocuments.value(document));
    }
    CustomDocumentsViewPresenter::onDocumentsSelected(selected);
}

// The map leads from each search result to its new library document. Results are identified by the
// key, while the value is what gets linked to the catalog entry.
void CatalogSearchViewPresenter::onDocumentsAddedToLibrary(
        const QHash<Document::Pointer, Document::Pointer> &sourceToDestMap, Filter *filter,
        AddedMethod method)
{
    if (m_eventLog) {
        for (auto it = sourceToDestMap.cbegin(); it != sourceToDestMap.cend(); ++it) {
            const int index = it.key()->fieldValue<int>(DocumentEnums::ExternalSortOrderField);
            m_addedIndexes.insert(index);
            // An added result counts as selected too, even if it was never selected on its own.
            m_selectedIndexes.insert(index);
        }
    }
    CanonicalDocumentService *service = data().canonicalDocumentService;
    CanonicalDocumentCache *cache = service ? service->canonicalDocumentCache() : nullptr;
    const char *methodName = QMetaEnum::fromType<AddedMethod>().valueToKey(method);
    for (auto it = sourceToDestMap.cbegin(); it != sourceToDestMap.cend(); ++it) {
        const CanonicalDocument entry = m_canonicalDocuments.value(it.key());
        // Without a catalog id there is nothing to link to, so the document is added but stays
        // unlinked.
        if (cache && !entry.id().isEmpty())
            cache->linkDocument(it.value(), entry);
        if (m_eventLog) {
            const QList<DocumentFile> files = it.key()->files();
            // The log gets the result's position, the way it was added and the hash of its first
            // file, or an empty string if it has no files.
            EventUtils::recordCatalogSearchAdded(
                    m_eventLog, m_query, filter ? filter->data(0).toString() : QString(),
                    it.key()->fieldValue<int>(DocumentEnums::ExternalSortOrderField),
                    QString::fromLatin1(methodName ? methodName : "Unknown"), entry.id(),
                    files.isEmpty() ? QString() : files.first().hash());
        }
    }
    CustomDocumentsViewPresenter::onDocumentsAddedToLibrary(sourceToDestMap, filter, method);
}

#include "moc_CatalogSearchViewPresenter.cpp"
