/*
 * Stores each new result before announcing it, until a cancel silences the job and calls the
 * subclass's cancelQuery().
 */
#include "data/search/SearchJob.h"

SearchJob::SearchJob(const QList<SearchParameters> &query)
    : m_query(query)
{
    // Queued connections need the type registered.
    qRegisterMetaType<SearchResult>("SearchResult");
    connect(this, &WorkerJob::canceled, this, &SearchJob::cancelQuery);
}

SearchJob::~SearchJob() = default;

void SearchJob::setResult(const SearchResult &result)
{
    if (isCanceled())
        return;
    m_result = result;
    emit resultReady(m_result);
}

void SearchJob::makeSnippets(const QStringList &) { }

#include "moc_SearchJob.cpp"
