/*
 * Exercises ServiceScheduler across two threads. The test emits a store signal, the scheduler
 * passes it to services living on a worker thread, and each acknowledges by becoming idle, which
 * lowers the pending count. From a hook on the worker, a service can ask for data, which blocks
 * until the scheduler's side answers, or send field updates, which are collected and written later
 * by a timer. The test thread must therefore run its event loop, through waitForIdle or a QTRY
 * macro, for answers and writes to happen. Values shared during a run are atomics or gates; plain
 * records are read after the acknowledgement.
 */
#include "common/TestRegistry.h"
#include "common/Watchdog.h"

#include "data/DataStoreService.h"
#include "data/DocumentObserver.h"
#include "data/LocalDataStore.h"
#include "data/TestLibraryStore.h"
#include "data/Folder.h"
#include "data/Group.h"
#include "data/ServiceScheduler.h"
#include "shared/jobs/HandOverOrder.h"

#include "common/RecordingDocumentObserver.h"
#include "common/ThreadGate.h"

#include <QPointer>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <QElapsedTimer>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// A background service that records what reaches it on the worker thread
// and runs a test's hook there. The test reads the records only after the
// scheduler has received the acknowledgement, which comes after them.
class RecordingService : public DataStoreService
{
    Q_OBJECT

public:
    using Hook = std::function<void(RecordingService *)>;

    // Ids are appended, never replaced, so a change delivered twice shows up as a second entry.
    void storeDocumentsChanged(const QStringList &documentIds) override
    {
        m_changed += documentIds;
        finish();
    }
    void storeDocumentsRemoved(const QStringList &documentIds) override
    {
        m_removed += documentIds;
        finish();
    }
    void storeFolderChanged(int folderId) override
    {
        m_folders.append(folderId);
        finish();
    }
    void settingsChanged() override
    {
        ++m_settingsChanges;
        finish();
    }

    // Shared end of the overrides above. The hook runs before setIdle(true), so the service counts
    // as busy for as long as the hook works. Acknowledging earlier would let waitForIdle return
    // while the hook still writes to the test's local variables.
    void finish()
    {
        m_thread = QThread::currentThread();
        if (m_hook) {
            // A hook that writes to documents would otherwise run again for
            // the change it caused, for ever.
            const Hook hook = m_hook;
            // Emptied before the call, because a change caused by the hook could otherwise find it
            // still in place. Running the copy keeps the closure alive although m_hook no longer
            // holds it.
            if (m_hookOnce)
                m_hook = nullptr;
            hook(this);
        }
        setIdle(true);
    }

    // Read on the worker thread without a lock, so it has to be set, together with m_hookOnce,
    // before the test emits the change that triggers it.
    Hook m_hook;
    bool m_hookOnce = false;
    QStringList m_changed;
    QStringList m_removed;
    QList<int> m_folders;
    int m_settingsChanges = 0;
    QThread *m_thread = nullptr;
};

// Counts the store transactions and modification batches that the scheduler
// opens, notes whether they are open, and when the last transaction ended on
// the test's clock.
class CountingStore : public LocalDataStore
{
public:
    using LocalDataStore::LocalDataStore;

    void startTransaction() override
    {
        // Counted up before the base class starts and down after it has ended, so code called from
        // inside either step already, or still, sees the transaction as open. The batch counters
        // work the same way.
        ++m_transactions;
        ++m_openTransactions;
        LocalDataStore::startTransaction();
    }
    void endTransaction() override
    {
        LocalDataStore::endTransaction();
        --m_openTransactions;
        // Taken after the base class has returned, so the time includes the commit itself. Without
        // a clock the value stays -1.
        m_lastCommitMs = m_clock ? m_clock->elapsed() : -1;
    }
    void startModificationBatch() override
    {
        ++m_batches;
        ++m_openBatches;
        LocalDataStore::startModificationBatch();
    }
    void endModificationBatch() override
    {
        LocalDataStore::endModificationBatch();
        --m_openBatches;
    }

    bool isInTransaction() const { return m_openTransactions > 0; }
    bool isInModificationBatch() const { return m_openBatches > 0; }

    // Not owned. The clock must outlive the last transaction that ends while it is set.
    const QElapsedTimer *m_clock = nullptr;
    std::atomic<int> m_transactions {0};
    std::atomic<int> m_batches {0};
    std::atomic<int> m_openTransactions {0};
    std::atomic<int> m_openBatches {0};
    std::atomic<qint64> m_lastCommitMs {-1};
};

// Notes whether the store had a transaction and a batch open at a change.
class BatchCheckingObserver : public DocumentObserver
{
public:
    explicit BatchCheckingObserver(CountingStore *store)
        : m_store(store)
    { }
    void onDocumentModified(const Document::Pointer &, DocumentEnums::Field field,
                            const QVariant &) override
    {
        // Reads the store's state at the moment of the notification. A later change of the note
        // overwrites the finding, so the last one counts.
        if (field == DocumentEnums::NoteField)
            m_insideBatch = m_store->isInTransaction() && m_store->isInModificationBatch();
    }
    CountingStore *m_store;
    bool m_insideBatch = false;
};

// Services know documents by this string, not by pointer, so the tests compare what arrives with
// it.
QString schedulerUuidOf(const Document::Pointer &document)
{
    return document->fieldValue<QString>(DocumentEnums::UuidField);
}

// The scheduler over a library store on a temporary encrypted file.
struct SchedulerFixture
{
    SchedulerFixture()
        : store(library.openAs<CountingStore>())
        , group(store->groupFromId(0))
    {
        scheduler.setDataStore(store);
    }

    // Enabling a service clears its idle flag, so setIdle(true) has to come after setEnabled. In
    // the other order an enabled service would look busy before it had received anything. The
    // scheduler deletes the service on its own destruction unless it was removed before.
    RecordingService *addService(bool enabled)
    {
        auto *service = new RecordingService;
        scheduler.addService(service);
        service->setEnabled(enabled);
        service->setIdle(true);
        return service;
    }

    // The order of these members matters. The library must exist before the store is opened from
    // it, and the scheduler, being last, is destroyed first, so its worker has ended before the
    // store goes away.
    TestLibraryStore library;
    CountingStore *store;
    Group *group;
    ServiceScheduler scheduler;
};

} // namespace

class ServiceSchedulerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Pins down the flags the other tests rely on. A new service is disabled and idle; setting the
    // same enabled state again emits nothing; enabling makes it busy, and disabling does not make
    // it idle again.
    void serviceFlags()
    {
        RecordingService service;
        QVERIFY(!service.isEnabled());
        QVERIFY(service.isIdle());
        QVERIFY(!service.isCanceled());
        QSignalSpy enabled(&service, &DataStoreService::enabledChanged);

        service.setEnabled(false);
        QCOMPARE(enabled.count(), 0);
        service.setEnabled(true);
        QCOMPARE(enabled.count(), 1);
        QVERIFY(!service.isIdle());
        service.setEnabled(false);
        QVERIFY(!service.isIdle());
        service.setCanceled(true);
        QVERIFY(service.isCanceled());
    }

    void changesReachEnabledServicesOnTheWorkerThread()
    {
        SchedulerFixture fixture;
        RecordingService *enabled = fixture.addService(true);
        RecordingService *other = fixture.addService(true);
        RecordingService *disabled = fixture.addService(false);
        const Document::Pointer document = Document::create();

        emit fixture.store->documentsChanged({document});
        // One change for two enabled services counts as 2, and the disabled one adds nothing. No
        // events have been served since the emit, so no acknowledgement can have lowered the
        // number yet.
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 2);
        emit fixture.store->documentsRemoved({document});
        fixture.scheduler.waitForIdle();

        QCOMPARE(fixture.scheduler.pendingChangeCount(), 0);
        QCOMPARE(fixture.scheduler.activeServiceCount(), 0);
        QCOMPARE(enabled->m_changed, QStringList {schedulerUuidOf(document)});
        QCOMPARE(enabled->m_removed, QStringList {schedulerUuidOf(document)});
        QCOMPARE(other->m_changed, QStringList {schedulerUuidOf(document)});
        QVERIFY(disabled->m_changed.isEmpty());
        QVERIFY(enabled->m_thread != QThread::currentThread());
        // The service is called on the thread it belongs to, which is what makes its own queued
        // calls and timers run there as well.
        QCOMPARE(enabled->thread(), enabled->m_thread);
    }

    void folderChangesCarryTheStoresId()
    {
        SchedulerFixture fixture;
        RecordingService *service = fixture.addService(true);
        auto *folder = new Folder(QStringLiteral("A"), nullptr, fixture.group, nullptr, false);
        fixture.group->addFolders({folder});
        const int folderId = fixture.store->idFromFolder(folder);
        // The store knows the folder once it has been added to the group, and it is this id that
        // the services receive.
        QVERIFY(folderId > 0);
        emit fixture.store->documentsAddedToFolder(folder, {});
        emit fixture.store->documentsRemovedFromFolder(folder, {});
        fixture.scheduler.waitForIdle();
        // Adding to and removing from a folder reach a service as the same call, so two signals
        // give the same id twice. The empty document lists do not suppress them.
        QCOMPARE(service->m_folders, (QList<int> {folderId, folderId}));
    }

    void settingsReachDisabledServicesToo()
    {
        SchedulerFixture fixture;
        RecordingService *service = fixture.addService(false);
        // Addressed to one service, and delivered though it is disabled. A change of documents
        // would have been withheld from it.
        fixture.scheduler.notifySettingsChanged(service);
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 1);
        fixture.scheduler.waitForIdle();
        QCOMPARE(service->m_settingsChanges, 1);
    }

    void requestsAreAnsweredWithCopies()
    {
        SchedulerFixture fixture;
        const Document::Pointer a = Document::create();
        const Document::Pointer b = Document::create();
        a->setFieldValue(DocumentEnums::TitleField, QStringLiteral("A"));
        b->setFieldValue(DocumentEnums::TitleField, QStringLiteral("B"));
        fixture.group->addDocuments({a, b});
        RecordingService *service = fixture.addService(true);

        QStringList ids;
        QVariantList titles;
        QList<Document::Pointer> copies;
        service->m_hook = [&](RecordingService *self) {
            // The requests take pointers to the test's variables, and the emit returns once they
            // are filled: the code further down uses copies right after asking for them.
            emit self->fetchDocumentIds(&ids);
            emit self->fetchDocumentFieldValues(
                    {schedulerUuidOf(a), QStringLiteral("{unknown}"), schedulerUuidOf(b)},
                    DocumentEnums::TitleField, &titles);
            emit self->fetchDocumentsById({schedulerUuidOf(a)}, &copies);
            // Without a copy the hook does nothing here, and the count checked below reports it in
            // place of a crash on the worker thread.
            if (!copies.isEmpty())
                copies.first()->setFieldValue(DocumentEnums::TitleField, QStringLiteral("copy"));
        };
        emit fixture.store->documentsChanged({a});
        fixture.scheduler.waitForIdle();

        QCOMPARE(QSet<QString>(ids.cbegin(), ids.cend()),
                 (QSet<QString> {schedulerUuidOf(a), schedulerUuidOf(b)}));
        // The unknown id is left out, not answered with an empty value. Three ids give two titles,
        // and B, asked for third, comes second, so positions in the answer cannot be matched to
        // positions in the request.
        QCOMPARE(titles, (QVariantList {QStringLiteral("A"), QStringLiteral("B")}));
        QCOMPARE(copies.size(), 1);
        // A different object with the same uuid. The hook's change of its title must not reach the
        // document in the store, which still reads "A".
        QVERIFY(copies.first() != a);
        QCOMPARE(schedulerUuidOf(copies.first()), schedulerUuidOf(a));
        QCOMPARE(a->fieldValue<QString>(DocumentEnums::TitleField), QStringLiteral("A"));
    }

    void filterListNamesEveryNode()
    {
        SchedulerFixture fixture;
        auto *folder = new Folder(QStringLiteral("Papers"), nullptr, fixture.group, nullptr, false);
        auto *child = new Folder(QStringLiteral("Old"), folder, fixture.group, nullptr, false);
        fixture.group->addFolders({folder, child});
        RecordingService *service = fixture.addService(true);
        QList<FilterId> filterIds;
        QStringList names;
        service->m_hook
                = [&](RecordingService *self) { emit self->fetchFilterList(&filterIds, &names); };
        // An empty list of documents still calls the service, which is all that is needed to run
        // the hook.
        emit fixture.store->documentsChanged({});
        fixture.scheduler.waitForIdle();

        // Every node of the store's tree is named, a sub-folder by its path.
        QCOMPARE(names.size(), filterIds.size());
        QVERIFY(filterIds.contains(FilterId(FilterId::Group, 0)));
        const int papers = names.indexOf(QStringLiteral("Papers"));
        // A missing name would give -1, while the group's index is at least 0 after the check
        // above. The comparison thus covers both presence and order.
        QVERIFY(papers > filterIds.indexOf(FilterId(FilterId::Group, 0)));
        QCOMPARE(filterIds.at(papers),
                 FilterId(FilterId::Folder, fixture.store->idFromFolder(folder)));
        // The two lists run in parallel, and a sub-folder follows its parent directly. Its name is
        // the path joined by a hyphen: "Old" inside "Papers" becomes "Papers-Old".
        QCOMPARE(names.at(papers + 1), QStringLiteral("Papers-Old"));
        QCOMPARE(filterIds.at(papers + 1),
                 FilterId(FilterId::Folder, fixture.store->idFromFolder(child)));
    }

    void fieldUpdatesAreWrittenInOneBatch()
    {
        SchedulerFixture fixture;
        const Document::Pointer document = Document::create();
        fixture.group->addDocument(document);
        BatchCheckingObserver observer(fixture.store);
        document->addObserver(&observer);
        RecordingService *service = fixture.addService(true);
        // Writing the note changes the document, which comes back to the service as a new change.
        // A hook that stayed would request the update again.
        service->m_hookOnce = true;
        service->m_hook = [&](RecordingService *self) {
            // Two requests for the same field of the same document; the later value must be the
            // one that remains.
            emit self->updateDocument(schedulerUuidOf(document), DocumentEnums::NoteField,
                                      QStringLiteral("first"));
            emit self->updateDocument(schedulerUuidOf(document), DocumentEnums::NoteField,
                                      QStringLiteral("last"));
        };
        emit fixture.store->documentsChanged({document});
        fixture.scheduler.waitForIdle();
        // The loop ends once the service is idle; the batch may still wait
        // on its timer.
        QTRY_COMPARE(document->fieldValue<QString>(DocumentEnums::NoteField),
                     QStringLiteral("last"));
        QVERIFY(observer.m_insideBatch);
        QVERIFY(!fixture.store->isInTransaction());
        QVERIFY(!fixture.store->isInModificationBatch());
        // The observer lives on the stack, so the document must let go of it before the test
        // returns.
        document->removeObserver(&observer);
    }

    void cancelAllStopsTheThreadUntilStart()
    {
        SchedulerFixture fixture;
        RecordingService *service = fixture.addService(true);
        fixture.scheduler.cancelAll();
        // The flag is raised during cancelAll alone and is down again when it returns. Otherwise a
        // service would take itself for canceled after the next start.
        QVERIFY(!service->isCanceled());
        emit fixture.store->documentsChanged({Document::create()});
        // Gives a worker that is wrongly still running the time to deliver the change, which is
        // kept and arrives after start.
        QTest::qWait(50);
        QVERIFY(service->m_changed.isEmpty());
        fixture.scheduler.start();
        fixture.scheduler.waitForIdle();
        QCOMPARE(service->m_changed.size(), 1);
    }

    // A service that says it is idle and still asks for data: the shutdown
    // waits for its thread while the request waits for the shutting-down
    // thread. The request must be answered and the shutdown must end.
    void shutdownWhileARequestIsQueued_data()
    {
        QTest::addColumn<bool>("destroy");
        QTest::newRow("cancelAll") << false;
        QTest::newRow("destructor") << true;
    }

    void shutdownWhileARequestIsQueued()
    {
        QFETCH(bool, destroy);
        TestLibraryStore library;
        CountingStore &store = *library.openAs<CountingStore>();
        Group &group = *store.groupFromId(0);
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        auto *scheduler = new ServiceScheduler;
        scheduler->setDataStore(&store);
        auto *service = new RecordingService;
        scheduler->addService(service);

        std::atomic<bool> requesting {false};
        std::atomic<bool> answered {false};
        QStringList ids;
        // Becomes null when the service is deleted, which shows that the scheduler's destructor
        // takes its services with it.
        QPointer<RecordingService> guard(service);
        // A regression deadlocks the two threads: fail in seconds.
        const Watchdog watchdog("shutdown with a queued request");
        HandOverOrder::post(service, [&] {
            // This call is not a change from the store, so nothing is pending and the service,
            // idle since its creation, still says so while it is blocked in its request.
            QMetaObject::invokeMethod(
                    service,
                    [&, service] {
                        requesting = true;
                        emit service->fetchDocumentIds(&ids);
                        answered = true;
                    },
                    Qt::QueuedConnection);
        });
        // This thread serves no events until the request has been posted.
        while (!requesting)
            QThread::msleep(1);
        // Only this thread can answer it.
        QVERIFY(!answered);

        if (destroy) {
            delete scheduler;
            QVERIFY(guard.isNull());
        } else {
            scheduler->cancelAll();
        }
        // Both ways of shutting down must serve the request before they return, and with the real
        // answer, as the ids checked next show.
        QVERIFY(answered);
        QCOMPARE(ids, QStringList {schedulerUuidOf(document)});
        if (!destroy)
            delete scheduler;
    }

    // Requests that come within 100 ms are written together once the
    // requests have been quiet for 200 ms, at the timer's next tick.
    void aBurstOfFieldUpdatesIsWrittenOnce()
    {
        // Declared before the scheduler: the service's hook uses them.
        QElapsedTimer clock;
        std::atomic<qint64> lastRequestMs {-1};
        QStringList uuids;
        TestLibraryStore library;
        CountingStore &store = *library.openAs<CountingStore>();
        Group &group = *store.groupFromId(0);
        ServiceScheduler scheduler;
        scheduler.setDataStore(&store);
        QList<Document::Pointer> documents;
        for (int i = 0; i < 10; ++i)
            documents.append(Document::create());
        group.addDocuments(documents);
        for (const Document::Pointer &document : qAsConst(documents))
            uuids.append(schedulerUuidOf(document));
        auto *service = new RecordingService;
        scheduler.addService(service);
        service->setEnabled(true);
        service->setIdle(true);

        clock.start();
        store.m_clock = &clock;
        service->m_hookOnce = true;
        service->m_hook = [&](RecordingService *self) {
            // Ten requests about 8 ms apart put the last one near 72 ms, which keeps the burst
            // inside the 100 ms. The time is taken just before the last emit, since the quiet
            // period is counted from there.
            for (int i = 0; i < uuids.size(); ++i) {
                if (i == uuids.size() - 1)
                    lastRequestMs = clock.elapsed();
                emit self->updateDocument(uuids.at(i), DocumentEnums::NoteField,
                                          QStringLiteral("note %1").arg(i));
                QThread::msleep(8);
            }
        };
        // Adding the documents may have opened transactions already, so the test compares with the
        // counts from here on.
        const int transactionsBefore = store.m_transactions;
        const int batchesBefore = store.m_batches;
        emit store.documentsChanged({documents.first()});
        QTRY_VERIFY_WITH_TIMEOUT(store.m_transactions > transactionsBefore, 3000);
        // Long enough for a second write to show, had the burst been split.
        QTest::qWait(500);

        QCOMPARE(store.m_transactions - transactionsBefore, 1);
        QCOMPARE(store.m_batches - batchesBefore, 1);
        QVERIFY(!store.isInTransaction());
        QVERIFY(!store.isInModificationBatch());
        for (int i = 0; i < documents.size(); ++i)
            QCOMPARE(documents.at(i)->fieldValue<QString>(DocumentEnums::NoteField),
                     QStringLiteral("note %1").arg(i));
        // The quiet time of 200 ms is the lower bound. Waiting for the next tick adds to it, up to
        // the limit of 400 ms.
        const qint64 delay = store.m_lastCommitMs - lastRequestMs;
        QVERIFY2(delay > 200, qPrintable(QString::number(delay)));
        // 400 ms at most by the timer; the rest allows for a busy machine.
        QVERIFY2(delay <= 400 + TestTime::scaled(300), qPrintable(QString::number(delay)));
        scheduler.cancelAll();
    }

    // Requests that never pause long enough are written at the latest
    // 5000 ms after the first.
    void steadyFieldUpdatesAreWrittenAfterFiveSeconds()
    {
        // On a busy machine the thread sending the requests can be held back
        // for the 400 ms the scheduler waits for a pause, and it then rightly
        // writes: such a run says nothing of the five seconds and is tried
        // again.
        for (int attempt = 0; attempt < 3; ++attempt) {
            bool steady = false;
            steadyFieldUpdatesRun(&steady);
            // A failed check inside the helper returns from the helper alone, so the test has to
            // ask whether it failed. Without this a failure would be followed by another attempt.
            if (QTest::currentTestFailed() || steady)
                return;
        }
        QSKIP("the machine held the requests back on every try");
    }

    void pendingCountFollowsEachAcknowledgement()
    {
        // The gates are declared before the fixture and so outlive the worker that waits on them.
        ThreadGate firstGate;
        ThreadGate secondGate;
        SchedulerFixture fixture;
        RecordingService *first = fixture.addService(true);
        RecordingService *second = fixture.addService(true);
        first->m_hook = [&](RecordingService *) { firstGate.wait(); };
        second->m_hook = [&](RecordingService *) { secondGate.wait(); };

        emit fixture.store->documentsChanged({Document::create()});
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 2);
        QTest::qWait(50);
        // Serving events for 50 ms must not change the count while the first service is held in
        // its gate.
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 2);
        firstGate.open();
        // One acknowledgement takes away one, not the whole change: the second service still owes
        // its own.
        QTRY_COMPARE(fixture.scheduler.pendingChangeCount(), 1);
        QTest::qWait(50);
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 1);
        secondGate.open();
        QTRY_COMPARE(fixture.scheduler.pendingChangeCount(), 0);
        QCOMPARE(fixture.scheduler.activeServiceCount(), 0);
    }

    // cancelAll waits for a service still at work, which sees itself
    // canceled, and for what is queued behind it.
    void cancelAllWaitsForTheServices()
    {
        ThreadGate started;
        std::atomic<bool> sawCanceled {false};
        SchedulerFixture fixture;
        RecordingService *busy = fixture.addService(true);
        RecordingService *next = fixture.addService(true);
        // The hook stays in place and so runs for the change and again for the removal. The limit
        // of 5000 ms ends the loop should the cancel flag never be raised.
        busy->m_hook = [&](RecordingService *self) {
            started.open();
            QElapsedTimer waited;
            waited.start();
            while (!self->isCanceled() && waited.elapsed() < 5000)
                QThread::msleep(5);
            sawCanceled = self->isCanceled();
            // Goes on working after the flag was seen. A cancelAll that merely raised the flag and
            // returned would be caught by the checks on m_removed.
            QThread::msleep(100);
        };
        const Document::Pointer document = Document::create();
        emit fixture.store->documentsChanged({document});
        emit fixture.store->documentsRemoved({document});
        // Makes sure the service is inside its hook before cancelAll is called; otherwise the flag
        // might be raised before there was any work to interrupt.
        QVERIFY(started.wait());

        fixture.scheduler.cancelAll();
        QVERIFY(sawCanceled);
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 0);
        QCOMPARE(fixture.scheduler.activeServiceCount(), 0);
        // Canceling does not drop what was queued. The removal, sent before cancelAll, still
        // reaches both services.
        QCOMPARE(busy->m_removed, QStringList {schedulerUuidOf(document)});
        QCOMPARE(next->m_removed, QStringList {schedulerUuidOf(document)});
        QVERIFY(!busy->isCanceled());
    }

    // Nothing pending and every service idle: the thread stops at once and
    // field updates still waiting on the timer are written when it fires.
    void cancelAllLeavesWaitingUpdatesToTheTimer()
    {
        QElapsedTimer clock;
        clock.start();
        std::atomic<qint64> requestMs {-1};
        SchedulerFixture fixture;
        const Document::Pointer document = Document::create();
        fixture.group->addDocument(document);
        RecordingService *service = fixture.addService(true);
        service->m_hookOnce = true;
        service->m_hook = [&](RecordingService *self) {
            requestMs = clock.elapsed();
            emit self->updateDocument(schedulerUuidOf(document), DocumentEnums::NoteField,
                                      QStringLiteral("late"));
        };
        emit fixture.store->documentsChanged({document});
        // The update request itself is not counted as pending, so both numbers reach 0 while the
        // note is still unwritten.
        QTRY_COMPARE(fixture.scheduler.pendingChangeCount(), 0);
        QTRY_COMPARE(fixture.scheduler.activeServiceCount(), 0);
        fixture.scheduler.cancelAll();
        // Unless the machine was so slow that the timer has fired already.
        if (clock.elapsed() - requestMs < 200)
            QVERIFY(!document->fieldHasValue(DocumentEnums::NoteField));
        // The worker has stopped by now, so the write cannot depend on it. It comes from the timer
        // on the scheduler's side, which needs this thread's event loop.
        QTRY_COMPARE(document->fieldValue<QString>(DocumentEnums::NoteField),
                     QStringLiteral("late"));
    }

    // Changes that reach a stopped scheduler are still drained when it is
    // cancelled again or destroyed, instead of being waited for for ever.
    void changesQueuedWhileStoppedAreDrainedOnShutdown_data()
    {
        shutdownWhileARequestIsQueued_data();
    }

    void changesQueuedWhileStoppedAreDrainedOnShutdown()
    {
        QFETCH(bool, destroy);
        TestLibraryStore library;
        CountingStore &store = *library.openAs<CountingStore>();
        auto *scheduler = new ServiceScheduler;
        scheduler->setDataStore(&store);
        auto *service = new RecordingService;
        scheduler->addService(service);
        service->setEnabled(true);
        service->setIdle(true);
        std::atomic<int> handled {0};
        service->m_hook = [&](RecordingService *) { ++handled; };
        // Stops the worker first, so the change emitted next is counted but finds no running
        // thread to take it.
        scheduler->cancelAll();
        emit store.documentsChanged({Document::create()});
        QCOMPARE(scheduler->pendingChangeCount(), 1);

        if (destroy) {
            delete scheduler;
            // The destructor must have delivered the change by the time it returns. The count can
            // still be read because it belongs to the test and not to the deleted service.
            QCOMPARE(handled.load(), 1);
            return;
        }
        // Canceling a stopped scheduler still works off its queue: handled goes from 0 to 1
        // without a call to start.
        scheduler->cancelAll();
        QCOMPARE(handled.load(), 1);
        QCOMPARE(scheduler->pendingChangeCount(), 0);
        // Stopped again: the next change waits for start.
        emit store.documentsChanged({Document::create()});
        QTest::qWait(50);
        QCOMPARE(handled.load(), 1);
        scheduler->start();
        scheduler->waitForIdle();
        QCOMPARE(handled.load(), 2);
        delete scheduler;
    }

    void removedServiceIsNoLongerServed()
    {
        SchedulerFixture fixture;
        RecordingService *service = fixture.addService(true);
        fixture.scheduler.removeService(service);
        QVERIFY(fixture.scheduler.services().isEmpty());
        emit fixture.store->documentsChanged({Document::create()});
        QCOMPARE(fixture.scheduler.pendingChangeCount(), 0);
        fixture.scheduler.cancelAll();
        // Removal hands the service back to the caller, who deletes it. It is done after cancelAll
        // has ended the worker thread, so nothing can be running in the service at that moment.
        delete service;
    }

private:
    // One steady run; `steady` tells whether the requests kept coming.
    void steadyFieldUpdatesRun(bool *steady)
    {
        // These variables are used by the hook on the worker thread. Declared before the
        // scheduler, they are still there when its destructor waits for that thread.
        QElapsedTimer clock;
        std::atomic<qint64> firstRequestMs {-1};
        std::atomic<qint64> longestPauseMs {0};
        std::atomic<bool> stop {false};
        TestLibraryStore library;
        CountingStore &store = *library.openAs<CountingStore>();
        Group &group = *store.groupFromId(0);
        ServiceScheduler scheduler;
        scheduler.setDataStore(&store);
        const Document::Pointer document = Document::create();
        group.addDocument(document);
        const QString uuid = schedulerUuidOf(document);
        auto *service = new RecordingService;
        scheduler.addService(service);
        service->setEnabled(true);
        service->setIdle(true);

        clock.start();
        store.m_clock = &clock;
        service->m_hookOnce = true;
        service->m_hook = [&](RecordingService *self) {
            firstRequestMs = clock.elapsed();
            qint64 last = firstRequestMs;
            // At most 80 requests with pauses of 100 ms last about 8 seconds, longer than both the
            // 5000 ms deadline and the 7000 ms the test waits. The stream thus does not dry up
            // before the write is due.
            for (int i = 0; !stop && !self->isCanceled() && i < 80; ++i) {
                const qint64 now = clock.elapsed();
                // Keeps the longest gap between two requests, which later decides whether the run
                // says anything about the deadline.
                longestPauseMs = qMax(longestPauseMs.load(), now - last);
                last = now;
                emit self->updateDocument(uuid, DocumentEnums::NoteField,
                                          QStringLiteral("note %1").arg(i));
                QThread::msleep(100);
            }
        };
        const int transactionsBefore = store.m_transactions;
        emit store.documentsChanged({document});
        QTRY_VERIFY_WITH_TIMEOUT(store.m_transactions > transactionsBefore, 7000);
        stop = true;
        const qint64 delay = store.m_lastCommitMs - firstRequestMs;
        // A single transaction means that nothing was written earlier, while the requests kept
        // coming.
        QCOMPARE(store.m_transactions - transactionsBefore, 1);
        // Held back long enough for a pause: possibly written for it.
        if (longestPauseMs >= 300) {
            // Returning here leaves steady as the caller set it, false, which makes the caller try
            // again.
            qInfo("the requests paused for %lld ms", qlonglong(longestPauseMs.load()));
            scheduler.cancelAll();
            return;
        }
        *steady = true;
        // Qt's coarse timers may fire up to 5 % early.
        QVERIFY2(delay >= 5000 * 95 / 100, qPrintable(QString::number(delay)));
        QVERIFY2(delay <= 5000 + TestTime::scaled(400), qPrintable(QString::number(delay)));
        // Which note was the latest at the deadline depends on the machine's speed, so only the
        // beginning of the text is compared.
        QVERIFY(document->fieldValue<QString>(DocumentEnums::NoteField)
                        .startsWith(QStringLiteral("note ")));
        scheduler.cancelAll();
    }
};

// The .moc include that follows brings in the meta-object code for RecordingService and
// ServiceSchedulerTest, which is needed because both use Q_OBJECT in a source file.
CORVANTA_TEST_CLASS(ServiceSchedulerTest)
#include "tst_ServiceScheduler.moc"
