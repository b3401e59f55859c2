#pragma once

#include <QList>
#include <QMutex>
#include <QObject>

#include "data/Document.h"
#include "data/DuplicateFinderJob.h"
#include "data/search/SearchParameters.h"

class DataStore;
class SearchEngine;

// Starts one background duplicate search per batch of new documents and
// keeps the running ones so they can be canceled; also says which query finds
// a document's candidates and whether two documents are the same work.
class SearchEngineDuplicateFinder : public QObject
{
    Q_OBJECT

public:
    SearchEngineDuplicateFinder(SearchEngine *searchEngine, DataStore *store);
    ~SearchEngineDuplicateFinder() override;

    SearchEngine *searchEngine() const { return m_searchEngine; }

    // The job is not started: the caller connects to it, then starts it.
    QExplicitlySharedDataPointer<DuplicateFinderJob>
    findDuplicates(const QList<Document::Pointer> &documents);
    // Cancels every listed job and returns once the started ones have ended;
    // runs the event loop meanwhile. Destruction cancels them without waiting.
    void waitForFinished();

    // Empty when the title has fewer than two significant words.
    static QList<SearchParameters> duplicateCandidatesQuery(const Document::Pointer &document);
    // 1.0 when the two documents count as the same work, else 0.0.
    static double similarity(Document::Pointer a, Document::Pointer b);

private slots:
    void duplicateSearchFinished();

private:
    SearchEngine *m_searchEngine;
    DataStore *m_store;
    QList<QExplicitlySharedDataPointer<DuplicateFinderJob>> m_jobs;
    QMutex m_mutex;
};
