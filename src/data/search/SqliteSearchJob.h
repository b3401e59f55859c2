#pragma once

#include <QHash>
#include <QPointer>
#include <QSet>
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
// hit against the query and merges it into its result. With
// SnippetsOnDemand the task scores the hits and leaves the excerpts to
// snippet tasks for the documents shown.
class SqliteSearchJob : public SearchJob
{
    Q_OBJECT

public:
    // A hit in one file, reduced to what the job needs.
    struct PageMatch
    {
        QString fileHash;
        int pageNumber = 0;
        QString snippet; // null when made on demand
        int fileId = 0; // the file in the page index
    };

    // A document the field index found, scored on the search thread; its
    // row in the field index gives its excerpts later.
    struct ScoredMatch
    {
        QString id;
        int score = 1;
        qint64 docId = 0;
    };

    // What a search task hands over at once: the field hits, then the page
    // hits found since the last batch.
    struct Batch
    {
        QVector<SqliteSearchIndex::DocumentMatch> documents; // with excerpts
        QVector<ScoredMatch> scored; // excerpts on demand
        // The scored hits already merged on the task's thread, and the
        // rows of the field index their excerpts come from.
        SearchResult scoredResult;
        QHash<QString, qint64> fieldSources;
        QVector<PageMatch> pages;

        void addScored(const ScoredMatch &match)
        {
            scored.append(match);
            scoredResult.addPendingResult(match.id, match.score);
            fieldSources.insert(match.id, match.docId);
        }

        bool isEmpty() const { return documents.isEmpty() && scored.isEmpty() && pages.isEmpty(); }
    };

    // Where the excerpts of one document come from.
    struct SnippetSource
    {
        QString uuid;
        qint64 fieldDocId = 0; // 0: no field hit
        bool hasPage = false;
        // By file and number: indexing the file again gives its pages new
        // rows.
        int pageFileId = 0;
        int pageNumber = 0;
    };

    SqliteSearchJob(SqliteSearchEngine *engine, const QList<SearchParameters> &parameters,
                    SearchEngine::SearchFlags flags);
    // Waits until the search task, if any, has finished.
    ~SqliteSearchJob() override;

    virtual SearchEngine::SearchFlags flags() const { return m_flags; }
    bool isFinished() const { return m_finished; }

    // The weight of a hit in the field; 1 for fields not weighed.
    static int fieldScore(DocumentEnums::Field field);
    // The greatest weight of the fields that hold a match, at least 1.
    static int matchScore(const QVector<SqliteSearchIndex::FieldMatch> &fieldMatches);
    // The result's field matches of one hit: its fields with their excerpts.
    static QList<SearchResult::FieldMatch>
    resultFieldMatches(const QVector<SqliteSearchIndex::FieldMatch> &fieldMatches);

    void makeSnippets(const QStringList &uuids) override;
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
    // The excerpts a snippet task made.
    void snippetsMade(const SearchResult &snippets);
    // Merges a search task's batch and announces the result once.
    void addBatch(SqliteSearchJob::Batch batch);

protected slots:
    void cancelQuery() override;

private slots:
    void spellCheckResult(const QHash<QString, QString> &replacements);

private:
    void addResults(const QVector<SqliteSearchIndex::DocumentMatch> &matches);
    void addScoredResults(SqliteSearchJob::Batch &batch);
    void addPageResults(const QVector<SqliteSearchJob::PageMatch> &matches);
    bool restrictsFields() const;
    // fieldMatchOrTerm for this job's query, without reading the document
    // when the query has no quoted tag or keyword.
    bool passesExactMatchCheck(const Document::Pointer &document) const;
    bool snippetsOnDemand() const { return m_flags.testFlag(SearchEngine::SnippetsOnDemand); }

    QPointer<SqliteSearchEngine> m_engine;
    Task::Pointer m_task;
    QList<Task::Pointer> m_snippetTasks;
    // On demand: what each document's excerpts are made of, until asked for.
    QHash<QString, qint64> m_fieldSources;
    QHash<QString, PageMatch> m_pageSources;
    QSet<QString> m_snippetsAsked;
    QStringList m_snippetsWanted; // asked for before the search finished
    SearchResult m_result;
    const SearchEngine::SearchFlags m_flags;
    bool m_checksExactMatches = true;
    bool m_finished = false;
};
