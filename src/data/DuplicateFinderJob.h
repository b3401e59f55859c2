#pragma once

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QVector>

#include "data/Document.h"
#include "data/search/SearchJob.h"
#include "shared/jobs/WorkerJob.h"

class DataStore;
class SearchEngine;

// Checks documents one at a time against the library through the search
// engine and keeps the hits that are similar enough to count as duplicates.
// Driven by the engine's signals on the thread that starts it.
class DuplicateFinderJob : public WorkerJob
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<DuplicateFinderJob>;

    struct DuplicateResult
    {
        Document::Pointer document;
        QList<Document::Pointer> duplicates;
    };

    static Pointer create(SearchEngine *searchEngine, DataStore *store,
                          const QList<Document::Pointer> &documents);

    QVector<DuplicateResult> results() const { return m_results; }
    // The documents not examined yet, the one being searched for among
    // them: after a cancel, those the job will never reach.
    QList<Document::Pointer> uncheckedDocuments() const { return m_documents; }
    // Started and finished() not yet emitted.
    bool isRunning() const { return m_running; }

    void addResult(const DuplicateResult &result);
    QList<Document::Pointer> filterCandidates(const Document::Pointer &document,
                                              const SearchResult &result) const;

public slots:
    // Examines the next document; called once by the owner to begin.
    void start();
    void run() override;

private slots:
    void candidateSearchFinished();

private:
    DuplicateFinderJob(SearchEngine *searchEngine, DataStore *store,
                       const QList<Document::Pointer> &documents);
    void finish();

    SearchEngine *m_searchEngine;
    DataStore *m_store;
    QList<Document::Pointer> m_documents;
    QVector<DuplicateResult> m_results;
    SearchJob::Pointer m_searchJob;
    bool m_running = false;
};

inline uint qHash(const DuplicateFinderJob::Pointer &job, uint seed = 0)
{
    return qHash(job.data(), seed);
}
