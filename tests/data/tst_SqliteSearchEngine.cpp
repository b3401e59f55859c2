/*
 * Exercises the search engine against real index files: catching up with a library, following
 * changes and removals, indexing attached files and running search jobs. Changes come in as store
 * signals, are collected in a queue and become tasks on the engine's task thread; the fixture's
 * indexAll() drives that to its end, while updateIndex() only queues. Several tests step in
 * between, by holding the thread, watching tasks as they are queued or canceling one, so the order
 * of their calls matters. Results are then read through jobs or through separate connections to
 * the index files.
 */
#include "common/TestFifo.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "common/ThreadGate.h"
#include "common/Watchdog.h"

#include "data/search/CheckFilesIndexedTask.h"
#include "data/search/IndexingQueue.h"
#include "data/SearchEngineFixture.h"
#include "textExtraction/SqliteSearchIndex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <thread>

namespace {

// What a test notes down about a document task at the moment it is queued. Copying the two values
// avoids holding on to the task itself.
struct QueuedDocumentTask
{
    QString uuid;
    QDateTime time;
};

// Opens one gate as it starts, then holds its thread until the other opens.
class GateTask : public Task
{
public:
    // The gates stay with the caller and must outlive the task, so a test has to let the thread
    // finish before its gates go out of scope.
    GateTask(ThreadGate *running, ThreadGate *release)
        : m_running(running)
        , m_release(release)
    { }
    void run() override
    {
        // Opened before waiting. The other way round, the test would wait for this gate and the
        // task for the test's, and neither would go on.
        m_running->open();
        m_release->wait();
    }

private:
    ThreadGate *m_running;
    ThreadGate *m_release;
};

// Whole seconds since the epoch, the same unit as the stored index token: a document changed at
// 7000 leaves the token "7000".
QDateTime engineTestTime(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

} // namespace

class SqliteSearchEngineTest : public QObject
{
    Q_OBJECT

private:
    // Shared by the tests of this class, hence a different file name in each test that writes
    // here. The two file check tests use directories of their own, next to their index.
    QTemporaryDir m_dir;

    // What the field index holds as seen by a connection of its own, once
    // the engine let go of it.
    static QByteArray storedToken(SearchEngineFixture &fixture)
    {
        // Afterwards the engine has no store and gives out no jobs, so this belongs at the end of
        // a test.
        fixture.engine.setDataStore(nullptr);
        SqliteSearchIndex index(fixture.indexPath(QStringLiteral("search-index.sqlite")),
                                SearchEngineFixture::indexKey());
        return index.lastIndexToken();
    }

private slots:
    void initTestCase()
    {
        Document::initClass();
        // Registered under the spelling used in signal signatures, so that such lists can travel
        // through queued connections and signal spies.
        qRegisterMetaType<QList<Group *>>("QList<Group*>");
        QVERIFY(m_dir.isValid());
    }

    void aNewIndexCatchesUpWithEveryDocument()
    {
        SearchEngineFixture fixture;
        // Held before the engine came: no signal announces them.
        const Document::Pointer old = fixture.addTitled(QStringLiteral("Ancient heliotrope"));
        // Very old next to the 7000 of the second document. Both must be found, so a new index
        // does not skip documents by age, and the token ends at the newer of the two times.
        old->setFieldValue(DocumentEnums::ModifiedField, engineTestTime(5));
        const Document::Pointer recent = fixture.addTitled(QStringLiteral("Recent heliotrope"));
        recent->setFieldValue(DocumentEnums::ModifiedField, engineTestTime(7000));
        fixture.engine.setDataStore(&fixture.store);

        const SearchEngineFixture::Run run
                = fixture.search(DocumentEnums::NullField, {QStringLiteral("heliotrope")});
        QCOMPARE(run.result.count(), 2);
        QCOMPARE(storedToken(fixture), QByteArray("7000"));
    }

    // Held before the engine came, and nothing changes after: the index
    // still catches up, and its files are checked, on the engine's own
    // timer, not only once a search brings the index forward (an import's
    // first duplicate check, which then read the whole library while the
    // window waited).
    void theCatchUpRunsOnItsOwnOnceTheEngineHasItsStore()
    {
        SearchEngineFixture fixture;
        // The store is detached while the document is added, so the engine can learn of it only by
        // looking through the store it gets back.
        fixture.engine.setDataStore(nullptr);
        const Document::Pointer held = fixture.addTitled(QStringLiteral("Held heliotrope"));
        held->setFieldValue(DocumentEnums::ModifiedField, engineTestTime(7000));
        const QString uuid = held->fieldValue<QString>(DocumentEnums::UuidField);
        fixture.engine.setDataStore(&fixture.store);
        bool indexed = false;
        bool filesChecked = false;
        // Connected directly, so each task is looked at inside the call that queues it. A queued
        // look could come after the task had already run.
        QObject::connect(
                fixture.engine.taskThread(), &TaskThread::taskQueued, fixture.engine.taskThread(),
                [&](const Task::Pointer &task) {
                    if (auto *document
                        = dynamic_cast<SqliteSearchEngine::IndexDocumentTask *>(task.data()))
                        indexed = indexed || document->uuid() == uuid;
                    if (dynamic_cast<CheckFilesIndexedTask *>(task.data()))
                        filesChecked = true;
                },
                Qt::DirectConnection);
        // Processes events while it waits and calls neither a search nor an update, so only the
        // engine's own timer can bring the two tasks about.
        QTRY_VERIFY_WITH_TIMEOUT(indexed && filesChecked, TestTime::scaled(5000));
        // The flags only tell that the tasks were queued; the token is right once they have also
        // run.
        fixture.engine.taskThread()->waitForDone();
        QCOMPARE(storedToken(fixture), QByteArray("7000"));
    }

    void changedDocumentsAreIndexedOldestFirst()
    {
        SearchEngineFixture fixture;
        fixture.indexAll();
        const Document::Pointer newer = fixture.addTitled(QStringLiteral("Newer"));
        const Document::Pointer older = fixture.addTitled(QStringLiteral("Older"));
        // Brings the index up to date before the tasks are recorded, so that the list below holds
        // nothing but the two changes made from here on.
        fixture.indexAll();
        newer->setFieldValue(DocumentEnums::ModifiedField, engineTestTime(2000));
        older->setFieldValue(DocumentEnums::ModifiedField, engineTestTime(1000));

        QList<QueuedDocumentTask> queued;
        QObject::connect(
                fixture.engine.taskThread(), &TaskThread::taskQueued, fixture.engine.taskThread(),
                [&queued](const Task::Pointer &task) {
                    if (auto *document
                        = dynamic_cast<SqliteSearchEngine::IndexDocumentTask *>(task.data()))
                        queued.append({document->uuid(), document->modificationTime()});
                },
                Qt::DirectConnection);
        // The newer one first, as a set may well give them.
        fixture.store.emitDocumentsChanged({newer, older});
        // The older document is announced twice before the update, yet the queue turns both into a
        // single task: two tasks in all, not three.
        fixture.store.emitDocumentsChanged({older});
        fixture.indexAll();

        // Each task carries its own time, and the times never go back: a
        // crash between the two leaves the token before the newer one.
        QCOMPARE(queued.size(), 2);
        QCOMPARE(queued.at(0).uuid, older->fieldValue<QString>(DocumentEnums::UuidField));
        QCOMPARE(queued.at(0).time, engineTestTime(1000));
        QCOMPARE(queued.at(1).uuid, newer->fieldValue<QString>(DocumentEnums::UuidField));
        QCOMPARE(queued.at(1).time, engineTestTime(2000));
        // The token follows the last task. Had the newer document gone first, a crash after it
        // would leave the token at 2000 and the older change, at 1000, would be passed over at the
        // next start.
        QCOMPARE(storedToken(fixture), QByteArray("2000"));
    }

    void aQueuedDocumentIsIndexedAsItIsWhenItsTurnComes()
    {
        // The fields are read on the index's thread, not by the update that
        // queued the task: a large import's thousands would hold the window.
        SearchEngineFixture fixture;
        const Document::Pointer document = fixture.addTitled(QStringLiteral("Early gannet"));
        fixture.indexAll();
        TaskThread *thread = fixture.engine.taskThread();
        QVERIFY(thread->isRunning());

        // The index's thread held up, so the update's task waits behind.
        ThreadGate running;
        ThreadGate release;
        thread->enqueue(Task::Pointer(new GateTask(&running, &release)));
        // Once this gate is open the thread is known to be occupied, so whatever updateIndex()
        // queues next cannot start before the release.
        QVERIFY(running.wait());
        fixture.store.emitDocumentsChanged({document});
        fixture.engine.updateIndex();
        // Changed after the task was queued and not announced again. If the title had been copied
        // at queuing time, the index would now receive "gannet".
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Late cormorant"));
        release.open();
        thread->waitForDone();

        QCOMPARE(fixture.search(DocumentEnums::NullField, {QStringLiteral("cormorant")})
                         .result.count(),
                 1);
        // The new word being found is not enough: the old one must be gone too, so the row was
        // replaced and not added to.
        QCOMPARE(fixture.search(DocumentEnums::NullField, {QStringLiteral("gannet")})
                         .result.count(),
                 0);
    }

    void aDocumentChangedThenRemovedLeavesTheIndex()
    {
        SearchEngineFixture fixture;
        const Document::Pointer document = fixture.addTitled(QStringLiteral("Transient marmoset"));
        fixture.indexAll();
        QCOMPARE(fixture.search(DocumentEnums::NullField, {QStringLiteral("marmoset")})
                         .result.count(),
                 1);

        // Both signals come before the next update, so the pending change refers to a document
        // that has left the library. Indexing it after the removal would bring it back.
        fixture.store.emitDocumentsChanged({document});
        fixture.group.removeDocument(document);
        fixture.store.emitDocumentsRemoved({document});
        fixture.indexAll();
        QCOMPARE(fixture.search(DocumentEnums::NullField, {QStringLiteral("marmoset")})
                         .result.count(),
                 0);
        // The engine has to let go of the index before the test opens it.
        fixture.engine.setDataStore(nullptr);
        SqliteSearchIndex index(fixture.indexPath(QStringLiteral("search-index.sqlite")),
                                SearchEngineFixture::indexKey());
        // An empty search could also mean that an unknown document was filtered out of the result;
        // the count shows that the row itself is gone.
        QCOMPARE(index.count(), 0);
    }

    void progressCountsIndexingTasksOnly()
    {
        SearchEngineFixture fixture;
        QList<Document::Pointer> documents;
        for (int i = 0; i < 3; ++i)
            documents.append(fixture.addTitled(QStringLiteral("Progress %1").arg(i)));
        fixture.indexAll();
        QTRY_COMPARE(fixture.engine.taskThread()->isRunning(), true);
        // Delivers progress signals still waiting from the first indexing, which the spy below
        // would otherwise count as its own.
        QCoreApplication::processEvents();

        QSignalSpy progress(&fixture.engine, &SearchEngine::indexingProgressChanged);
        fixture.store.emitDocumentsChanged(documents);
        fixture.indexAll();
        QTRY_COMPARE(progress.count(), 3);
        // Done and total, once for each document. The total is 3 from the first signal on, so all
        // tasks were counted before any was reported.
        const QList<QVariantList> expected {{1, 3}, {2, 3}, {3, 3}};
        QCOMPARE(QList<QVariantList>(progress.begin(), progress.end()), expected);

        // Counting starts over with the next burst.
        fixture.store.emitDocumentsChanged({documents.first()});
        // One document announced alone reports 1 of 1, not 4 of 4.
        fixture.indexAll();
        QTRY_COMPARE(progress.count(), 4);
        QCOMPARE(progress.last(), (QVariantList {1, 1}));
    }

    void waitForIndexReturnsAfterEveryQueuedTask()
    {
        SearchEngineFixture fixture;
        const QString path = m_dir.filePath(QStringLiteral("wait.pdf"));
        QVERIFY(SearchEngineFixture::writePdf(
                path, {SearchEngineFixture::uniqueWord(), QStringLiteral("second page")}));
        fixture.attach(fixture.addTitled(QStringLiteral("Waiting")), path);

        // With WaitForIndex the call itself returns only after the queue is worked off. The job is
        // not started yet, so what is checked next cannot be the work of the search.
        const SearchJob::Pointer job = fixture.engine.asyncSearch(
                {SearchParameters(DocumentEnums::NullField, {QStringLiteral("second")}, {})},
                SearchEngine::SearchFullText | SearchEngine::WaitForIndex);
        QVERIFY(job);
        // The file task, the slowest and last in the queue, is done already.
        std::unique_ptr<SqliteFullTextIndex> pages(fixture.openPageIndex());
        const int fileId = pages->fileId(path);
        // A time above 0 marks the file as indexed, and the stored hash ties that to the present
        // content.
        QVERIFY(pages->fileTimestamp(fileId) > 0);
        QCOMPARE(pages->fileSha1(fileId), SearchEngineFixture::sha1(path));
        job->start();
        job->wait();
        QCOMPARE(job->result().count(), 1);
    }

    void aSearchPreemptsARunningFileTask()
    {
        SearchEngineFixture fixture;
        fixture.indexAll();
        const QString path = m_dir.filePath(QStringLiteral("long.pdf"));
        QStringList pageTexts;
        const QString word = SearchEngineFixture::uniqueWord();
        // Enough pages to keep the task busy until the loop below catches it running. Each page
        // holds a word unique to this test, its number and the word searched for.
        for (int i = 0; i < 800; ++i)
            pageTexts.append(
                    QStringLiteral("%1 page %2 of a long file about lemurs").arg(word).arg(i));
        QVERIFY(SearchEngineFixture::writePdf(path, pageTexts));
        const QString hash = SearchEngineFixture::sha1(path);
        fixture.attach(fixture.addTitled(QStringLiteral("Long")), path);
        // Only queues the work. Using indexAll() here would return after the file was done and
        // leave nothing to interrupt.
        fixture.engine.updateIndex();

        Task::Pointer fileTask;
        {
            Watchdog watchdog("waiting for the file task to start");
            while (!fileTask) {
                // Pausing returns the task being run, if there is one. The thread is resumed at
                // once so it can get on to the file task, and the pointer kept from here lets the
                // task be examined after its cancellation.
                const Task::Pointer running = fixture.engine.taskThread()->pause();
                fixture.engine.taskThread()->resume();
                if (dynamic_cast<SqliteSearchEngine::IndexFileTask *>(running.data()))
                    fileTask = running;
                else
                    QThread::msleep(1);
            }
        }

        const SearchJob::Pointer job = fixture.engine.asyncSearch(
                {SearchParameters(DocumentEnums::NullField, {QStringLiteral("lemurs")}, {})},
                SearchEngine::SearchMetadata | SearchEngine::SearchFullText);
        job->start();
        // True as soon as start() returns: starting a search cancels the running file task instead
        // of lining up behind it.
        QVERIFY(fileTask->isCanceled());
        // The path is back among the changed files right away, even before the canceled task has
        // ended.
        QCOMPARE(fixture.engine.indexingQueue()->changedDocumentFiles(), QSet<QString> {path});
        {
            // No event loop meanwhile: the update timer would index the file again.
            Watchdog watchdog("waiting for the canceled file task to end");
            while (fileTask->state() != Task::Finished)
                QThread::msleep(1);
        }

        // Cut short, the task kept nothing: no cache entry, pages, time or hash.
        QVERIFY(!SearchEngineFixture::cache().find(hash).isValid());
        {
            // A scope of its own, so this connection is closed before the file is indexed again.
            std::unique_ptr<SqliteFullTextIndex> pages(fixture.openPageIndex());
            const int fileId = pages->fileId(path);
            QCOMPARE(pages->fileTimestamp(fileId), 0u);
            QVERIFY(pages->fileSha1(fileId).isEmpty());
            std::unique_ptr<SqliteFullTextIndex::SearchIterator> hits(pages->searchPages(word));
            QVERIFY(hits->getResults(10).isEmpty());
        }
        job->wait();
        // Only the pages contain the word, and none of them were kept, so the search ends normally
        // with nothing found.
        QCOMPARE(job->result().count(), 0);

        // The path went back to the queue: a later update indexes it in full.
        fixture.indexAll();
        QCOMPARE(SearchEngineFixture::cache().find(hash).pageCount(), 800);
        std::unique_ptr<SqliteFullTextIndex> pages(fixture.openPageIndex());
        QCOMPARE(pages->fileSha1(pages->fileId(path)), hash);
        // Pages are numbered from 0 to 799, so a hit for this number means that even the last one
        // was indexed.
        const SearchEngineFixture::Run run = fixture.search(
                DocumentEnums::NullField, {QStringLiteral("799")}, SearchEngine::SearchFullText);
        QCOMPARE(run.result.count(), 1);
    }

    // Gone, or a FIFO in its place: neither waited on nor read.
    void aFileThatCannotBeOpenedLosesItsPagesOnly_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("removed") << false;
        QTest::newRow("a FIFO in its place") << true;
    }

    void aFileThatCannotBeOpenedLosesItsPagesOnly()
    {
        QFETCH(bool, fifo);
        SearchEngineFixture fixture;
        const QString path = m_dir.filePath(QStringLiteral("gone.html"));
        const QString word = SearchEngineFixture::uniqueWord();
        QVERIFY(SearchEngineFixture::writeHtml(path, word + QStringLiteral(" okapi")));
        fixture.attach(fixture.addTitled(QStringLiteral("Gone")), path);
        fixture.indexAll();
        QCOMPARE(fixture.search(DocumentEnums::NullField, {word}, SearchEngine::SearchFullText)
                         .result.count(),
                 1);
        unsigned int stamp = 0;
        {
            std::unique_ptr<SqliteFullTextIndex> pages(fixture.openPageIndex());
            // Remembered so that the end of the test can tell an untouched time from one set anew.
            stamp = pages->fileTimestamp(pages->fileId(path));
            QVERIFY(stamp > 0);
        }

        // The file goes away before a FIFO can take its name. Opening a FIFO for reading normally
        // blocks until someone writes to it, which would hold up the index thread.
        QVERIFY(QFile::remove(path));
        const int limit = TestTime::scaled(2000);
        std::unique_ptr<TestFifo> inItsPlace(fifo ? new TestFifo(path, limit) : nullptr);
        QVERIFY(!inItsPlace || inItsPlace->isMade());
        // Must be announced before the indexing that prints it. Qt also fails the test if the
        // warning never appears, so both rows have to take the path that cannot open the file.
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^Unable to open file for indexing")));
        QElapsedTimer clock;
        clock.start();
        // Nothing announces that the file has changed on disk, so its path is queued by hand.
        fixture.engine.indexingQueue()->queueFiles({path});
        fixture.indexAll();
        if (inItsPlace) {
            QVERIFY2(!inItsPlace->wasWaitedOn(), "the indexer waited for a writer of the FIFO");
            QVERIFY2(clock.elapsed() < limit, QByteArray::number(clock.elapsed()).constData());
        }
        QCOMPARE(fixture.search(DocumentEnums::NullField, {word}, SearchEngine::SearchFullText)
                         .result.count(),
                 0);
        std::unique_ptr<SqliteFullTextIndex> pages(fixture.openPageIndex());
        // Time and hash are those of the successful run; just the pages are gone, as the search
        // before showed.
        QCOMPARE(pages->fileTimestamp(pages->fileId(path)), stamp);
        QVERIFY(!pages->fileSha1(pages->fileId(path)).isEmpty());
    }

    // A file indexed again after a search found it: the excerpt asked for
    // later comes from its new text, though its pages now have new rows.
    void anExcerptOnDemandReadsAFileIndexedAgain()
    {
        SearchEngineFixture fixture;
        const QString word = SearchEngineFixture::uniqueWord();
        const QString changed = m_dir.filePath(QStringLiteral("changed.pdf"));
        const QString other = m_dir.filePath(QStringLiteral("other.pdf"));
        QVERIFY(SearchEngineFixture::writePdf(
                changed, {word + QStringLiteral(" okapi before"), QStringLiteral("tapir")}));
        QVERIFY(SearchEngineFixture::writePdf(
                other, {QStringLiteral("zebra crossing"), QStringLiteral("zebra stripes")}));
        const Document::Pointer document = fixture.addTitled(QStringLiteral("Changed"));
        fixture.attach(document, changed);
        fixture.indexAll();
        // Indexed after the first file, so the pages of its next indexing
        // cannot take their old rows again.
        fixture.attach(fixture.addTitled(QStringLiteral("Other")), other);
        // The order is the point: the first file's rows are written, then the other's, and only
        // later is the first one replaced. It therefore gets rows behind these, and an excerpt
        // tied to the old row numbers would miss its page.
        fixture.indexAll();

        const SearchJob::Pointer job = fixture.engine.asyncSearch(
                {SearchParameters(DocumentEnums::NullField, {word}, {})},
                SearchEngine::SearchFullText | SearchEngine::SnippetsOnDemand);
        QVERIFY(job);
        SearchResult result;
        QObject receiver;
        // Connected before the start so the result cannot be missed. The local receiver ends the
        // connection when the test returns.
        connect(job.data(), &SearchJob::resultReady, &receiver,
                [&result](const SearchResult &ready) { result = ready; });
        job->start();
        job->wait();
        const QString uuid = SearchEngineFixture::uuidOf(document);
        QCOMPARE(result.uuids(), QStringList {uuid});
        // The document is found, but its excerpt is only marked as outstanding until someone asks
        // for it.
        QVERIFY(result.snippetsPending(uuid));

        // The searched word stays and only its neighbor changes from "before" to "after", so the
        // excerpt itself tells which text it came from.
        QVERIFY(SearchEngineFixture::writePdf(
                changed, {word + QStringLiteral(" okapi after"), QStringLiteral("tapir")}));
        fixture.engine.indexingQueue()->queueFiles({changed});
        fixture.indexAll();

        QSignalSpy made(job.data(), &SearchJob::snippetsReady);
        // Asked of the same job, after its search has finished and the file has been indexed anew.
        job->makeSnippets({uuid});
        QVERIFY(made.wait(TestTime::scaled(10000)));
        const QString snippet = made.first().first().value<SearchResult>().fullTextSnippet(uuid);
        QVERIFY2(snippet.contains(QStringLiteral("after")), qPrintable(snippet));
        QVERIFY2(!snippet.contains(QStringLiteral("before")), qPrintable(snippet));
    }

    void theFileCheckDropsUnknownFilesAndReportsStaleOnes()
    {
        QTemporaryDir dir;
        SqliteFullTextIndex index(dir.filePath(QStringLiteral("pages-index.sqlite")),
                                  SearchEngineFixture::indexKey());
        const QString stale = dir.filePath(QStringLiteral("stale.html"));
        const QString fresh = dir.filePath(QStringLiteral("fresh.html"));
        const QString missing = dir.filePath(QStringLiteral("missing.pdf"));
        const QString forgotten = dir.filePath(QStringLiteral("forgotten.pdf"));
        QVERIFY(SearchEngineFixture::writeHtml(stale, QStringLiteral("old")));
        QVERIFY(SearchEngineFixture::writeHtml(fresh, QStringLiteral("new")));
        // Seconds since the epoch, long before the file was written, so the file counts as
        // changed. The fresh one gets a time a minute ahead, which keeps it newer than its file
        // even with coarse file times.
        index.updateTimestamp(index.fileId(stale), 1000);
        index.updateTimestamp(index.fileId(fresh),
                              unsigned(QDateTime::currentSecsSinceEpoch() + 60));
        const int forgottenId = index.fileId(forgotten);
        index.indexPage(forgottenId, 0, QStringLiteral("forgotten text"));

        // Known: the stale, the fresh and a missing file; the forgotten one
        // no longer belongs to the library.
        CheckFilesIndexedTask task(&index, {stale, fresh, missing});
        // Of the three known files only the stale one is reported: the fresh one is up to date,
        // and the missing one is not on disk to be indexed.
        QSignalSpy reported(&task, &CheckFilesIndexedTask::filesNeedIndexing);
        task.run();
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().first().toStringList(), QStringList {stale});
        QVERIFY(!index.fileIds().contains(forgottenId));
        // The pages must go along with the file's entry, or a search would still hit text that
        // belongs to no file.
        std::unique_ptr<SqliteFullTextIndex::SearchIterator> hits(
                index.searchPages(QStringLiteral("forgotten")));
        QVERIFY(hits->getResults(10).isEmpty());

        CheckFilesIndexedTask canceled(&index, {stale});
        QSignalSpy none(&canceled, &CheckFilesIndexedTask::filesNeedIndexing);
        // Canceled before it runs. The same stale file was reported a moment ago, so the silence
        // comes from the cancellation.
        canceled.cancel();
        canceled.run();
        QCOMPARE(none.count(), 0);
    }

    // The search engine runs the check on its task thread; the list reaches
    // a receiver on the thread the task lives on.
    void theFileCheckHandsItsListToTheTasksThread()
    {
        QTemporaryDir dir;
        SqliteFullTextIndex index(dir.filePath(QStringLiteral("pages-index.sqlite")),
                                  SearchEngineFixture::indexKey());
        const QString stale = dir.filePath(QStringLiteral("stale.html"));
        QVERIFY(SearchEngineFixture::writeHtml(stale, QStringLiteral("old")));
        index.updateTimestamp(index.fileId(stale), 1000);

        CheckFilesIndexedTask task(&index, {stale});
        // Keeps no reference to the list: the event that carried it is the
        // last to let go of it here.
        QStringList received;
        // Records where each delivery runs, since the right list on the wrong thread would also
        // fill the strings.
        QList<QThread *> threads;
        // The task is the context object and lives on this thread. It emits from the worker, so
        // the connection queues the call over to here.
        connect(&task, &CheckFilesIndexedTask::filesNeedIndexing, &task,
                [&](const QStringList &paths) {
                    received.append(paths.join(QLatin1Char('\n')));
                    threads.append(QThread::currentThread());
                });
        ThreadGate delivered;
        std::thread worker([&] {
            task.run();
            // Still running when the list arrives: only the hand-over orders
            // the two threads.
            delivered.wait();
        });
        // Processes events until the queued call has arrived. Blocking on the worker instead would
        // never end, as the worker itself waits for the delivery.
        QTRY_COMPARE(received.size(), 1);
        delivered.open();
        worker.join();
        QCOMPARE(received.first(), stale);
        // Had the slot been called directly, the worker's thread would stand here.
        QCOMPARE(threads.first(), QThread::currentThread());
    }

    void aFinishedJobAndItsTaskLetGoOfEachOther()
    {
        SearchEngineFixture fixture;
        fixture.addTitled(QStringLiteral("Wombat"));
        // A weak pointer, as a strong one would keep the task alive and hide the very thing
        // tested.
        QWeakPointer<Task> searchTask;
        QObject::connect(
                fixture.engine.taskThread(), &TaskThread::taskQueued, fixture.engine.taskThread(),
                [&searchTask](const Task::Pointer &task) {
                    if (dynamic_cast<SqliteSearchEngine::SearchTask *>(task.data()))
                        searchTask = task;
                },
                Qt::DirectConnection);

        // Turns null when the job is destroyed, without keeping it alive.
        QPointer<SearchJob> job;
        {
            // The only strong pointer the test has to the job, confined to this block so that it
            // is gone before the checks below.
            const SearchJob::Pointer held = fixture.engine.asyncSearch(
                    {SearchParameters(DocumentEnums::NullField, {QStringLiteral("wombat")}, {})},
                    SearchEngine::SearchMetadata);
            job = held.data();
            held->start();
            held->wait();
            QCOMPARE(held->result().count(), 1);
        }
        fixture.engine.waitForFinished();
        // Neither holds the other once the job has finished: both are freed.
        QTRY_VERIFY(job.isNull());
        // Checked repeatedly while events run, because the last reference may be held by an event
        // or by the task thread for a moment longer.
        QTRY_VERIFY(searchTask.isNull());
    }

    void withoutAStoreThereAreNoJobs()
    {
        SearchEngineFixture fixture;
        fixture.engine.setDataStore(nullptr);
        const SearchJob::Pointer job = fixture.engine.asyncSearch(
                {SearchParameters(DocumentEnums::NullField, {QStringLiteral("x")}, {})},
                SearchEngine::SearchMetadata);
        QVERIFY(!job);
        QCOMPARE(fixture.engine.runningJobCount(), 0);
        // With no jobs to wait for, this has to return and not block.
        fixture.engine.waitForFinished();
    }

    void trackedJobsLeaveTheListWhenTheyFinish()
    {
        SearchEngineFixture fixture;
        fixture.addTitled(QStringLiteral("Quokka"));
        QSignalSpy searchFinished(&fixture.engine, &SearchEngine::searchFinishedSignal);
        const QList<SearchParameters> query {
                SearchParameters(DocumentEnums::NullField, {QStringLiteral("quokka")}, {})};

        const SearchJob::Pointer done
                = fixture.engine.asyncSearch(query, SearchEngine::SearchMetadata);
        // A job counts as running from its creation, before start() is called.
        QCOMPARE(fixture.engine.runningJobCount(), 1);
        done->start();
        fixture.engine.waitForFinished();
        // Waiting returns only after the engine has announced the end of the search, so no further
        // event processing is needed here.
        QCOMPARE(searchFinished.count(), 1);
        QCOMPARE(done->result().count(), 1);

        // Canceled: no result, yet finished() still takes it off the list.
        const SearchJob::Pointer canceled
                = fixture.engine.asyncSearch(query, SearchEngine::SearchMetadata);
        QSignalSpy ready(canceled.data(), &SearchJob::resultReady);
        // Watches the end of the job apart from its result, because a canceled job must deliver
        // the first without the second.
        QSignalSpy finished(canceled.data(), &WorkerJob::finished);
        canceled->start();
        canceled->cancel();
        fixture.engine.waitForFinished();
        QCOMPARE(fixture.engine.runningJobCount(), 0);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(ready.count(), 0);
        // Still the 1 from the first job: the engine does not announce a canceled search.
        QCOMPARE(searchFinished.count(), 1);
        SearchResult result;
        result.addResult(QStringLiteral("late"), {}, 5);
        // A task may come up with its result after the cancellation. The job takes the call but
        // passes nothing on to its listeners.
        canceled->setResult(result);
        QCOMPARE(ready.count(), 0);

        // A canceled engine makes no more jobs.
        fixture.engine.cancel();
        // The query is the one that gave a job twice before, so the null pointer here is due to
        // the canceled engine alone.
        QVERIFY(!fixture.engine.asyncSearch(query, SearchEngine::SearchMetadata));
    }
};

CORVANTA_TEST_CLASS(SqliteSearchEngineTest)

#include "tst_SqliteSearchEngine.moc"
