/*
 * Turns a list of citation clusters into formatted texts, field codes and a bibliography file.
 * startFormatting() checks the clusters, then the run goes through the import, trash and style
 * steps to the finishing step. The import answer and the duplicate results arrive later through
 * slots, so m_clusters, m_pendingDocuments, m_searchId and m_stage carry the run between them.
 * m_pendingDocuments serves twice: first for documents to import, then for cited documents in the
 * trash. A run ends with formattingComplete(), formattingFailed() or a request for another style.
 */
#include "WordProcessorFormatter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTimer>

#include <algorithm>

#include <unistd.h>

#include "citationFormat/CslEngine.h"
#include "citationFormat/CslStyles.h"
#include "citationFormat/StylesFetcher.h"
#include "data/DataStore.h"
#include "data/DocumentsModel.h"
#include "data/DuplicateDocumentsFinder.h"
#include "data/Filter.h"
#include "data/Group.h"
#include "data/LibraryGroup.h"
#include "libCorvanta/SafeFileOps.h"
#include "localData/EventUtils.h"
#include "shared/log/ApplicationLog.h"
#include "wordProcessorIntegration/MessageBoxErrorHandler.h"
#include "wordProcessorIntegration/PluginServer.h"

// In milliseconds, so one minute by default; static, and thus shared by all formatters in the
// process.
int WordProcessorFormatter::s_styleDownloadTimeLimit = 60000;

namespace {

// Matches at this similarity or above are the same reference: no question.
constexpr float wordProcessorFormatterSameDocument = 0.999999f;

// Gives the key of m_pendingDocuments. The duplicates finder reports its clusters as uuids, so
// this same string decides whether a reported entry is a cited document or a candidate for it.
QString uuidOfCitedDocument(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

} // namespace

// The finder, the styles fetcher, the data store, the models and the event log are collaborators
// from outside. Finder, fetcher and event log may be null: the steps that use them check first and
// go on without them.
WordProcessorFormatter::WordProcessorFormatter(QSharedPointer<DuplicateDocumentsFinder> finder,
                                               PluginServer *pluginServer,
                                               DocumentsModel *documentsModel,
                                               const Account &account, int connectionId,
                                               StylesFetcher *stylesFetcher, DataStore *dataStore,
                                               EventLog *eventLog, QObject *parent)
    : QObject(parent)
    , m_connectionId(connectionId)
    , m_pluginServer(pluginServer)
    , m_documentsModel(documentsModel)
    , m_account(account)
    , m_duplicatesFinder(finder)
    , m_stylesFetcher(stylesFetcher)
    , m_dataStore(dataStore)
    , m_eventLog(eventLog)
    , m_errorHandler(new MessageBoxErrorHandler)
{
    // Queued connections store their arguments by registered type. Without these registrations the
    // finder's results could not be delivered to the slots connected below.
    qRegisterMetaType<QList<Document::Pointer>>("QList<Document::Pointer>");
    qRegisterMetaType<QList<QList<QString>>>("QList<QList<QString> >");
    qRegisterMetaType<QVector<WordProcessorFormatter::FormattedCitation>>(
            "QVector<WordProcessorFormatter::FormattedCitation>");
    if (m_duplicatesFinder) {
        // The finder reports from its own threads' hand-over; queued, so its
        // results never arrive in the middle of a step of ours.
        connect(m_duplicatesFinder.data(), &DuplicateDocumentsFinder::addDocumentsFinished, this,
                &WordProcessorFormatter::addDocumentsFinished, Qt::QueuedConnection);
        connect(m_duplicatesFinder.data(), &DuplicateDocumentsFinder::findDuplicatesResults, this,
                &WordProcessorFormatter::processDuplicateDocumentClusters, Qt::QueuedConnection);
    }
}

WordProcessorFormatter::~WordProcessorFormatter()
{
    // The finder is shared and may live on after this object, so a search still open here has to
    // be given back; -1 means none is open.
    if (m_duplicatesFinder && m_searchId >= 0)
        m_duplicatesFinder->deleteSearch(m_searchId);
}

// A null handler is accepted: errors are then only logged and signalled, and promptForManualEdit()
// asks nothing.
void WordProcessorFormatter::setErrorHandler(const QSharedPointer<FormattingErrorHandler> &handler)
{
    m_errorHandler = handler;
}

void WordProcessorFormatter::setBibliographyDirectoryPath(const QString &path)
{
    m_bibliographyDirectoryPath = path;
}

void WordProcessorFormatter::setCitationStyle(const QString &styleId)
{
    // Kept even when the style is not installed; the style step tries to download it later. Only
    // an installed style is listed as recently used here, and a downloaded one is added by
    // makeStyleAvailable().
    m_styleId = styleId;
    const CslStyles::Pointer styles = CslStyles::instance();
    if (styles->isAvailable(styleId))
        styles->addToRecentlyUsed(styleId);
}

// Chooses what each result carries as its field code: the cluster's jsonData() when true, its
// fieldCode() otherwise.
void WordProcessorFormatter::setReturnJsonFieldCode(bool returnJson)
{
    m_returnJsonFieldCode = returnJson;
}

// Read when a download starts, so a change does not affect one that is already being waited for.
void WordProcessorFormatter::setStyleDownloadTimeLimit(int milliseconds)
{
    s_styleDownloadTimeLimit = milliseconds;
}

int WordProcessorFormatter::styleDownloadTimeLimit()
{
    return s_styleDownloadTimeLimit;
}

// Starting a run.

void WordProcessorFormatter::startFormatting(const QList<CitationCluster::Pointer> &clusters)
{
    // The plug-in has read the last run's file by now.
    if (!m_bibliographyFile.isEmpty()) {
        QFile::remove(m_bibliographyFile);
        m_bibliographyFile.clear();
    }
    m_clusters.clear();
    m_pendingDocuments.clear();

    int missingDocuments = 0;
    int incompleteClusters = 0;
    // Maps the temporary identity string of a document to the first record seen with it, across
    // all clusters of this run.
    QHash<QString, Document::Pointer> documentsByIdentity;
    for (int i = 0; i < clusters.size(); ++i) {
        const CitationCluster::Pointer &cluster = clusters.at(i);
        // One faulty cluster ends the run before any dialog opens. Its zero-based index goes
        // along, so that the receiver can point to the citation.
        if (cluster->containsError()) {
            abortFormatting(i, cluster->lastError());
            LOG << "Error in citation:" << cluster->fieldCode();
            return;
        }
        missingDocuments += cluster->documentsWithNoData();
        if (cluster->documentsWithNoData() != 0)
            ++incompleteClusters;

        for (const Document::Pointer &document : cluster->documentsToImport()) {
            const QString identity = CitationCluster::temporaryDocumentString(document);
            const Document::Pointer earlier = documentsByIdentity.value(identity);
            if (!earlier) {
                documentsByIdentity.insert(identity, document);
                // Only the first record of each reference becomes pending, so the import dialog
                // and the duplicate search see it once.
                m_pendingDocuments.insert(uuidOfCitedDocument(document), document);
                continue;
            }
            if (earlier == document)
                continue;
            // One reference cited twice is imported once: this cluster
            // cites the first record of it.
            QList<CitationCluster::Citation> citations = cluster->citations();
            // Starts as a copy of the whole citation, so that whatever else it holds survives when
            // just its document is exchanged.
            CitationCluster::Citation merged;
            for (const CitationCluster::Citation &citation : qAsConst(citations)) {
                if (citation.document == document) {
                    merged = citation;
                    break;
                }
            }
            merged.document = earlier;
            removeCitationFromListCitationsInformation(&citations, document);
            citations.append(merged);
            // Read while the cluster still cites the duplicate record, then attached to the record
            // that takes its place.
            const QStringList uris = cluster->uris(document);
            cluster->setDocuments(citations);
            cluster->addUris(earlier, uris);
        }
        m_clusters.append(cluster);
    }

    // A fifth of the clusters, rounded down, may lack data: 14 clusters allow 2, while with 4
    // clusters a single incomplete one already stops the run.
    const int allowedIncomplete = static_cast<int>(0.2f * static_cast<float>(clusters.size()));
    // Ten missing documents stop the run however long the text is. The signal's second argument is
    // true up to 20 missing documents: 12 give true, 21 give false.
    if (missingDocuments >= 10 || incompleteClusters > allowedIncomplete) {
        emit tooManyUnknownReferences(missingDocuments, missingDocuments <= 20);
        emit formattingFailed(-1, tr("Too many unknown references"));
        return;
    }
    promptToImportRefsAndContinueFormatting();
}

// Import check.

void WordProcessorFormatter::promptToImportRefsAndContinueFormatting()
{
    // Nothing to import means no question, and the run goes straight to the trash check.
    if (m_pendingDocuments.isEmpty()) {
        getFormattedCitationsAndBibliography2();
        return;
    }
    m_stage = 1;
    // Connected for the duration of one question only. The plugin server outlives the run, and a
    // connection left in place would let a later answer start this step again.
    connect(m_pluginServer, &PluginServerBase::importAccepted, this,
            &WordProcessorFormatter::importReferences);
    connect(m_pluginServer, &PluginServerBase::importRejected, this,
            &WordProcessorFormatter::importRejected);
    m_pluginServer->promptToImportReferences(m_pendingDocuments.values(), m_connectionId);
}

// Both answers are dropped together, because either of them settles the question.
void WordProcessorFormatter::disconnectImportAnswers()
{
    disconnect(m_pluginServer, &PluginServerBase::importAccepted, this,
               &WordProcessorFormatter::importReferences);
    disconnect(m_pluginServer, &PluginServerBase::importRejected, this,
               &WordProcessorFormatter::importRejected);
}

void WordProcessorFormatter::importRejected()
{
    disconnectImportAnswers();
    m_stage = 0;
    emit formattingFailed(-1, tr("Import of cited documents into Corvanta canceled"));
}

void WordProcessorFormatter::importReferences(Filter *filterToImportTo)
{
    disconnectImportAnswers();
    // Stored because the duplicate search answers later, and importedDuplicateResultsReceived()
    // still needs the import target then.
    m_importFilter = filterToImportTo;
    Group *group = filterToImportTo ? filterToImportTo->ascendToGroup() : nullptr;
    if (!group) {
        // Nowhere to import to: the references are formatted from the data
        // their fields carry.
        getFormattedCitationsAndBibliography2();
        return;
    }
    // The group's own documents go in beside the pending ones, since a duplicate is a pending
    // document that resembles one already in the group.
    const QSet<Document::Pointer> groupDocuments = group->documents();
    QList<Document::Pointer> documents(groupDocuments.cbegin(), groupDocuments.cend());
    documents.append(m_pendingDocuments.values());
    startDuplicateSearch(documents, 2);
}

// Opens a search over the given documents; stage 2 sends the result to the import step, stage 3 to
// the trash step. The work goes on in addDocumentsFinished() and then
// processDuplicateDocumentClusters().
void WordProcessorFormatter::startDuplicateSearch(const QList<Document::Pointer> &documents,
                                                  int stage)
{
    // Without a finder the step's handler runs at once with no pairs: pending documents then count
    // as new in stage 2 and as having no match in stage 3.
    if (!m_duplicatesFinder) {
        m_stage = stage;
        if (stage == 2)
            importedDuplicateResultsReceived({});
        else
            trashedDuplicateResultsReceived({});
        return;
    }
    // At most one search is open per formatter. The new id also makes late results of the previous
    // search recognisable.
    endDuplicateSearch();
    m_searchId = m_duplicatesFinder->newSearch();
    m_findDuplicatesStarted = false;
    m_stage = stage;
    m_duplicatesFinder->addDocuments(m_searchId, documents);
}

// Harmless to repeat: the id is reset to -1, and a second call returns early. Results still queued
// for the deleted search no longer match m_searchId and are ignored.
void WordProcessorFormatter::endDuplicateSearch()
{
    if (m_searchId < 0)
        return;
    m_duplicatesFinder->deleteSearch(m_searchId);
    m_searchId = -1;
}

// The signal carries no search id and may come for another search or for part of the documents, so
// the progress of our own search decides. At 40 of 100 it waits; at 100 of 100 it starts the
// comparison.
void WordProcessorFormatter::addDocumentsFinished(QList<Document::Pointer>)
{
    if (m_searchId == -1)
        return;
    const QPair<int, int> progress = m_duplicatesFinder->addDocumentsProgress(m_searchId);
    if (progress.first < progress.second || m_findDuplicatesStarted)
        return;
    // Set before the call, so that further finished signals of the same search do not start a
    // second comparison.
    m_findDuplicatesStarted = true;
    m_duplicatesFinder->findDuplicates(m_searchId, m_pendingDocuments.keys());
}

// Reduces each cluster of similar uuids to at most one pair per cited document, holding its best
// match. A cluster with 2 cited documents and 3 others gives 2 pairs at most; one with only cited
// or only other documents gives none.
void WordProcessorFormatter::processDuplicateDocumentClusters(
        int searchId, QList<QList<QString>> duplicateClusters)
{
    if (searchId != m_searchId || m_searchId < 0)
        return;
    QList<DuplicateDocumentPair> pairs;
    const float threshold = m_duplicatesFinder->searchParameters().clusterThreshold;
    for (const QList<QString> &cluster : qAsConst(duplicateClusters)) {
        QStringList cited;
        QStringList others;
        for (const QString &uuid : cluster)
            (m_pendingDocuments.contains(uuid) ? cited : others).append(uuid);
        if (cited.isEmpty() || others.isEmpty())
            continue;
        for (const QString &uuid : qAsConst(cited)) {
            const Document::Pointer citedDocument = m_pendingDocuments.value(uuid);
            // Starting from the threshold filters weak matches and finds the maximum in one pass.
            // With a threshold of 0.9, scores of 0.85, 0.9 and 0.95 are rejected, taken, and taken
            // in place of the former.
            float bestScore = threshold;
            Document::Pointer best;
            for (const QString &otherUuid : qAsConst(others)) {
                const Document::Pointer candidate = m_documentsModel
                        ? m_documentsModel->documentFromUuid(otherUuid)
                        : Document::Pointer();
                // A uuid that the model does not know, or the lack of a model, leaves no document
                // to offer.
                if (!candidate)
                    continue;
                // An empty answer counts as -1.
                const float score
                        = m_duplicatesFinder->similarity(citedDocument, {candidate}).value(0, -1.0f);
                // A later candidate wins a tie; one at the threshold counts.
                if (bestScore <= score) {
                    bestScore = score;
                    best = candidate;
                }
            }
            if (best)
                pairs.append({best, citedDocument, bestScore});
        }
    }
    // The same search code serves both checks, so the stage says which step waits for these pairs.
    if (m_stage == 2)
        importedDuplicateResultsReceived(pairs);
    else if (m_stage == 3)
        trashedDuplicateResultsReceived(pairs);
}

// Decides which pending documents are replaced by existing ones and sends the rest to be imported.
// A pair at 0.9999995 is replaced without asking, one at 0.98 is put to the user, and one the user
// does not confirm stays pending.
void WordProcessorFormatter::importedDuplicateResultsReceived(
        const QList<DuplicateDocumentPair> &pairs)
{
    m_pluginServer->closeImportReferencesDialog();
    QHash<Document::Pointer, Document::Pointer> replacements;
    QList<DuplicateDocumentPair> doubtful;
    for (const DuplicateDocumentPair &pair : pairs) {
        if (pair.similarity >= wordProcessorFormatterSameDocument)
            replacements.insert(pair.importedDocument, pair.existingDocument);
        else
            doubtful.append(pair);
    }
    Group *group = m_importFilter ? m_importFilter->ascendToGroup() : nullptr;
    const QString groupName = qobject_cast<LibraryGroup *>(group)
            ? tr("My Library")
            : (group ? group->data(Qt::EditRole).toString() : QString());
    const QHash<Document::Pointer, Document::Pointer> confirmed
            = m_pluginServer->promptToConfirmDuplicates(doubtful, groupName);
    for (auto it = confirmed.cbegin(); it != confirmed.cend(); ++it)
        replacements.insert(it.key(), it.value());

    // Clusters are switched to the existing records first, then those documents leave the pending
    // set; otherwise they would be imported beside the records that replace them.
    if (!replacements.isEmpty()) {
        replaceDocuments(m_clusters, replacements);
        for (auto it = replacements.cbegin(); it != replacements.cend(); ++it)
            m_pendingDocuments.remove(uuidOfCitedDocument(it.key()));
    }
    // The clusters cite these records already; the import runs elsewhere.
    if (!m_pendingDocuments.isEmpty())
        m_pluginServer->emitImportDocuments(m_pendingDocuments.values(), m_importFilter);
    endDuplicateSearch();
    getFormattedCitationsAndBibliography2();
}

// Trash check.

void WordProcessorFormatter::getFormattedCitationsAndBibliography2()
{
    m_pluginServer->closeImportReferencesDialog();
    // From here on the set holds trashed documents; entries left from the import step would be
    // offered for restoring.
    m_pendingDocuments.clear();
    for (const CitationCluster::Pointer &cluster : qAsConst(m_clusters)) {
        for (const Document::Pointer &document : cluster->documents()) {
            if (document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
                m_pendingDocuments.insert(uuidOfCitedDocument(document), document);
        }
    }
    if (m_pendingDocuments.isEmpty()) {
        getFormattedCitationsAndBibliography3();
        return;
    }
    QList<Document::Pointer> documents = m_pendingDocuments.values();
    Group *library = m_dataStore ? m_dataStore->groupFromId(0) : nullptr;
    if (library) {
        // Only library documents outside the trash are added as candidates. The trashed cited ones
        // are in the list already, and another trashed document would be no use as a replacement.
        for (const Document::Pointer &document : library->documents()) {
            if (!document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
                documents.append(document);
        }
    }
    startDuplicateSearch(documents, 3);
}

// Asks about each trashed document, then either cites the chosen replacement or takes the document
// out of the trash.
void WordProcessorFormatter::trashedDuplicateResultsReceived(
        const QList<DuplicateDocumentPair> &pairs)
{
    endDuplicateSearch();
    QList<DuplicateDocumentPair> offered;
    for (const Document::Pointer &trashed : qAsConst(m_pendingDocuments)) {
        // Takes the first pair for the document. A document without a match is still offered, with
        // a null existing document, so that the user can decide on it.
        auto found = std::find_if(pairs.cbegin(), pairs.cend(),
                                  [&trashed](const DuplicateDocumentPair &pair) {
                                      return pair.importedDocument == trashed;
                                  });
        if (found != pairs.cend())
            offered.append(*found);
        else
            offered.append({Document::Pointer(), trashed, 1.0f});
    }
    m_stage = 4;
    const QHash<Document::Pointer, Document::Pointer> answer
            = m_pluginServer->promptToRestoreTrashedDocuments(offered);

    QHash<Document::Pointer, Document::Pointer> replacements;
    {
        // The transaction lives for this block only and encloses the bulk change, so the restored
        // flags are written together before formatting goes on.
        DataStore::Transaction transaction(m_dataStore);
        if (m_documentsModel)
            m_documentsModel->startBulkChange();
        for (const DuplicateDocumentPair &pair : qAsConst(offered)) {
            // No entry means restore. With three documents offered and one replaced in the answer,
            // the other two lose their deletion mark; an empty answer restores all three.
            const Document::Pointer replacement = answer.value(pair.importedDocument);
            if (replacement) {
                replacements.insert(pair.importedDocument, replacement);
                continue;
            }
            pair.importedDocument->setFieldValue(DocumentEnums::DeletionPendingField, false);
        }
        if (m_documentsModel)
            m_documentsModel->endBulkChange();
    }
    replaceDocuments(m_clusters, replacements);
    getFormattedCitationsAndBibliography3();
}

// Style step.

void WordProcessorFormatter::getFormattedCitationsAndBibliography3()
{
    // On false the run stops here: the missing style has been reported, and another has been
    // requested through the plugin server.
    if (makeStyleAvailable(m_styleId, m_pluginServer, m_stylesFetcher, m_connectionId,
                           m_errorHandler))
        finishFormattingCitationsAndBibliography();
}

// Returns true only if the style is installed on return. It blocks during a download, but events
// are still handled, so other slots may run before it returns.
bool WordProcessorFormatter::makeStyleAvailable(const QString &styleId,
                                                PluginServer *pluginServer,
                                                StylesFetcher *stylesFetcher, int connectionId,
                                                QSharedPointer<FormattingErrorHandler> errorHandler)
{
    const CslStyles::Pointer styles = CslStyles::instance();
    if (styles->isAvailable(styleId))
        return true;
    if (stylesFetcher) {
        // A local loop is quit by success, by failure or by the timer, whichever comes first; its
        // connections vanish with it on leaving the block.
        QEventLoop loop;
        connect(stylesFetcher, &StylesFetcher::styleInstalled, &loop, &QEventLoop::quit);
        connect(stylesFetcher, &StylesFetcher::downloadCslFromUrlError, &loop, &QEventLoop::quit);
        // A server that never answers must not keep the plug-in waiting for
        // good: the style then counts as missing.
        QTimer limit;
        limit.setSingleShot(true);
        connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(s_styleDownloadTimeLimit);
        stylesFetcher->downloadAndAddCsl(styleId);
        loop.exec();
    }
    // The three ways out of the loop look alike, so the outcome is read from the installed styles
    // instead. This also covers a missing fetcher.
    if (styles->isAvailable(styleId)) {
        styles->addToRecentlyUsed(styleId);
        return true;
    }
    // Both receivers may be null, in which case the return value alone tells of the missing style.
    if (errorHandler)
        errorHandler->reportMissingStyle(styleId);
    if (pluginServer)
        pluginServer->emitRequestCitationStyle(styleId, connectionId);
    return false;
}

// Finishing.

void WordProcessorFormatter::finishFormattingCitationsAndBibliography()
{
    const CslStyles::Pointer styles = CslStyles::instance();
    // Expected are one text per cluster in the same order, followed by the bibliography.
    const QStringList texts
            = styles->formatCitationsAndBibliographyWithStyle(m_clusters, m_styleId, CslEngine::Rtf);
    if (!styles->errorMessage().isEmpty()) {
        abortFormatting(-1, styles->errorMessage());
        return;
    }
    // Checked before any indexing below. Three clusters need four texts; if three come back, the
    // message says 2 (expected 3), as the bibliography is not counted.
    if (texts.size() != m_clusters.size() + 1) {
        abortFormatting(-1,
                        tr("Incorrect number of formatted citations returned: %1 (expected %2)")
                                .arg(texts.size() - 1)
                                .arg(m_clusters.size()));
        return;
    }
    // Has to precede the questions below, which show this new text beside the one displayed in the
    // document.
    for (int i = 0; i < m_clusters.size(); ++i)
        m_clusters.at(i)->setCurrentFormattedCitation(texts.at(i));
    for (const CitationCluster::Pointer &cluster : qAsConst(m_clusters))
        promptForManualEdit(cluster, m_errorHandler);

    QVector<FormattedCitation> results;
    results.reserve(m_clusters.size());
    for (int i = 0; i < m_clusters.size(); ++i) {
        const CitationCluster::Pointer &cluster = m_clusters.at(i);
        FormattedCitation result;
        result.formattedText = cluster->formattedCitation();
        // A formatted citation may hold the placeholder %1, which stands for the engine's text:
        // "see %1" becomes "see " followed by that text.
        if (result.formattedText.contains(QLatin1String("%1")))
            result.formattedText.replace(QLatin1String("%1"), texts.at(i));
        result.fieldCode = m_returnJsonFieldCode ? QVariant(cluster->jsonData())
                                                 : QVariant(cluster->fieldCode());
        results.append(result);
    }
    // With no clusters the last text is set aside, and a hint for the user takes the place of the
    // bibliography.
    const QString bibliography = m_clusters.isEmpty()
            ? textToRtf(tr("Use the \"Insert Citation\" button to add citations to this "
                           "document."))
            : texts.last();
    const QString file = saveBibliography(bibliography);
    if (file.isEmpty()) {
        // The plug-in would read a file that is not there.
        abortFormatting(-1, tr("The bibliography could not be written"));
        return;
    }
    // Remembered so that the next startFormatting() can delete it. Until then the file must stay,
    // because the receiver of the signal gets only its path.
    m_bibliographyFile = file;
    if (m_eventLog) {
        EventUtils::recordRefreshDocumentsTextProcessor(m_eventLog, m_clusters.size(), m_styleId,
                                                        styles->selectedLocaleCode());
    }
    emit formattingComplete(m_styleId, results, m_bibliographyFile);
}

// Asks only for citation type 2, and returns true if the displayed text is kept. Otherwise the
// cluster goes back to automatic formatting; clusters that are not asked about remain unchanged.
bool WordProcessorFormatter::promptForManualEdit(const CitationCluster::Pointer &cluster,
                                                 QSharedPointer<FormattingErrorHandler> errorHandler)
{
    if (!cluster || cluster->citationType() != 2 || !errorHandler)
        return false;
    if (errorHandler->confirmManualEdit(cluster->displayedText(),
                                        cluster->currentFormattedCitation())) {
        cluster->setManualFormatting(cluster->displayedText());
        return true;
    }
    cluster->setAutomaticFormatting();
    return false;
}

// The text is inserted as it stands, so braces and backslashes in it would be read as RTF.
QString WordProcessorFormatter::textToRtf(const QString &text)
{
    return QStringLiteral("{\\rtf\n\\par ") + text + QStringLiteral("\n}");
}

void WordProcessorFormatter::removeCitationFromListCitationsInformation(
        QList<CitationCluster::Citation> *citations, Document::Pointer document)
{
    // remove_if() only moves the kept citations forward; erase() then cuts off the tail. All
    // citations of the document go, not just the first.
    citations->erase(std::remove_if(citations->begin(), citations->end(),
                                    [&document](const CitationCluster::Citation &citation) {
                                        return citation.document == document;
                                    }),
                     citations->end());
}

// Works on a copy of each cluster's citations and writes it back only if something changed, so
// untouched clusters see no setDocuments() call. Citations keep their order and their other data.
void WordProcessorFormatter::replaceDocuments(
        const QList<CitationCluster::Pointer> &clusters,
        const QHash<Document::Pointer, Document::Pointer> &replacements)
{
    if (replacements.isEmpty())
        return;
    for (const CitationCluster::Pointer &cluster : clusters) {
        QList<CitationCluster::Citation> citations = cluster->citations();
        bool replaced = false;
        for (CitationCluster::Citation &citation : citations) {
            const Document::Pointer replacement = replacements.value(citation.document);
            if (replacement && replacement != citation.document) {
                citation.document = replacement;
                replaced = true;
            }
        }
        if (replaced)
            cluster->setDocuments(citations);
    }
}

// Bibliography file.

QString WordProcessorFormatter::bibliographyDirectory() const
{
    // Any local client could name a folder (the plug-in sends one), and any
    // folder of the user's own would take a file that way (autostart, say):
    // the file goes to the program's private runtime folder only, checked to
    // be this account's own and closed to others.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty result means that the folder could not be had as this account's own, which leads to
    // the fallback below.
    const QString folder = SafeFileOps::ownedPrivateFolder(
            QDir(runtime.isEmpty() ? QDir::tempPath() : runtime)
                    .filePath(QStringLiteral("corvanta-bibliographies")));
    if (!folder.isEmpty())
        return folder;
    // The name is taken by another account: a fresh folder of our own.
    static const QString fresh = SafeFileOps::newPrivateFolder(
            QDir::temp().filePath(QStringLiteral("corvanta-bibliographies-XXXXXX")));
    return fresh;
}

QString WordProcessorFormatter::saveBibliography(const QString &text) const
{
    // A new file of a random name, never one that is there already or a
    // link, readable by the user alone.
    QTemporaryFile file(bibliographyDirectory() + QStringLiteral("/XXXXXX.rtf"));
    // Otherwise the file would be deleted when this object goes out of scope, before its path
    // could be used.
    file.setAutoRemove(false);
    if (!file.open()) {
        LOG << "Cannot create the bibliography file:" << file.errorString();
        return QString();
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray content = text.toUtf8();
    // write() may only fill a buffer, so a full disk can show up as late as flush(). On failure
    // the partial file is removed, and the empty return value makes the caller abort.
    if (file.write(content) != content.size() || !file.flush()) {
        LOG << "Cannot write the bibliography file:" << file.errorString();
        file.remove();
        return QString();
    }
    return QDir::toNativeSeparators(QFileInfo(file.fileName()).absoluteFilePath());
}

// Ends a run with an error that is logged, shown by the handler and signalled. The index is
// zero-based, with -1 for errors that belong to no single citation; the log adds one, so index 2
// reads #3 and -1 reads #0.
void WordProcessorFormatter::abortFormatting(int citationIndex, const QString &message)
{
    QString logged = message;
    // Keeps the log entry on one line; the handler and the signal get the message with its line
    // breaks.
    logged.replace(QLatin1Char('\n'), QLatin1Char(' '));
    LOG << tr("Problem formatting citation #%1: ").arg(citationIndex + 1) + logged;
    if (m_errorHandler)
        m_errorHandler->reportError(citationIndex, message);
    emit formattingFailed(citationIndex, message);
}

#include "moc_WordProcessorFormatter.cpp"
