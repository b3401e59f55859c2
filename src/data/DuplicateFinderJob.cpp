/*
 * Runs a chain of asynchronous library searches, one document at a time. start() launches the
 * search for the head of the queue; when it finishes, candidateSearchFinished() moves that
 * document and its filtered hits to the results and calls start() again. The queue and the results
 * together hold the whole input, which is what progress is computed from. The chain ends in
 * finish(), whether the queue ran empty, no search could be made or the job was cancelled.
 */
#include "data/DuplicateFinderJob.h"

#include <QCoreApplication>

#include "data/DataStore.h"
#include "data/search/SearchEngine.h"
#include "data/search/SearchEngineDuplicateFinder.h"

DuplicateFinderJob::DuplicateFinderJob(SearchEngine *searchEngine, DataStore *store,
                                       const QList<Document::Pointer> &documents)
    : m_searchEngine(searchEngine)
    , m_store(store)
    , m_documents(documents)
{
    setProgressMessage(QCoreApplication::translate("DuplicateFinderJob",
                                                   "Searching for duplicates in your library"));
}

DuplicateFinderJob::Pointer DuplicateFinderJob::create(SearchEngine *searchEngine, DataStore *store,
                                                       const QList<Document::Pointer> &documents)
{
    return Pointer(new DuplicateFinderJob(searchEngine, store, documents));
}

// Empty because the work advances through start() and the search's finished signal.
void DuplicateFinderJob::run() { }

void DuplicateFinderJob::start()
{
    m_running = true;
    // An empty queue is both the answer to empty input and the regular end of the chain.
    if (m_documents.isEmpty() || !m_searchEngine) {
        finish();
        return;
    }
    const QList<SearchParameters> query
            = SearchEngineDuplicateFinder::duplicateCandidatesQuery(m_documents.first());
    // The documents filed just before (an earlier import's) are not in the
    // index until its next update: the first search brings it forward.
    const SearchEngine::SearchFlags flags = m_results.isEmpty()
            ? SearchEngine::SearchMetadata | SearchEngine::IndexFirst
            : SearchEngine::SearchFlags(SearchEngine::SearchMetadata);
    m_searchJob = m_searchEngine->asyncSearch(query, flags);
    if (!m_searchJob) {
        finish();
        return;
    }
    // Connected before the search starts, so that one finishing at once is still noticed.
    connect(m_searchJob.data(), &WorkerJob::finished, this,
            &DuplicateFinderJob::candidateSearchFinished);
    m_searchJob->start();
}

void DuplicateFinderJob::candidateSearchFinished()
{
    auto *searchJob = qobject_cast<SearchJob *>(sender());
    if (!searchJob || searchJob != m_searchJob.data())
        return;
    // Released once this slot is done with it.
    const SearchJob::Pointer hold = std::move(m_searchJob);
    disconnect(searchJob, nullptr, this, nullptr);
    // Tested before the document leaves the queue, so a cancelled search leaves it among the
    // unchecked ones.
    if (isCanceled()) {
        finish();
        return;
    }
    const Document::Pointer document = m_documents.takeFirst();
    addResult({document, filterCandidates(document, searchJob->result())});
    start();
}

void DuplicateFinderJob::addResult(const DuplicateResult &result)
{
    m_results.append(result);
    // The total stays constant because the document has already left the queue: with five
    // documents, the second result gives 2 of 2 + 3.
    setProgress(m_results.size(), m_results.size() + m_documents.size());
}

QList<Document::Pointer> DuplicateFinderJob::filterCandidates(const Document::Pointer &document,
                                                              const SearchResult &result) const
{
    QList<Document::Pointer> duplicates;
    if (!m_store)
        return duplicates;
    const QString ownUuid = document->fieldValue<QString>(DocumentEnums::UuidField);
    for (const QString &uuid : result.results()) {
        const Document::Pointer candidate = m_store->documentFromUuid(uuid);
        // A document already in the library (a synced one) finds itself.
        if (!candidate || candidate == document || (!ownUuid.isEmpty() && uuid == ownUuid))
            continue;
        if (SearchEngineDuplicateFinder::similarity(document, candidate) > 0.9)
            duplicates.append(candidate);
    }
    return duplicates;
}

void DuplicateFinderJob::finish()
{
    // Cleared before the signal, so that a directly connected slot already sees the job as not
    // running.
    m_running = false;
    emit finished();
}

#include "moc_DuplicateFinderJob.cpp"
