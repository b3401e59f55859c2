#pragma once

#include <QHash>
#include <QMetaType>
#include <QPointer>
#include <QString>
#include <QVector>

#include "data/Document.h"
#include "data/search/SearchEngine.h"
#include "data/search/SearchJob.h"
#include "shared/jobs/Task.h"
#include "textExtraction/SqliteSearchIndex.h"

class SqliteSearchEngine;

// The search job of the SQLite engine. Its search task runs on the engine's
// thread and hands over batches of field hits, page hits and spelling
// suggestions through queued calls; the job, on the main thread, checks each
// hit against the query, scores it and merges it into its result.
class SqliteSearchJob : public SearchJob
{
    Q_OBJECT

public:
    // A hit in one file, reduced to what the job needs.
    struct PageMatch
    {
        QString fileHash;
        int pageNumber = 0;
        QString snippet;
    };

    SqliteSearchJob(SqliteSearchEngine *engine, const QList<SearchParameters> &parameters,
                    SearchEngine::SearchFlags flags);
    // Waits until the search task, if any, has finished.
    ~SqliteSearchJob() override;

    virtual SearchEngine::SearchFlags flags() const { return m_flags; }
    bool isFinished() const { return m_finished; }

    // The weight of a hit in the field; 1 for fields not weighed.
    static int fieldScore(DocumentEnums::Field field);
    // Whether a quoted tag or keyword of the query is a whole tag or keyword
    // of the document; other terms always pass.
    static bool fieldMatchFieldTerm(const Document::Pointer &document, DocumentEnums::Field field,
                                    const SearchParameters &parameters);
    static bool fieldMatchAndTerm(const Document::Pointer &document,
                                  const SearchParameters &parameters);
    static bool fieldMatchOrTerm(const Document::Pointer &document,
                                 const QList<SearchParameters> &parameters);

public slots:
    void start() override;
    void run() override;
    // Main thread only: spins a local event loop until finished().
    void wait() override;
    void finish();

protected slots:
    void cancelQuery() override;

private slots:
    void addResults(const QVector<SqliteSearchIndex::DocumentMatch> &matches);
    void addPageResults(const QVector<SqliteSearchJob::PageMatch> &matches);
    void spellCheckResult(const QHash<QString, QString> &replacements);

private:
    bool restrictsFields() const;

    QPointer<SqliteSearchEngine> m_engine;
    Task::Pointer m_task;
    SearchResult m_result;
    const SearchEngine::SearchFlags m_flags;
    bool m_finished = false;
};

Q_DECLARE_METATYPE(SqliteSearchJob::PageMatch)
Q_DECLARE_METATYPE(QVector<SqliteSearchJob::PageMatch>)
