#pragma once

#include <QFlags>
#include <QList>
#include <QMutex>
#include <QObject>

#include "data/search/SearchJob.h"
#include "data/search/SearchParameters.h"

class DocumentSearchParser;

// The engine behind every search of the library: creates search jobs,
// tracks those still running until they finish, and reports indexing
// progress. Used from the thread that owns it.
class SearchEngine : public QObject
{
    Q_OBJECT

public:
    // Other bits are carried with the job unchanged.
    enum SearchFlag {
        SearchMetadata = 0x01,
        SearchFullText = 0x02,
        SpellCheck = 0x20,
        WaitForIndex = 0x80,
        // Excerpts are made only for the documents asked for with
        // SearchJob::makeSnippets, not for every hit.
        SnippetsOnDemand = 0x100,
        // The changes the library has told of are queued for the index
        // ahead of the search, which then sees them; nothing waits.
        IndexFirst = 0x200,
    };
    Q_DECLARE_FLAGS(SearchFlags, SearchFlag)

    explicit SearchEngine(QObject *parent = nullptr);
    ~SearchEngine() override;

    // The job, not yet started; null on a canceled engine or one that
    // cannot search. Connect to the job's signals, then start it.
    SearchJob::Pointer asyncSearch(const QList<SearchParameters> &parameters, SearchFlags flags);
    bool isCanceled() const { return m_canceled; }
    // Returns once every job asyncSearch made has delivered its finished().
    void waitForFinished();
    int runningJobCount() const;

public slots:
    // From now on no jobs are created.
    virtual void cancel();
    virtual void setupQueryParser(DocumentSearchParser *parser);
    virtual SearchJob::Pointer createSearchJob(const QList<SearchParameters> &parameters,
                                               SearchEngine::SearchFlags flags)
            = 0;

signals:
    void indexingProgressChanged(int completedSteps, int totalSteps);
    // A job of asyncSearch finished without being canceled.
    void searchFinishedSignal();

private slots:
    void searchFinished();

private:
    bool m_canceled = false;
    QList<SearchJob::Pointer> m_jobs;
    mutable QMutex m_mutex;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SearchEngine::SearchFlags)
