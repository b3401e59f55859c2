#include "data/search/SqliteSearchEngine.h"

#include <QDebug>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <future>
#include <memory>

#include "data/DataStore.h"
#include "data/DocumentSearchParser.h"
#include "data/DocumentSearchUtils.h"
#include "data/Group.h"
#include "data/ProfileDataDir.h"
#include "data/search/CheckFilesIndexedTask.h"
#include "data/search/IndexingQueue.h"
#include "data/search/SimilarTermFinder.h"
#include "data/search/SqliteSearchJob.h"
#include "libCorvanta/RegularFile.h"
#include "libCorvanta/Uuid.h"
#include "shared/eventloop/UpdateTimer.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/TaskThread.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/text/DateUtils.h"
#include "shared/utils/SecureHash.h"
#include "textExtraction/FullTextCache.h"
#include "textExtraction/IndexTermIterator.h"
#include "textExtraction/SqliteFullTextIndex.h"
#include "textExtraction/SqliteSearchIndex.h"
#include "textExtraction/TextExtractor.h"
#include "textExtraction/TextExtractorFactory.h"

namespace {

const int searchBatchSize = 30;

struct ChangedDocument
{
    QString uuid;
    Document::Pointer document;
    QDateTime modified;
};

bool modifiedEarlier(const ChangedDocument &a, const ChangedDocument &b)
{
    if (!a.modified.isValid() || !b.modified.isValid())
        return !a.modified.isValid() && b.modified.isValid();
    return a.modified < b.modified;
}

} // namespace

// Indexing a document

SqliteSearchEngine::IndexDocumentTask::IndexDocumentTask(SqliteSearchIndex *index,
                                                         const QString &uuid,
                                                         const Document::Pointer &document,
                                                         const QDateTime &modificationTime)
    : m_index(index)
    , m_uuid(uuid)
    , m_document(document)
    , m_modificationTime(modificationTime)
{ }

void SqliteSearchEngine::IndexDocumentTask::run()
{
    // The fields as they are now: a change made since the task was queued
    // queues another task, which finds the same.
    const DocumentData fields = m_document ? m_document->fields() : DocumentData();
    if (!fields.isEmpty()) {
        SqliteSearchIndex::IndexDocument indexDocument;
        indexDocument.id = m_uuid;
        DocumentSearchUtils::addFields(&indexDocument, fields);
        m_index->index(indexDocument);
    } else {
        m_index->remove(m_uuid);
    }
    if (m_modificationTime.isValid()) {
        m_index->setLastIndexToken(
                QByteArray::number(DateUtils::dateTimeToUnixTimestamp(m_modificationTime)));
    }
}

// Indexing a file

SqliteSearchEngine::IndexFileTask::IndexFileTask(SqliteFullTextIndex *index, const QString &path,
                                                 FullTextCache *cache)
    : m_index(index)
    , m_path(path)
    , m_cache(cache)
{ }

void SqliteSearchEngine::IndexFileTask::run()
{
    LOG << "Indexing file" << m_path;
    // Every write of the file in one transaction: a task that stops early
    // rolls back and leaves the file as it was indexed before.
    SqlTransaction transaction(m_index->database());
    const int fileId = m_index->fileId(m_path);
    m_index->clearPages(fileId);

    RegularFile file(m_path);
    const QString sha1 = file.open(QIODevice::ReadOnly)
            ? SecureHash(QCryptographicHash::Sha1).hash(&file)
            : QString();
    if (sha1.isEmpty()) {
        qWarning() << "Unable to open file for indexing" << m_path;
        return;
    }

    QVector<QString> pages;
    const FullTextCache::Entry entry = m_cache->find(sha1);
    if (entry.isValid()) {
        for (int page = 0; page < entry.pageCount(); ++page)
            pages.append(entry.pageText(page));
    } else {
        file.seek(0);
        pages = extractText(&file);
        // Pages read up to a cancel are not the file's text: neither the
        // cache, keyed by content, nor the index may take them for it.
        if (isCanceled()) {
            transaction.rollback();
            return;
        }
        if (!m_cache->insert(sha1, pages))
            qWarning() << "Unable to cache the text of" << m_path;
    }

    for (int page = 0; page < pages.size(); ++page)
        m_index->indexPage(fileId, page, pages.at(page));
    m_index->updateTimestamp(fileId, DateUtils::currentUnixTimestamp());
    m_index->updateSha1(fileId, sha1);
    if (!transaction.end())
        qWarning() << "Unable to store the index of" << m_path;
}

QVector<QString> SqliteSearchEngine::IndexFileTask::extractText(QIODevice *device)
{
    QVector<QString> pages;
    TextExtractorFactory factory;
    std::unique_ptr<TextExtractor> extractor(factory.createExtractorForFile(device, m_path));
    const int pageCount = extractor ? extractor->pageCount() : 0;
    if (pageCount <= 0) {
        qWarning() << "Unable to extract text from file" << m_path;
        return pages;
    }
    extractor->setCancelCallback([this] { return isCanceled(); });

    QString text;
    QTextStream stream(&text);
    for (int page = 0; page < pageCount && !isCanceled(); ++page) {
        extractor->extractText(&stream, page, 1, TextExtractor::ExtractFlags(), nullptr);
        stream.flush();
        pages.append(text);
        text.clear();
    }
    return pages;
}

// Searching

SqliteSearchEngine::SearchTask::SearchTask(SqliteSearchIndex *searchIndex,
                                           SqliteFullTextIndex *fullTextIndex,
                                           const QList<SearchParameters> &parameters,
                                           SearchEngine::SearchFlags flags,
                                           const SearchJob::Pointer &job)
    : m_searchIndex(searchIndex)
    , m_fullTextIndex(fullTextIndex)
    , m_parameters(parameters)
    , m_flags(flags)
    , m_job(job)
{ }

void SqliteSearchEngine::SearchTask::run()
{
    m_timer.start();
    // The page index has a connection of its own: its search runs beside the
    // field search, and its hits follow the field hits, which a query that
    // names fields needs first.
    std::future<QVector<SqliteSearchJob::PageMatch>> pages;
    if (m_flags.testFlag(SearchEngine::SearchFullText))
        pages = std::async(std::launch::async, [this] { return searchPages(); });
    if (m_flags.testFlag(SearchEngine::SearchMetadata))
        searchDocuments();
    if (pages.valid()) {
        const QVector<SqliteSearchJob::PageMatch> found = pages.get();
        // One hit per file.
        m_resultCount += found.size();
        m_batch.pages += found;
    }
    // A search done within one interval comes in one batch.
    handOver();
    if (m_resultCount == 0 && m_flags.testFlag(SearchEngine::SpellCheck) && !isCanceled())
        spellCheckQuery();
}

void SqliteSearchEngine::SearchTask::finish()
{
    SearchJob::Pointer job;
    job.swap(m_job);
    if (!job)
        return;
    // The reference moves with the call, so the job is let go of on its own
    // thread, after every batch queued before: a copy left here could be the
    // last and delete the job on this thread.
    QObject *receiver = job.data();
    HandOverOrder::post(receiver, [&] {
        QMetaObject::invokeMethod(
                receiver,
                [job = std::move(job)] { static_cast<SqliteSearchJob *>(job.data())->finish(); },
                Qt::AutoConnection);
    });
}

bool SqliteSearchEngine::SearchTask::isDue() const
{
    return m_timer.elapsed() > m_batchInterval;
}

void SqliteSearchEngine::SearchTask::handOver()
{
    m_timer.restart();
    if (m_batch.isEmpty() || isCanceled())
        return;
    SqliteSearchJob::Batch batch;
    std::swap(batch, m_batch);
    auto *job = static_cast<SqliteSearchJob *>(m_job.data());
    HandOverOrder::post(job, [&] {
        // Moved on, so that the job is the only holder of what it merges.
        QMetaObject::invokeMethod(
                job, [job, batch = std::move(batch)]() mutable { job->addBatch(std::move(batch)); },
                Qt::AutoConnection);
    });
}

void SqliteSearchEngine::SearchTask::searchDocuments()
{
    const bool onDemand = m_flags.testFlag(SearchEngine::SnippetsOnDemand);
    std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(m_searchIndex->search(
            DocumentSearchUtils::toSqliteSearchQuery(m_parameters),
            onDemand ? SqliteSearchIndex::WithoutSnippets : SqliteSearchIndex::WithSnippets));
    while (!iterator->isFinished() && !isCanceled()) {
        const QVector<SqliteSearchIndex::DocumentMatch> batch
                = iterator->getResults(searchBatchSize);
        m_resultCount += batch.size();
        if (onDemand) {
            // Scored here, so the job's thread only checks the hits.
            for (const SqliteSearchIndex::DocumentMatch &match : batch) {
                m_batch.addScored(
                        {match.id, SqliteSearchJob::matchScore(match.fieldMatches), match.docId});
            }
        } else {
            m_batch.documents += batch;
        }
        if (isDue())
            handOver();
    }
}

QVector<SqliteSearchJob::PageMatch> SqliteSearchEngine::SearchTask::searchPages() const
{
    QVector<SqliteSearchJob::PageMatch> found;
    const QString expression = DocumentSearchUtils::toSqliteFullTextQuery(m_parameters);
    std::unique_ptr<SqliteFullTextIndex::SearchIterator> iterator(
            m_fullTextIndex->searchPages(expression));
    // One hit per file is enough: it costs one snippet.
    QSet<int> seenFiles;
    // The files' hashes, read with the first hit rather than once per file.
    QHash<int, QString> sha1s;
    bool sha1sRead = false;
    QVector<SqliteFullTextIndex::PageMatch> pending;
    // The snippets of the hits of one interval are made in one statement.
    QElapsedTimer interval;
    interval.start();
    while (!iterator->isFinished() && !isCanceled()) {
        for (const SqliteFullTextIndex::PageMatch &match : iterator->getResults(searchBatchSize)) {
            if (seenFiles.contains(match.fileId))
                continue;
            seenFiles.insert(match.fileId);
            pending.append(match);
        }
        if (pending.isEmpty() || (!iterator->isFinished() && interval.elapsed() <= m_batchInterval))
            continue;
        interval.restart();
        // On demand the snippet waits until the document is shown.
        if (!m_flags.testFlag(SearchEngine::SnippetsOnDemand))
            iterator->addSnippetsToMatches(&pending);
        if (!sha1sRead) {
            sha1s = m_fullTextIndex->fileSha1s();
            sha1sRead = true;
        }
        for (const SqliteFullTextIndex::PageMatch &match : qAsConst(pending))
            found.append(
                    {sha1s.value(match.fileId), match.pageNumber, match.snippet, match.fileId});
        pending.clear();
    }
    return found;
}

void SqliteSearchEngine::SearchTask::spellCheckQuery()
{
    QStringList terms;
    for (const SearchParameters &parameters : m_parameters) {
        for (const QString &term : parameters.allMustContainTerms())
            terms += m_searchIndex->tokenize(term, SqliteFtsUtils::SourceText);
    }

    QHash<QString, QString> replacements;
    if (m_flags.testFlag(SearchEngine::SearchMetadata)) {
        std::unique_ptr<IndexTermIterator> finderTerms(m_searchIndex->createTermIterator());
        std::unique_ptr<IndexTermIterator> knownTerms(m_searchIndex->createTermIterator());
        SimilarTermFinder finder(finderTerms.get());
        replacements = spellCheckTerms(&finder, knownTerms.get(), terms);
    }
    if (m_flags.testFlag(SearchEngine::SearchFullText)) {
        std::unique_ptr<IndexTermIterator> finderTerms(m_fullTextIndex->createTermIterator());
        std::unique_ptr<IndexTermIterator> knownTerms(m_fullTextIndex->createTermIterator());
        SimilarTermFinder finder(finderTerms.get());
        // For a term both indexes suggest a spelling for, the page index's wins.
        const QHash<QString, QString> pageReplacements
                = spellCheckTerms(&finder, knownTerms.get(), terms);
        for (auto it = pageReplacements.cbegin(); it != pageReplacements.cend(); ++it)
            replacements.insert(it.key(), it.value());
    }
    // Q_ARG cannot take a type with a comma.
    HandOverOrder::post(m_job.data(), [&] {
        QMetaObject::invokeMethod(
                m_job.data(), "spellCheckResult", Qt::AutoConnection,
                QArgument<QHash<QString, QString>>("QHash<QString,QString>", replacements));
    });
}

QHash<QString, QString> SqliteSearchEngine::SearchTask::spellCheckTerms(SimilarTermFinder *finder,
                                                                        IndexTermIterator *iterator,
                                                                        const QStringList &terms)
{
    QHash<QString, QString> replacements;
    for (const QString &term : terms) {
        // The vocabulary is folded to lower case; a term looked up as typed
        // would land before all of it when it starts with a capital.
        iterator->find(term.toLower());
        if (iterator->next() && iterator->currentTerm().compare(term, Qt::CaseInsensitive) == 0)
            continue;
        const QStringList similar = finder->similarTerms(term);
        if (!similar.isEmpty())
            replacements.insert(term, similar.first());
    }
    return replacements;
}

// Excerpts on demand

SqliteSearchEngine::SnippetTask::SnippetTask(SqliteSearchIndex *searchIndex,
                                             SqliteFullTextIndex *fullTextIndex,
                                             const QList<SearchParameters> &parameters,
                                             const QVector<SqliteSearchJob::SnippetSource> &sources,
                                             const SearchJob::Pointer &job)
    : m_searchIndex(searchIndex)
    , m_fullTextIndex(fullTextIndex)
    , m_parameters(parameters)
    , m_sources(sources)
    , m_job(job)
{ }

void SqliteSearchEngine::SnippetTask::run()
{
    // The field matches of the documents' rows, read again with the places
    // of their matches, as the complete search reads them.
    QVector<qint64> docIds;
    for (const SqliteSearchJob::SnippetSource &source : m_sources) {
        if (source.fieldDocId > 0)
            docIds.append(source.fieldDocId);
    }
    QHash<qint64, QVector<SqliteSearchIndex::FieldMatch>> fieldMatches;
    if (!docIds.isEmpty()) {
        std::unique_ptr<SqliteSearchIndex::SearchIterator> iterator(
                m_searchIndex->search(DocumentSearchUtils::toSqliteSearchQuery(m_parameters),
                                      SqliteSearchIndex::WithSnippets, docIds));
        while (!iterator->isFinished() && !isCanceled()) {
            for (const SqliteSearchIndex::DocumentMatch &match :
                 iterator->getResults(searchBatchSize)) {
                fieldMatches.insert(match.docId, match.fieldMatches);
            }
        }
    }
    QVector<SqliteFullTextIndex::PageMatch> pages;
    for (const SqliteSearchJob::SnippetSource &source : m_sources) {
        if (isCanceled())
            return;
        m_snippets.addResult(
                source.uuid,
                SqliteSearchJob::resultFieldMatches(fieldMatches.value(source.fieldDocId)), -1);
        if (source.hasPage) {
            SqliteFullTextIndex::PageMatch page;
            page.fileId = source.pageFileId;
            page.pageNumber = source.pageNumber;
            pages.append(page);
        }
    }
    if (!pages.isEmpty() && !isCanceled()) {
        m_fullTextIndex->findPageRows(&pages);
        m_fullTextIndex->addSnippetsToMatches(
                DocumentSearchUtils::toSqliteFullTextQuery(m_parameters), &pages);
    }
    int page = 0;
    for (const SqliteSearchJob::SnippetSource &source : m_sources) {
        if (source.hasPage)
            m_snippets.setFullTextSnippet(source.uuid, pages.at(page++).snippet);
    }
}

void SqliteSearchEngine::SnippetTask::finish()
{
    SearchJob::Pointer job;
    job.swap(m_job);
    if (!job)
        return;
    const SearchResult snippets = isCanceled() ? SearchResult() : m_snippets;
    // The reference moves with the call, as a search task's does.
    QObject *receiver = job.data();
    HandOverOrder::post(receiver, [&] {
        QMetaObject::invokeMethod(
                receiver,
                [job = std::move(job), snippets] {
                    if (snippets.count() > 0)
                        static_cast<SqliteSearchJob *>(job.data())->snippetsMade(snippets);
                },
                Qt::AutoConnection);
    });
}

// The engine

SqliteSearchEngine::SqliteSearchEngine(QObject *parent)
    : SearchEngine(parent)
    , m_updateTimer(new UpdateTimer(this))
    , m_taskThread(new TaskThread(this))
{
    m_updateTimer->setMinimumDelay(100);
    m_updateTimer->setMaximumDelay(1000);
    connect(m_updateTimer, &UpdateTimer::update, this, &SqliteSearchEngine::updateIndex);
    // With the thread object as context, the calls are delivered to the
    // object the thread posts through.
    connect(
            m_taskThread, &TaskThread::taskFinished, m_taskThread,
            [this](const Task::Pointer &task) { taskFinished(task); }, Qt::QueuedConnection);
    qRegisterMetaType<QHash<QString, QString>>("QHash<QString,QString>");
}

SqliteSearchEngine::~SqliteSearchEngine()
{
    stop();
    delete m_fullTextCache;
    delete m_indexingQueue;
    delete m_fullTextIndex;
    delete m_searchIndex;
}

void SqliteSearchEngine::setDataStore(DataStore *store)
{
    stop();
    m_storeConnections.disconnectAll();
    m_documentsOfFile.clear();
    m_dataStore = store;
    if (!store) {
        delete m_indexingQueue;
        m_indexingQueue = nullptr;
        delete m_searchIndex;
        m_searchIndex = nullptr;
        return;
    }

    // Any change of documents or files may give a file other documents.
    const auto forgetFiles = [this] { m_documentsOfFile.clear(); };
    m_storeConnections << connect(store, &DataStore::documentsChanged, this, forgetFiles)
                       << connect(store, &DataStore::documentsRemoved, this, forgetFiles)
                       << connect(store, &DataStore::groupsAdded, this, forgetFiles)
                       << connect(store, &DataStore::changedDocumentFiles, this, forgetFiles)
                       << connect(store, &DataStore::fileRemoved, this, forgetFiles);

    delete m_indexingQueue;
    m_indexingQueue = new IndexingQueue(store, this);
    connect(m_indexingQueue, &IndexingQueue::queueUpdated, m_updateTimer,
            &UpdateTimer::scheduleUpdate);

    ProfileDataDir dataDir(store);
    dataDir.mkpath(QStringLiteral("."));
    // The indexes hold the library's text, so they take the library's key.
    const SqlDatabaseKey key(Corvanta::Uuid::fromString(store->account().profileUuid()));
    delete m_searchIndex;
    m_searchIndex
            = new SqliteSearchIndex(dataDir.filePath(QStringLiteral("search-index.sqlite")), key);
    delete m_fullTextIndex;
    m_fullTextIndex
            = new SqliteFullTextIndex(dataDir.filePath(QStringLiteral("pages-index.sqlite")), key);
    delete m_fullTextCache;
    m_fullTextCache = new FullTextCache(Locations::cacheLocation() + QStringLiteral("/full-text"));

    QByteArray token = m_searchIndex->lastIndexToken();
    if (token.isEmpty())
        token = "0";
    // Text that is no number reads as 0: the index then catches up with
    // every document.
    m_lastIndexTime = QDateTime::fromSecsSinceEpoch(qint64(token.toUInt()), Qt::UTC);
    m_checkFilesPending = true;
    m_taskThread->start();
    // The catch-up from the token and the check of the files read the whole
    // library on this thread: done now, while the window starts, rather
    // than by the first search that brings the index forward (an import's
    // duplicate check, which held the window for a quarter of a second).
    m_updateTimer->scheduleUpdate();
}

QStringList SqliteSearchEngine::documentsOfFile(const QString &hash)
{
    if (!m_dataStore)
        return QStringList();
    auto it = m_documentsOfFile.find(hash);
    if (it == m_documentsOfFile.end())
        it = m_documentsOfFile.insert(hash, m_dataStore->documentsFromContentHash(hash));
    return it.value();
}

void SqliteSearchEngine::enqueue(const QVector<Task::Pointer> &tasks)
{
    // Counted here, on this thread, before any of them can finish.
    for (const Task::Pointer &task : tasks)
        taskQueued(task);
    m_taskThread->enqueue(tasks);
}

void SqliteSearchEngine::updateIndex()
{
    if (!m_indexingQueue || !m_searchIndex)
        return;

    QSet<QString> changedIds = m_indexingQueue->changedDocumentIds();
    if (m_lastIndexTime.isValid()) {
        for (const QString &uuid :
             m_dataStore->documentsModifiedSince(m_lastIndexTime, DataStore::NoQueryFlags)) {
            changedIds.insert(uuid);
        }
        m_lastIndexTime = QDateTime();
    }

    // Oldest first, so the last index token, which each task moves to its
    // document's time, never passes a document still waiting: after a crash
    // the catch-up from the token finds every document not yet indexed.
    QVector<ChangedDocument> changed;
    changed.reserve(changedIds.size());
    for (const QString &uuid : qAsConst(changedIds)) {
        // A document removed meanwhile is only removed from the index.
        const Document::Pointer document = m_dataStore->documentFromUuid(uuid);
        if (document)
            changed.append({uuid, document,
                            document->fieldValue<QDateTime>(DocumentEnums::ModifiedField)});
    }
    std::stable_sort(changed.begin(), changed.end(), modifiedEarlier);

    // The update's tasks are counted in as one batch before any of them
    // runs, so the progress reads against the batch's whole size.
    // Thousands of documents come at the end of a large import: their fields
    // are read by the tasks on the index's thread, and the tasks go to it in
    // one hand-over.
    m_taskThread->pause();
    QVector<Task::Pointer> tasks;
    tasks.reserve(changed.size());
    for (const ChangedDocument &entry : qAsConst(changed))
        tasks.append(Task::Pointer(
                new IndexDocumentTask(m_searchIndex, entry.uuid, entry.document, entry.modified)));
    for (const QString &uuid : m_indexingQueue->removedDocumentIds()) {
        tasks.append(Task::Pointer(
                new IndexDocumentTask(m_searchIndex, uuid, Document::Pointer(), QDateTime())));
    }
    for (const QString &path : m_indexingQueue->changedDocumentFiles()) {
        tasks.append(Task::Pointer(new IndexFileTask(m_fullTextIndex, path, m_fullTextCache)));
        tasks.last()->setPriority(-1);
    }
    enqueue(tasks);

    if (m_checkFilesPending) {
        m_checkFilesPending = false;
        auto *check = new CheckFilesIndexedTask(m_fullTextIndex, m_dataStore->listKnownFiles());
        // The task as context: its hand-over is delivered to it. A queue
        // replaced meanwhile takes nothing.
        connect(
                check, &CheckFilesIndexedTask::filesNeedIndexing, check,
                [queue = QPointer<IndexingQueue>(m_indexingQueue)](const QStringList &files) {
                    if (queue)
                        queue->queueFiles(files);
                },
                Qt::QueuedConnection);
        // The last holder may be the task thread; the object goes on the
        // thread it lives on, after what the task did there.
        m_taskThread->enqueue(Task::Pointer(check, [](Task *task) {
            auto *object = static_cast<CheckFilesIndexedTask *>(task);
            HandOverOrder::post(object, [object] { object->deleteLater(); });
        }));
    }

    m_taskThread->resume();
    m_indexingQueue->clearQueue();
}

SearchJob::Pointer SqliteSearchEngine::createSearchJob(const QList<SearchParameters> &parameters,
                                                       SearchEngine::SearchFlags flags)
{
    if (!m_searchIndex)
        return SearchJob::Pointer();
    if (flags.testFlag(WaitForIndex)) {
        updateIndex();
        m_taskThread->waitForDone();
    } else if (flags.testFlag(IndexFirst)) {
        // Its tasks go first: the task thread serves one priority in order.
        updateIndex();
    }
    return SearchJob::Pointer(new SqliteSearchJob(this, parameters, flags));
}

Task::Pointer SqliteSearchEngine::startSearch(const SearchJob::Pointer &job,
                                              const QList<SearchParameters> &parameters,
                                              SearchEngine::SearchFlags flags)
{
    // A task queued on a thread that does not run would never finish.
    if (!m_searchIndex || !m_taskThread->isRunning())
        return Task::Pointer();
    Task::Pointer task(new SearchTask(m_searchIndex, m_fullTextIndex, parameters, flags, job));
    enqueueAheadOfFiles(task);
    return task;
}

Task::Pointer
SqliteSearchEngine::startSnippets(const SearchJob::Pointer &job,
                                  const QVector<SqliteSearchJob::SnippetSource> &sources)
{
    if (!m_searchIndex || !m_fullTextIndex || !m_taskThread->isRunning())
        return Task::Pointer();
    Task::Pointer task(new SnippetTask(m_searchIndex, m_fullTextIndex, job->query(), sources, job));
    // The rows shown wait for it: ahead of index work queued meanwhile.
    task->setPriority(1);
    enqueueAheadOfFiles(task);
    return task;
}

void SqliteSearchEngine::enqueueAheadOfFiles(const Task::Pointer &task)
{
    m_taskThread->enqueue(task);
    // A long extraction never holds a search up: it starts again later.
    const Task::Pointer running = m_taskThread->pause();
    if (auto *fileTask = dynamic_cast<IndexFileTask *>(running.data())) {
        fileTask->cancel();
        m_indexingQueue->queueFiles({fileTask->filePath()});
    }
    m_taskThread->resume();
}

void SqliteSearchEngine::cancel()
{
    SearchEngine::cancel();
    m_taskThread->cancel();
}

void SqliteSearchEngine::stop()
{
    m_taskThread->cancel();
    m_taskThread->waitForEnd();
}

void SqliteSearchEngine::clearIndex()
{
    if (m_searchIndex)
        m_searchIndex->erase();
}

void SqliteSearchEngine::setupQueryParser(DocumentSearchParser *parser)
{
    parser->setSmartPrefixSearch(true);
}

bool SqliteSearchEngine::isIndexingTask(const Task::Pointer &task)
{
    return dynamic_cast<IndexDocumentTask *>(task.data())
            || dynamic_cast<IndexFileTask *>(task.data());
}

void SqliteSearchEngine::taskQueued(const Task::Pointer &task)
{
    if (isIndexingTask(task))
        ++m_pendingIndexTasks;
}

void SqliteSearchEngine::taskFinished(const Task::Pointer &task)
{
    if (!isIndexingTask(task))
        return;
    const int pending = m_pendingIndexTasks;
    const int completed = m_completedIndexTasks;
    m_pendingIndexTasks = pending - 1;
    m_completedIndexTasks = completed + 1;
    emit indexingProgressChanged(completed + 1, completed + pending);
    if (m_pendingIndexTasks == 0)
        m_completedIndexTasks = 0;
}

#include "moc_SqliteSearchEngine.cpp"
