#include "data/search/SqliteSearchJob.h"

#include <QEventLoop>
#include <QThread>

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
    qRegisterMetaType<QVector<SqliteSearchIndex::DocumentMatch>>(
            "QVector<SqliteSearchIndex::DocumentMatch>");
    qRegisterMetaType<QVector<SqliteSearchJob::PageMatch>>("QVector<SqliteSearchJob::PageMatch>");
}

SqliteSearchJob::~SqliteSearchJob()
{
    while (m_task && m_task->state() != Task::Finished)
        QThread::msleep(10);
}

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
    emit finished();
}

void SqliteSearchJob::cancelQuery()
{
    if (m_task)
        m_task->cancel();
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
        if (!values.contains(term, Qt::CaseInsensitive))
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
        if (!document || !fieldMatchOrTerm(document, query()))
            continue;
        QList<SearchResult::FieldMatch> fieldMatches;
        int score = 1;
        for (const SqliteSearchIndex::FieldMatch &fieldMatch : match.fieldMatches) {
            const DocumentEnums::Field field = DocumentSearchUtils::documentField(fieldMatch.field);
            fieldMatches.append({field, fieldMatch.snippet});
            score = qMax(score, fieldScore(field));
        }
        m_result.addResult(document->fieldValue<QString>(DocumentEnums::UuidField), fieldMatches,
                           score);
    }
    setResult(m_result);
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
    DataStore *store = m_engine ? m_engine->dataStore() : nullptr;
    const bool restricted = restrictsFields();
    for (const PageMatch &match : matches) {
        const QStringList uuids
                = store ? store->documentsFromContentHash(match.fileHash) : QStringList();
        for (const QString &uuid : uuids) {
            // A query that names fields finds documents by their fields;
            // their files only add snippets.
            if (restricted && !m_result.contains(uuid))
                continue;
            m_result.addResult(uuid, {}, -1);
            m_result.setFullTextSnippet(uuid, match.snippet);
        }
    }
    setResult(m_result);
}

void SqliteSearchJob::spellCheckResult(const QHash<QString, QString> &replacements)
{
    m_result.setSuggestedReplacements(replacements);
    setResult(m_result);
}

#include "moc_SqliteSearchJob.cpp"
