#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include "data/Document.h"
#include "data/DocumentEnums.h"
#include "data/search/SearchEngine.h"
#include "data/search/SqliteSearchJob.h"
#include "shared/eventloop/MetaObjectConnectionList.h"
#include "shared/jobs/Task.h"

class DataStore;
class FullTextCache;
class IndexTermIterator;
class IndexingQueue;
class SimilarTermFinder;
class SqliteFullTextIndex;
class SqliteSearchIndex;
class TaskThread;
class UpdateTimer;

// The search engine of the library: keeps a field index and a page index of
// the attached store up to date and searches them, all on a task thread of
// its own. Document work and searches run in the order they were queued;
// file work waits behind them and gives way to every search.
class SqliteSearchEngine : public SearchEngine
{
    Q_OBJECT

public:
    using DocumentData = QHash<DocumentEnums::Field, QVariant>;

    // Writes one document into the field index, or removes it when it has
    // no field values; a modification time moves the last index token.
    class IndexDocumentTask : public Task
    {
    public:
        // A null document takes the document out of the index.
        IndexDocumentTask(SqliteSearchIndex *index, const QString &uuid,
                          const Document::Pointer &document, const QDateTime &modificationTime);
        void run() override;

        QString uuid() const { return m_uuid; }
        QDateTime modificationTime() const { return m_modificationTime; }

    private:
        SqliteSearchIndex *m_index;
        const QString m_uuid;
        const Document::Pointer m_document;
        const QDateTime m_modificationTime;
    };

    // Puts the pages of one file into the page index, from the full-text
    // cache or by extracting them. A task canceled before its text is whole
    // stores nothing: a later task indexes the file in full.
    class IndexFileTask : public Task
    {
    public:
        IndexFileTask(SqliteFullTextIndex *index, const QString &path, FullTextCache *cache);
        void run() override;

        QString filePath() const { return m_path; }

    private:
        QVector<QString> extractText(QIODevice *device);

        SqliteFullTextIndex *m_index;
        const QString m_path;
        FullTextCache *m_cache;
    };

    // One search over both indexes, handed to its job in batches.
    class SearchTask : public Task
    {
    public:
        SearchTask(SqliteSearchIndex *searchIndex, SqliteFullTextIndex *fullTextIndex,
                   const QList<SearchParameters> &parameters, SearchEngine::SearchFlags flags,
                   const SearchJob::Pointer &job);
        void run() override;
        // Hands the job its end and lets go of it.
        void finish() override;

        // Maps each term the index does not know (in any case) to the most
        // similar term it knows.
        static QHash<QString, QString> spellCheckTerms(SimilarTermFinder *finder,
                                                       IndexTermIterator *iterator,
                                                       const QStringList &terms);

    private:
        void searchDocuments();
        // The first hit of each file; safe beside searchDocuments().
        QVector<SqliteSearchJob::PageMatch> searchPages() const;
        void spellCheckQuery();
        bool isDue() const;
        // Hands the hits gathered since the last batch to the job in one
        // call, so that it merges and announces them once.
        void handOver();

        SqliteSearchIndex *m_searchIndex;
        SqliteFullTextIndex *m_fullTextIndex;
        const QList<SearchParameters> m_parameters;
        const SearchEngine::SearchFlags m_flags;
        SearchJob::Pointer m_job;
        QElapsedTimer m_timer;
        const int m_batchInterval = 40;
        SqliteSearchJob::Batch m_batch;
        int m_resultCount = 0;
    };

    // Makes the excerpts of the documents a list shows, for a job whose
    // search left them to be made on demand, and hands them to the job.
    class SnippetTask : public Task
    {
    public:
        SnippetTask(SqliteSearchIndex *searchIndex, SqliteFullTextIndex *fullTextIndex,
                    const QList<SearchParameters> &parameters,
                    const QVector<SqliteSearchJob::SnippetSource> &sources,
                    const SearchJob::Pointer &job);
        void run() override;
        void finish() override;

    private:
        SqliteSearchIndex *m_searchIndex;
        SqliteFullTextIndex *m_fullTextIndex;
        const QList<SearchParameters> m_parameters;
        const QVector<SqliteSearchJob::SnippetSource> m_sources;
        SearchJob::Pointer m_job;
        SearchResult m_snippets;
    };

    explicit SqliteSearchEngine(QObject *parent = nullptr);
    ~SqliteSearchEngine() override;

    void setDataStore(DataStore *store);
    DataStore *dataStore() const { return m_dataStore; }
    TaskThread *taskThread() const { return m_taskThread; }
    IndexingQueue *indexingQueue() const { return m_indexingQueue; }

    SearchJob::Pointer createSearchJob(const QList<SearchParameters> &parameters,
                                       SearchEngine::SearchFlags flags) override;
    Task::Pointer startSearch(const SearchJob::Pointer &job,
                              const QList<SearchParameters> &parameters,
                              SearchEngine::SearchFlags flags);
    Task::Pointer startSnippets(const SearchJob::Pointer &job,
                                const QVector<SqliteSearchJob::SnippetSource> &sources);
    void cancel() override;
    // Cancels the task thread and waits for it to end.
    void stop();
    // Only while no task runs.
    void clearIndex();
    void setupQueryParser(DocumentSearchParser *parser) override;

    static bool isIndexingTask(const Task::Pointer &task);

    // The documents that hold a file of this content, read from the store
    // once and kept until the store's documents or files change.
    QStringList documentsOfFile(const QString &hash);

public slots:
    void updateIndex();

private slots:
    void taskFinished(const Task::Pointer &task);

private:
    void taskQueued(const Task::Pointer &task);
    void enqueue(const QVector<Task::Pointer> &tasks);
    // Queues a task the user waits for; a file extraction running gives way.
    void enqueueAheadOfFiles(const Task::Pointer &task);

    DataStore *m_dataStore = nullptr;
    MetaObjectConnectionList m_storeConnections;
    QHash<QString, QStringList> m_documentsOfFile;
    SqliteSearchIndex *m_searchIndex = nullptr;
    SqliteFullTextIndex *m_fullTextIndex = nullptr;
    UpdateTimer *m_updateTimer;
    IndexingQueue *m_indexingQueue = nullptr;
    TaskThread *m_taskThread;
    FullTextCache *m_fullTextCache = nullptr;
    QDateTime m_lastIndexTime;
    bool m_checkFilesPending = false;
    int m_pendingIndexTasks = 0;
    int m_completedIndexTasks = 0;
};
