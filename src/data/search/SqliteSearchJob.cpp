#include "data/search/SqliteSearchJob.h"

#include <QEventLoop>

#include <algorithm>

#include "data/DataStore.h"
#include "data/DocumentSearchUtils.h"
#include "data/search/SqliteSearchEngine.h"
#include "shared/jobs/TaskThread.h"

SqliteSearchJob::SqliteSearchJob(SqliteSearchEngine *engine,
                                 const QList<SearchParameters> &parameters,
                                 SearchEngine::SearchFlags flags)
    : SearchJob(parameters)
    , m_engine(engine)
    , m_flags(flags)
{
    // Only a quoted tag or keyword can turn a hit down.
    m_checksExactMatches = std::any_of(
            parameters.cbegin(), parameters.cend(), [](const SearchParameters &entry) {
                for (DocumentEnums::Field field :
                     {DocumentEnums::TagsField, DocumentEnums::KeywordsField}) {
                    for (const QString &term : entry.mustContain(field)) {
                        if (term.startsWith(QLatin1Char('"')))
                            return true;
                    }
                }
                return false;
            });
}

// Each task holds the job until the task thread has finished it, so no task
// of this job can still be waiting or running here: nothing to wait for.
SqliteSearchJob::~SqliteSearchJob() = default;

void SqliteSearchJob::start()
{
    if (m_engine)
        m_engine->updateIndex();
    run();
}

void SqliteSearchJob::run()
{
    if (m_engine && !isCanceled())
        m_task = m_engine->startSearch(SearchJob::Pointer(this), query(), flags());
    // Without a task nothing would ever end the job.
    if (!m_task)
        finish();
}

void SqliteSearchJob::wait()
{
    if (m_finished)
        return;
    if (m_engine)
        m_engine->taskThread()->waitForDone();
    if (m_finished)
        return;
    QEventLoop loop;
    connect(this, &WorkerJob::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void SqliteSearchJob::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    // The task has handed over its last batch; the pair lets go of each other.
    m_task.reset();
    if (!m_snippetsWanted.isEmpty()) {
        const QStringList wanted = m_snippetsWanted;
        m_snippetsWanted.clear();
        makeSnippets(wanted);
    }
    emit finished();
}

void SqliteSearchJob::cancelQuery()
{
    if (m_task)
        m_task->cancel();
    for (const Task::Pointer &task : qAsConst(m_snippetTasks))
        task->cancel();
}

void SqliteSearchJob::makeSnippets(const QStringList &uuids)
{
    if (!snippetsOnDemand() || isCanceled() || !m_engine)
        return;
    // A page hit still on its way may bring a document its file's snippet.
    if (!m_finished) {
        m_snippetsWanted += uuids;
        return;
    }
    QVector<SnippetSource> sources;
    for (const QString &uuid : uuids) {
        if (!m_result.snippetsPending(uuid) || m_snippetsAsked.contains(uuid))
            continue;
        m_snippetsAsked.insert(uuid);
        SnippetSource source;
        source.uuid = uuid;
        source.fieldDocId = m_fieldSources.value(uuid);
        const auto page = m_pageSources.constFind(uuid);
        if (page != m_pageSources.cend()) {
            source.hasPage = true;
            source.pageFileId = page->fileId;
            source.pageNumber = page->pageNumber;
        }
        sources.append(source);
    }
    if (sources.isEmpty())
        return;
    const Task::Pointer task = m_engine->startSnippets(SearchJob::Pointer(this), sources);
    if (task)
        m_snippetTasks.append(task);
}

void SqliteSearchJob::snippetsMade(const SearchResult &snippets)
{
    if (isCanceled())
        return;
    // Excerpts are made only after the last announcement of the result, so
    // they go to the list alone: merged into the result, which the list
    // shares, they would copy every hit.
    for (const QString &uuid : snippets.uuids()) {
        m_fieldSources.remove(uuid);
        m_pageSources.remove(uuid);
    }
    m_snippetTasks.erase(std::remove_if(m_snippetTasks.begin(), m_snippetTasks.end(),
                                        [](const Task::Pointer &task) {
                                            return task->state() == Task::Finished;
                                        }),
                         m_snippetTasks.end());
    emit snippetsReady(snippets);
}

int SqliteSearchJob::fieldScore(DocumentEnums::Field field)
{
    switch (field) {
    case DocumentEnums::TitleField:
        return 5;
    case DocumentEnums::AuthorsField:
    case DocumentEnums::PublicationField:
    case DocumentEnums::YearField:
        return 4;
    case DocumentEnums::AbstractField:
        return 3;
    case DocumentEnums::KeywordsField:
    case DocumentEnums::NoteField:
    case DocumentEnums::TagsField:
        return 2;
    default:
        return 1;
    }
}

int SqliteSearchJob::matchScore(const QVector<SqliteSearchIndex::FieldMatch> &fieldMatches)
{
    int score = 1;
    for (const SqliteSearchIndex::FieldMatch &fieldMatch : fieldMatches)
        score = qMax(score, fieldScore(DocumentSearchUtils::documentField(fieldMatch.field)));
    return score;
}

QList<SearchResult::FieldMatch>
SqliteSearchJob::resultFieldMatches(const QVector<SqliteSearchIndex::FieldMatch> &fieldMatches)
{
    QList<SearchResult::FieldMatch> matches;
    matches.reserve(fieldMatches.size());
    for (const SqliteSearchIndex::FieldMatch &fieldMatch : fieldMatches) {
        matches.append({DocumentSearchUtils::documentField(fieldMatch.field),
                        SqliteSearchIndex::fieldSnippet(fieldMatch)});
    }
    return matches;
}

bool SqliteSearchJob::fieldMatchFieldTerm(const Document::Pointer &document,
                                          DocumentEnums::Field field,
                                          const SearchParameters &parameters)
{
    if (field != DocumentEnums::TagsField && field != DocumentEnums::KeywordsField)
        return true;
    const QStringList values = document->fieldValue<QStringList>(field);
    for (QString term : parameters.mustContain(field)) {
        if (!term.startsWith(QLatin1Char('"')))
            continue;
        term.remove(QLatin1Char('"'));
        // A quoted term cannot hold a quote, so values are compared without
        // theirs: a value with quotes stays findable.
        const bool found = std::any_of(values.cbegin(), values.cend(), [&](QString value) {
            return value.remove(QLatin1Char('"')).compare(term, Qt::CaseInsensitive) == 0;
        });
        if (!found)
            return false;
    }
    return true;
}

bool SqliteSearchJob::fieldMatchAndTerm(const Document::Pointer &document,
                                        const SearchParameters &parameters)
{
    const QList<DocumentEnums::Field> fields
            = parameters.mustContainFields() + parameters.mustNotContainFields();
    return std::all_of(fields.cbegin(), fields.cend(), [&](DocumentEnums::Field field) {
        return fieldMatchFieldTerm(document, field, parameters);
    });
}

bool SqliteSearchJob::fieldMatchOrTerm(const Document::Pointer &document,
                                       const QList<SearchParameters> &parameters)
{
    return std::any_of(parameters.cbegin(), parameters.cend(), [&](const SearchParameters &entry) {
        return fieldMatchAndTerm(document, entry);
    });
}

void SqliteSearchJob::addResults(const QVector<SqliteSearchIndex::DocumentMatch> &matches)
{
    DataStore *store = m_engine ? m_engine->dataStore() : nullptr;
    for (const SqliteSearchIndex::DocumentMatch &match : matches) {
        const Document::Pointer document
                = store ? store->documentFromUuid(match.id) : Document::Pointer();
        if (!document || !passesExactMatchCheck(document))
            continue;
        m_result.addResult(document->fieldValue<QString>(DocumentEnums::UuidField),
                           resultFieldMatches(match.fieldMatches), matchScore(match.fieldMatches));
    }
}

void SqliteSearchJob::addScoredResults(SqliteSearchJob::Batch &batch)
{
    // Only what needs the store is left for this thread: whether the
    // document is still there and passes the exact-match check.
    DataStore *store = m_engine ? m_engine->dataStore() : nullptr;
    const auto passes = [&](const QString &uuid) {
        const Document::Pointer document
                = store ? store->documentFromUuid(uuid) : Document::Pointer();
        return document && passesExactMatchCheck(document);
    };
    if (batch.scored.size() >= m_result.count()) {
        // The task's merge is taken as it is, less the documents that do
        // not pass, and what came before (nothing, for the first hits; a
        // page of them, when the first batch left early) is added to it.
        SearchResult merged = std::move(batch.scoredResult);
        QHash<QString, qint64> sources = std::move(batch.fieldSources);
        for (const ScoredMatch &match : qAsConst(batch.scored)) {
            if (!passes(match.id)) {
                merged.removeResult(match.id);
                sources.remove(match.id);
            }
        }
        merged.addEarlierResult(m_result);
        for (auto it = m_fieldSources.cbegin(); it != m_fieldSources.cend(); ++it) {
            if (!sources.contains(it.key()))
                sources.insert(it.key(), it.value());
        }
        m_result = std::move(merged);
        m_fieldSources = std::move(sources);
        return;
    }
    for (const ScoredMatch &match : qAsConst(batch.scored)) {
        if (!passes(match.id))
            continue;
        // The index knows a document by its uuid.
        const QString &uuid = match.id;
        m_result.addPendingResult(uuid, match.score);
        m_fieldSources.insert(uuid, match.docId);
    }
}

bool SqliteSearchJob::passesExactMatchCheck(const Document::Pointer &document) const
{
    return m_checksExactMatches ? fieldMatchOrTerm(document, query()) : !query().isEmpty();
}

bool SqliteSearchJob::restrictsFields() const
{
    for (const SearchParameters &parameters : query()) {
        const QList<DocumentEnums::Field> fields
                = parameters.mustContainFields() + parameters.mustNotContainFields();
        for (DocumentEnums::Field field : fields) {
            if (field != DocumentEnums::NullField)
                return true;
        }
    }
    return false;
}

void SqliteSearchJob::addPageResults(const QVector<SqliteSearchJob::PageMatch> &matches)
{
    const bool restricted = restrictsFields();
    for (const PageMatch &match : matches) {
        const QStringList uuids
                = m_engine ? m_engine->documentsOfFile(match.fileHash) : QStringList();
        for (const QString &uuid : uuids) {
            // A query that names fields finds documents by their fields;
            // their files only add snippets.
            if (restricted && !m_result.contains(uuid))
                continue;
            m_result.addResult(uuid, {}, -1);
            if (snippetsOnDemand()) {
                // The last file's page gives the snippet, as it would at once.
                m_result.setSnippetsPending(uuid);
                m_pageSources.insert(uuid, match);
            } else {
                m_result.setFullTextSnippet(uuid, match.snippet);
            }
        }
    }
}

void SqliteSearchJob::addBatch(SqliteSearchJob::Batch batch)
{
    if (isCanceled())
        return;
    // Field hits first: a query that names fields takes a file's documents
    // only when their fields matched.
    addResults(batch.documents);
    addScoredResults(batch);
    addPageResults(batch.pages);
    setResult(m_result);
}

void SqliteSearchJob::spellCheckResult(const QHash<QString, QString> &replacements)
{
    m_result.setSuggestedReplacements(replacements);
    setResult(m_result);
}

#include "moc_SqliteSearchJob.cpp"
