/*
 * Drives RemoteDataStore against real SQLite files in temporary folders, with the server side
 * replaced by scripted sync steps or a local HTTP test server. A test opens a store through
 * SyncedLibrary, changes documents, folders, rows or settings, and then compares what the store
 * answers with what a second database connection reads from the file. Many tests close the library
 * and open it again, since the sync state has to be rebuilt from its rows. Between close and open
 * the file can be damaged or prepared by plain SQL. The global settings and the database service
 * belong to the whole process, so state left there by one test is seen by the next.
 */
#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/sync/ScriptedSync.h"
#include "remote/PagedListing.h"

#include "data/AnnotationService.h"
#include "data/DataCleaner.h"
#include "data/DatabaseLoaderImpl.h"
#include "data/DocumentMapper.h"
#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/LibraryGroup.h"
#include "data/MergeDataMapper.h"
#include "data/RemoteDataStore.h"
#include "remote/RemoteFilesProxy.h"
#include "remote/RemoteFile.h"
#include "data/sync/FilesSyncProcessor.h"
#include "localData/EventLog.h"
#include "localData/PdfNote.h"
#include "data/sync/SyncNotification.h"
#include "data/sync/SyncError.h"
#include "libCorvanta/Uuid.h"
#include "services/database/IDatabaseService.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingStore.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/sqlite/SqliteWriteFaults.h"

#include <QDir>
#include <QScopeGuard>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

// The status column of changeTracking_data stores this enum in a QVariant, and QTest::addColumn
// and QFETCH need its type declared to the meta-type system for that.
Q_DECLARE_METATYPE(RemoteEnums::RemoteStatusType)

namespace {

// Sync steps that each end done after delayMs.
QSharedPointer<ScriptedFactory> stepsTaking(int delayMs)
{
    QSharedPointer<ScriptedFactory> factory(new ScriptedFactory);
    // The factory keeps this function and calls it after stepsTaking has returned, so the delay
    // must be captured by value.
    factory->script = [delayMs](SynchronizeJob::Action, const QString &) {
        StepScript script;
        script.delayMs = delayMs;
        return script;
    };
    return factory;
}

// A sync whose steps after the groups step never end: it runs until
// cancelled.
QSharedPointer<ScriptedFactory> stuckAfterTheGroupsStep()
{
    QSharedPointer<ScriptedFactory> factory(new ScriptedFactory);
    factory->script = [](SynchronizeJob::Action action, const QString &) {
        StepScript script;
        // The groups step keeps the default end, so the sync gets past it. Tests wait until the
        // factory's log holds two entries before they act: by then a step that will not end by
        // itself has been reached.
        if (action != SynchronizeJob::GetGroups)
            script.end = StepScript::Never;
        return script;
    };
    return factory;
}

// A synced library file in a temporary folder, opened through the real
// loader as the program opens the signed-in account's library.
class SyncedLibrary
{
public:
    SyncedLibrary()
    {
        // The account is made once per library and used again by open, connection and path, so
        // that these mean the same file however often the store is closed and opened.
        m_account.setProfileUuid(
                Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    }
    // Closing here is needed because of the member order: m_dir is declared after store and so is
    // destroyed before it. Without this call the temporary folder would be deleted while the store
    // still had its database open.
    ~SyncedLibrary() { close(); }

    // Returns a borrowed pointer. The next open or close deletes the store behind it, so a test
    // that opens again must take the new pointer and look its documents and groups up again.
    RemoteDataStore *open(const QSharedPointer<SyncActionFactory> &factory = {})
    {
        // The old store has to go first. QScopedPointer::reset would otherwise get a fully built
        // second store on the same file before deleting the first, and the service cleared in
        // close must not be cleared after the new store is in place.
        close();
        store.reset(new RemoteDataStore(m_dir.path(), m_account, nullptr, {}, factory));
        return store.data();
    }
    void close()
    {
        store.reset();
        // The database service is one instance for the process. Emptying it after the store is
        // gone keeps this library's database and error handler from staying set for the next
        // library.
        IDatabaseService::instance()->setDatabase({});
        IDatabaseService::instance()->setErrorHandler(nullptr);
    }

    // A connection of its own, after the store's writes are committed.
    SqliteDatabase::Pointer connection() const
    {
        // Despite the const, a call changes the store's state: its automatic transaction is
        // committed, because a second connection cannot see uncommitted rows. With the store
        // closed the step is skipped, which lets tests edit the file between two opens.
        if (store)
            store->commitAutoTransaction();
        return LocalDatabaseHandler::loadDatabase(m_dir.path(), m_account,
                                                  m_account.newDatabaseKey(),
                                                  DatabaseLoaderImpl::schemaPaths(), nullptr);
    }
    QVariant one(const QString &sql) const
    {
        // Each call loads the database anew, so the value comes from the file and not from
        // anything the store holds in memory.
        return SqliteUtils::queryResultOneData(connection(), sql);
    }
    bool exec(const QString &sql) const { return SqliteUtils::exec(connection(), sql); }
    QString path() const
    {
        // SqliteWriteFaults picks out the library's transactions by this path, so it must be the
        // file name that the loader makes from the same key.
        return QDir(m_dir.path()).filePath(m_account.newDatabaseKey() + QStringLiteral(".sqlite"));
    }

    Document::Pointer add(const QString &title, int groupId = 0)
    {
        const Document::Pointer document = Document::create();
        // The title is set before the document joins the group, so it is part of the new document
        // and not an edit of a stored one.
        document->setFieldValue(DocumentEnums::TitleField, title);
        store->groupFromId(groupId)->addDocuments({document});
        return document;
    }
    Document::Pointer addSynced(const QString &title, const QString &uuid)
    {
        const Document::Pointer document = add(title);
        // Linking a server uuid turns the fresh document into a synced one with status
        // ObjectUnchanged. As the title was set before the link, no base value is recorded for it,
        // and the first edit a test makes is the first that counts.
        store->linkLocalServerDocumentIds(store->idFromDocument(document), uuid, false);
        return document;
    }
    Document::Pointer byTitle(const QString &title) const
    {
        const QVariant id = one(
                QStringLiteral("SELECT id FROM Documents WHERE %1 = '%2'")
                        .arg(DocumentMapper::fieldColumnName(DocumentEnums::TitleField), title));
        // A query without a result turns into id 0 here. The snapshot relies on getting a null
        // document back for a title that is no longer in the library.
        return store->documentFromId(id.toInt());
    }
    // The values of one column, in order, joined with ",".
    QString list(const QString &sql) const
    {
        // The inner query must name its column value, and its ORDER BY sets the order of the
        // joined text: the two fixed groups give "-1,0". Over no rows group_concat yields NULL,
        // which becomes an empty string.
        return one(QStringLiteral("SELECT group_concat(value) FROM (%1)").arg(sql)).toString();
    }
    Folder *folder(const QString &name) const
    {
        for (Folder *folder : store->allFolders()) {
            if (folder->name() == name)
                return folder;
        }
        // Null tells that no folder has this name, as happens for a deleted folder; the snapshot
        // handles that case itself.
        return nullptr;
    }

    QScopedPointer<RemoteDataStore> store;

private:
    QTemporaryDir m_dir;
    Account m_account;
};

} // namespace

// Qt Test runs the private slots as tests and takes a slot with _data added to a test's name as
// the source of its rows. A helper therefore has to stand under plain private, as snapshot does,
// or it would be run as a test too.
class RemoteDataStoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, ahead of the first Document::create in this class.
    void initTestCase() { Document::initClass(); }
    // A repair that failed in an earlier test of this process would keep
    // the next one from running.
    void init() { Settings::global()->remove(Settings::General_RepairDatabaseFailed); }

    // The sync steps are scripted; the store drives them through its own
    // sync manager.
    void repairMarkAroundASync_data()
    {
        QTest::addColumn<bool>("fails");
        QTest::newRow("succeeds") << false;
        QTest::newRow("fails") << true;
    }

    void repairMarkAroundASync()
    {
        QFETCH(bool, fails);
        SyncedLibrary library;
        QSharedPointer<ScriptedFactory> factory(new ScriptedFactory);
        factory->script = [fails](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            // The delay leaves time to look at the repair mark while the sync is still under way.
            script.delayMs = 50;
            // In the failing row the very first part of the sync, fetching the groups, ends with
            // status 500, so the sync ends without having done its work and the mark must stay.
            if (fails && action == SynchronizeJob::GetGroups) {
                script.end = StepScript::Fail;
                script.status = 500;
            }
            return script;
        };
        RemoteDataStore *store = library.open(factory);
        QVERIFY(store->syncManager());
        // The spy is connected before syncAll so that it cannot miss the end of the sync.
        QSignalSpy finished(store, &RemoteDataStore::syncFinished);
        store->syncAll();
        QVERIFY(store->isSyncing());
        // The mark is read over a second connection, which proves it is already committed while
        // the sync runs. If the program died now, the next open would find the 1 and repair the
        // library.
        QCOMPARE(DataCleaner::getSchemaVersion(library.connection(), DataCleaner::NEEDS_REPAIR_KEY),
                 1);
        QVERIFY(finished.wait(TestTime::scaled(15000)));
        // Only a sync that succeeded takes the mark away: the row "succeeds" reads 0, the row
        // "fails" still 1.
        QCOMPARE(DataCleaner::getSchemaVersion(library.connection(), DataCleaner::NEEDS_REPAIR_KEY),
                 fails ? 1 : 0);
        QVERIFY(factory->log.contains(QStringLiteral("0")));
    }

    // The window hears of every sync error; only those of a running sync
    // (and warnings that let it go on) reach the notification bar.
    void errorHandlerReportsToTheWindow()
    {
        SyncedLibrary library;
        // Steps of 300 ms keep the sync running while the test reports an error in the middle of
        // it.
        const QSharedPointer<ScriptedFactory> factory = stepsTaking(300);
        RemoteDataStore *store = library.open(factory);
        QVERIFY(store->syncManager());
        QSignalSpy errors(store, &RemoteDataStore::error);
        QSignalSpy firstErrors(store, &RemoteDataStore::firstError);

        // No sync runs yet, so the window's signal rises to 1 and the notification signal stays at
        // 0.
        store->processError(SyncError(QStringLiteral("idle failure")));
        QCOMPARE(errors.count(), 1);
        QCOMPARE(firstErrors.count(), 0);

        QSignalSpy finished(store, &RemoteDataStore::syncFinished);
        store->syncAll();
        QVERIFY(store->isSyncing());
        // The same call during a sync raises both signals. The notification carries the error's
        // text, which is checked through the shared pointer passed as the first argument of
        // firstError.
        store->processError(SyncError(QStringLiteral("failure during a sync")));
        QCOMPARE(errors.count(), 2);
        QCOMPARE(firstErrors.count(), 1);
        QVERIFY(firstErrors.at(0).at(0).value<QSharedPointer<SyncNotification>>()->text().contains(
                QStringLiteral("failure during a sync")));
        QVERIFY(finished.wait(TestTime::scaled(15000)));

        EventLog *log = store->eventLog();
        QVERIFY(log);
        // The log keeps events from the program's start on, as in a session.
        log->recordEvent(Event(Event::StartApplication));
        const int before = log->count();
        // The sync has ended by now, yet firstError goes from 1 to 2 while error stays at 2. A
        // non-fatal report thus takes another path than processError: it reaches the notification
        // bar without a running sync and does not emit the window's error signal.
        store->reportNonFatalError(
                SyncError(SynchronizeJob::DownloadFiles, QStringLiteral("disk full")));
        QCOMPARE(errors.count(), 2);
        QCOMPARE(firstErrors.count(), 2);
        QCOMPARE(log->count(), before + 1);
        // Events are fetched by index, so the newest one, written by the report just made, is at
        // count - 1.
        const Event event = log->fetchEvent(log->count() - 1);
        QCOMPARE(event.type(), Event::SyncError);
        QVERIFY(event.get(Event::ErrorMessage).toString().contains(QStringLiteral("disk full")));
        QCOMPARE(event.get(Event::SyncAction).toString(),
                 SynchronizeJob::actionName(SynchronizeJob::DownloadFiles));
    }

    void hourlySyncFollowsTheEndOfASync()
    {
        // The setting has to be on before resumeAutoHourlySync is called; with it off, that call
        // leaves the timer stopped.
        Settings::global()->setValue(Settings::Feature_SyncEveryHour, true,
                                     Settings::RunOnlyStorage);
        SyncedLibrary library;
        const QSharedPointer<ScriptedFactory> factory = stepsTaking(20);
        RemoteDataStore *store = library.open(factory);
        QVERIFY(store->syncManager());
        store->resumeAutoHourlySync(false);
        QVERIFY(store->autoSyncTimer()->isActive());
        QSignalSpy finished(store, &RemoteDataStore::syncFinished);
        store->syncAll();
        // Starting a sync stops the timer, so the hourly sync cannot come due during a sync that
        // is already running.
        QVERIFY(!store->autoSyncTimer()->isActive());
        QVERIFY(finished.wait(TestTime::scaled(15000)));
        QVERIFY(store->autoSyncTimer()->isActive());
        // 60 minutes of 60 seconds are 3600000 ms. The full value shows that the hour starts
        // afresh when the sync ends; a timer merely resumed would carry on with what was left of
        // the old hour.
        QCOMPARE(store->autoSyncTimer()->interval(), 3600000);
        Settings::global()->remove(Settings::Feature_SyncEveryHour);
    }

    void cancellingASync()
    {
        SyncedLibrary library;
        const QSharedPointer<ScriptedFactory> factory = stuckAfterTheGroupsStep();
        RemoteDataStore *store = library.open(factory);
        QVERIFY(store->syncManager());
        QSignalSpy finished(store, &RemoteDataStore::syncFinished);
        // Idle: nothing happens.
        store->cancelSync();
        // Gives signals and timers that a cancel at idle might have set off the chance to run
        // before their absence is checked.
        QTest::qWait(50);
        QCOMPARE(finished.count(), 0);
        QVERIFY(!store->isSyncing());

        store->syncAll();
        // Two log entries mean that the groups step is over and a step without an end has begun,
        // so from here only the cancel can finish the sync.
        QVERIFY(TestTime::waitFor([&] { return factory->log.size() >= 2; }, 15000));
        QVERIFY(store->isSyncing());
        store->cancelSync();
        // The sync may end inside cancelSync or later from the event loop. QSignalSpy::wait only
        // notices a signal that arrives while it waits, so the count must be looked at first.
        QVERIFY(finished.count() == 1 || finished.wait(TestTime::scaled(15000)));
        QVERIFY(!store->isSyncing());
        // Stopped on request between two whole steps: nothing to repair.
        QCOMPARE(DataCleaner::getSchemaVersion(library.connection(), DataCleaner::NEEDS_REPAIR_KEY),
                 0);
    }

    void closingDuringASyncAbortsItFirst()
    {
        SyncedLibrary library;
        const QSharedPointer<ScriptedFactory> factory = stuckAfterTheGroupsStep();
        RemoteDataStore *store = library.open(factory);
        QVERIFY(store->syncManager());
        store->syncAll();
        QVERIFY(TestTime::waitFor([&] { return factory->log.size() >= 2; }, 15000));
        QVERIFY(store->isSyncing());
        // Connected after the sync has started and before the close, so the one signal counted
        // below can only come from the closing.
        QSignalSpy finished(store, &RemoteDataStore::syncFinished);
        // The capture has to exist before the close, whose log message is checked afterwards.
        LogCapture log;
        library.close();
        // Checked with no wait in between: the store must end its sync and emit the signal while
        // it is being closed, before it is deleted. The spy keeps its count after the sender is
        // gone.
        QCOMPARE(finished.count(), 1);
        QVERIFY2(log.text().contains(QStringLiteral("data store closed")), qPrintable(log.text()));
    }

    // Cancelling a sync stops the file transfers of every group, shared
    // groups included, not only those of the personal library.
    void cancellingStopsEveryGroupsTransfers()
    {
        // Declared before the library and therefore destroyed after it, so the test server is
        // still there while the store closes at the end of the test.
        ApiTestEnvironment api;
        api.server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(204, "");
            // Answers held back for 1500 ms keep both deletions under way until the cancel comes.
            response.delayMs = 1500;
            return response;
        });
        SyncedLibrary library;
        // This first open only creates the file with its tables. The group row is then inserted
        // while the store is closed, because the groups are read when a library is opened.
        library.open();
        library.close();
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Groups (id, remoteUuid, name, groupType, status, access, syncPolicy, "
                "downloadFilesPolicy, uploadFilesPolicy, isOwner, isReadOnly, isPrivate) VALUES "
                "(7, 'g1', 'Lab', 'SharedGroupType', 'ObjectUnchanged', 'PrivateAccess', "
                "'SyncAllFiles', 1, 1, 1, 0, 1)")));
        const QSharedPointer<ScriptedFactory> factory = stuckAfterTheGroupsStep();
        RemoteDataStore *store = library.open(factory);
        QVERIFY(store->groupFromRemoteUuid(QStringLiteral("g1")));
        store->syncAll();
        QVERIFY(TestTime::waitFor([&] { return factory->log.size() >= 2; }, 15000));

        // One deletion under way in each group's files proxy.
        QList<QSharedPointer<RemoteFilesProxy>> proxies;
        QList<QSharedPointer<QSignalSpy>> unlinked;
        // The empty uuid stands for the personal library, as groupFromRemoteUuid treats it, and g1
        // is the shared group inserted above.
        for (const QString &group : {QString(), QStringLiteral("g1")}) {
            const QSharedPointer<FilesSyncProcessor> processor
                    = factory->filesSyncProcessorForGroup(group);
            QVERIFY(processor);
            QSharedPointer<RemoteFilesProxy> proxy(new RemoteFilesProxy);
            // Each processor gets a proxy of its own, so a cancel has to go through the processors
            // of both groups to stop both transfers.
            processor->setRemoteFilesProxy(proxy);
            unlinked.append(QSharedPointer<QSignalSpy>(
                    new QSignalSpy(proxy.data(), &RemoteFilesProxy::unlinked)));
            RemoteFile file;
            // Pads the number to 40 characters with the letter a. The first file gets 39 times a
            // and then 0, the second 39 times a and then 1, so the two hashes have equal length
            // and differ.
            file.hash = QStringLiteral("%1").arg(proxies.size(), 40, 10, QLatin1Char('a'));
            file.setRemoteFileUuid(QStringLiteral("file-%1").arg(proxies.size()));
            file.setRemoteDocumentUuid(QStringLiteral("doc-%1").arg(proxies.size()));
            file.setRemoteDocumentGroupUuid(group);
            proxy->unlink(file);
            proxies.append(proxy);
        }
        // Both requests must have reached the server before the cancel. Otherwise a transfer that
        // had not even started would pass for one that was stopped.
        QVERIFY(TestTime::waitFor([&] { return api.server.requests().size() >= 2; }, 15000));

        store->cancelSync();
        // Longer than the 1500 ms the server takes. A deletion that was not stopped would have its
        // answer by now and have emitted unlinked, so two counts of 0 mean that both were stopped.
        QTest::qWait(2500);
        QCOMPARE(unlinked.at(0)->count(), 0);
        QCOMPARE(unlinked.at(1)->count(), 0);
    }

    // The reset dialog waits while the status is 0 and treats 2 as failure.
    void clearingThePersonalLibrary_data()
    {
        // The failing column names the document whose deletion the server refuses; empty means
        // that it refuses none. Refusal and cancellation end in the same status 2 and are told
        // apart by the signals only.
        QTest::addColumn<QString>("failing");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("status");
        QTest::newRow("cleared") << QString() << false << 1;
        QTest::newRow("refused") << QStringLiteral("doc-2") << false << 2;
        QTest::newRow("cancelled") << QString() << true << 2;
    }

    void clearingThePersonalLibrary()
    {
        QFETCH(QString, failing);
        QFETCH(bool, cancel);
        QFETCH(int, status);
        ApiTestEnvironment api;
        // The cancelled row gets 30 documents, with 100 ms for each answer below, so that there is
        // still work left when the cancel arrives after the first deletion.
        const PagedListing documents = PagedListing::documents(cancel ? 30 : 3);
        const PagedListing empty;
        api.server.setHandler([&](const TestHttpServer::Request &request) {
            const QByteArray path = request.path();
            // Only the listing of documents has entries; the other listings come back empty, so
            // the documents are all there is to delete.
            if (request.method == "GET")
                return path == "/documents/" ? documents.page(request) : empty.page(request);
            TestHttpServer::Response response = TestHttpServer::text(204, "");
            // The slashes on both sides make the match exact: /doc-2/ does not match a path that
            // holds /doc-20/.
            if (!failing.isEmpty() && path.contains("/" + failing.toUtf8() + "/"))
                response = ApiTestEnvironment::json(500, QVariantMap());
            response.delayMs = cancel ? 100 : 0;
            return response;
        });

        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer kept = library.add(QStringLiteral("Local"));
        QSignalSpy cleared(store, &RemoteDataStore::clearedPersonalGroup);
        QSignalSpy failed(store, &RemoteDataStore::clearedPersonalError);
        QSignalSpy canceled(store, &RemoteDataStore::clearPersonalCanceled);
        QSignalSpy statuses(store, &RemoteDataStore::clearedPersonalStatus);
        store->clearPersonal();
        QCOMPARE(store->clearingPersonalStatus(), 0);
        if (cancel) {
            QVERIFY(TestTime::waitFor(
                    [&] {
                        // Waiting for the first DELETE puts the cancel into the deleting phase and
                        // not into the listing that comes before it.
                        for (const TestHttpServer::Request &request : api.server.requests()) {
                            if (request.method == "DELETE")
                                return true;
                        }
                        return false;
                    },
                    15000));
            store->cancelClearPersonal();
        }
        QVERIFY(TestTime::waitFor([&] { return store->clearingPersonalStatus() != 0; }, 15000));
        QCOMPARE(store->clearingPersonalStatus(), status);
        // The three signals exclude each other. Status 1 comes with clearedPersonalGroup alone;
        // the refused row emits clearedPersonalError without a cancel; the cancelled row emits
        // clearPersonalCanceled once and no error, although its status is 2 as well.
        QCOMPARE(cleared.count(), status == 1 ? 1 : 0);
        QCOMPARE(canceled.count(), cancel ? 1 : 0);
        QCOMPARE(failed.isEmpty(), failing.isEmpty());
        QVERIFY(!statuses.isEmpty());
        // The local library is not touched.
        QCOMPARE(store->documentFromId(store->idFromDocument(kept)), kept);
    }

    void hourlyTimer()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const QTimer *timer = store->autoSyncTimer();
        QVERIFY(!timer->isActive());
        // Single shot, so after firing once the timer stays stopped until it is started again.
        QVERIFY(timer->isSingleShot());
        store->resumeAutoHourlySync(false);
        QVERIFY(!timer->isActive()); // the setting is off

        Settings::global()->setValue(Settings::Feature_SyncEveryHour, true,
                                     Settings::RunOnlyStorage);
        store->resumeAutoHourlySync(false);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 3600000);
        // Lets some of the hour pass, so that the remaining time is measurably less than the full
        // interval when the timer is suspended.
        QTest::qWait(30);
        store->suspendAutoHourlySync();
        QVERIFY(!timer->isActive());
        store->resumeAutoHourlySync(false);
        // With false, the timer goes on with the time that was left: after a 30 ms wait that is
        // about 3599970 ms. The lower bound allows for a slow machine of up to 100 seconds. With
        // true, below, the full hour starts again.
        QVERIFY(timer->interval() < 3600000 && timer->interval() > 3500000);
        store->resumeAutoHourlySync(true);
        QCOMPARE(timer->interval(), 3600000);
        Settings::global()->remove(Settings::Feature_SyncEveryHour);
    }

    void featureFlags_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("colored");
        QTest::addColumn<bool>("overview");
        QTest::addColumn<bool>("members");
        // With nothing listed, colored annotations stay on while both group settings are off.
        QTest::newRow("none") << QStringList() << true << false << false;
        // The test passes these names with the value false. Colored annotations follow that value
        // and go off, whereas the two group settings come on by the mere presence of their names.
        QTest::newRow("all") << QStringList {"corvanta.dorazer.colored_annotations",
                                             "corvanta.dorazer.groups_overview",
                                             "corvanta.dorazer.groups_members"}
                             << false << true << true;
    }

    void featureFlags()
    {
        QFETCH(QStringList, listed);
        QFETCH(bool, colored);
        QFETCH(bool, overview);
        QFETCH(bool, members);
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        Settings *settings = Settings::global();
        // Listed flags carry false here, to tell the value from its presence.
        settings->setValue(Settings::Feature_ColoredAnnotations, true);
        QHash<QString, bool> features;
        for (const QString &name : listed)
            features.insert(name, false);
        store->enableFeatures(features);
        QCOMPARE(settings->value(Settings::Feature_ColoredAnnotations).toBool(), colored);
        QCOMPARE(settings->value(Settings::Feature_GroupsShowOverview).toBool(), overview);
        QCOMPARE(settings->value(Settings::Feature_GroupsShowMembers).toBool(), members);
    }

    // A sync that hands over the flags already in place leaves the settings
    // file as it is: rewriting it flushes the disk on the window's thread.
    void unchangedFeatureFlagsLeaveTheSettingsFileAlone_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("none listed") << QStringList();
        QTest::newRow("all listed") << QStringList {"corvanta.dorazer.colored_annotations",
                                                    "corvanta.dorazer.groups_overview",
                                                    "corvanta.dorazer.groups_members"};
        QTest::newRow("only one group flag") << QStringList {"corvanta.dorazer.groups_members"};
    }

    void unchangedFeatureFlagsLeaveTheSettingsFileAlone()
    {
        QFETCH(QStringList, listed);
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        Settings *settings = Settings::global();
        // Runs on every way out of the test, including the early return of a failed check.
        // Removing the three settings and syncing the store keeps the flags set here out of later
        // tests.
        const auto restore = qScopeGuard([settings] {
            settings->remove(Settings::Feature_ColoredAnnotations);
            settings->remove(Settings::Feature_GroupsShowOverview);
            settings->remove(Settings::Feature_GroupsShowMembers);
            settings->store()->sync();
        });
        QHash<QString, bool> features;
        for (const QString &name : listed)
            features.insert(name, true);
        // The settings file is replaced, not written in place, whenever
        // pending changes reach it: a new inode tells a write.
        const QString path = GlobalSettingStore::fileName();
        // Gives 0 when the file cannot be found, which is why the first reading is checked against
        // 0: two failed lookups would otherwise compare as an unchanged file.
        const auto inode = [&path] {
            struct stat info = {};
            return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
        };
        // The first call may change settings and is written out at once. The inode is taken only
        // after that, so the three rounds that follow start from a file that already holds these
        // flags.
        store->enableFeatures(features);
        settings->store()->sync();
        const ino_t first = inode();
        QVERIFY(first != 0);
        for (int sync = 0; sync < 3; ++sync) {
            store->enableFeatures(features);
            // Without this the settings might still be waiting in memory, and an unchanged inode
            // would prove nothing.
            settings->store()->sync();
        }
        QCOMPARE(inode(), first);

        // Flags the service changed are still written.
        QHash<QString, bool> changed = features;
        // Flips one flag and leaves the others as they are. For the row with nothing listed
        // groups_members is added and its setting must become true; for the other two rows it is
        // taken out and the setting must become false.
        if (changed.contains("corvanta.dorazer.groups_members"))
            changed.remove("corvanta.dorazer.groups_members");
        else
            changed.insert("corvanta.dorazer.groups_members", true);
        store->enableFeatures(changed);
        settings->store()->sync();
        QVERIFY(inode() != first);
        QCOMPARE(settings->value(Settings::Feature_GroupsShowMembers).toBool(),
                 !listed.contains("corvanta.dorazer.groups_members"));
    }

    void resettingTheSyncTokens()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        // Both tokens are first set to a date of their own, so that the values found after the
        // reset can only come from the reset.
        store->syncTokenMapper()->setSyncTokenFromISODate(0, SyncTokenMapper::DocumentsModified,
                                                          QStringLiteral("2020-01-01T00:00:00Z"));
        store->syncTokenMapper()->setSyncTokenFromISODate(0, SyncTokenMapper::DocumentsDeleted,
                                                          QStringLiteral("2020-01-01T00:00:00Z"));
        store->resetLastSyncTokens();
        QVERIFY(SyncTokenMapper::isDefaultToken(
                store->syncTokenMapper()->lastSyncToken(0, SyncTokenMapper::DocumentsModified)));
        // The two kinds are reset differently: the token for modified documents becomes the
        // default one, the token for deleted documents a fixed date.
        QCOMPARE(
                store->syncTokenMapper()->lastSyncToken(0, SyncTokenMapper::DocumentsDeleted).token,
                QStringLiteral("2013-01-01T00:00:00Z"));
    }

private:
    // Everything the next sync sends and every local state, read from a
    // store: it must not change over restarts and repairs.
    static QStringList snapshot(SyncedLibrary &library)
    {
        // Reads through library.store and not through a pointer passed in, so it sees the store
        // that is open at the moment. The titles and folder names are those that
        // localChangesSurviveRestartsAndRepairs creates, and their order fixes the index of each
        // line.
        RemoteDataStore *store = library.store.data();
        QStringList lines;
        for (const char *title : {"Added", "Edited", "Trashed", "Plain", "Removed"}) {
            const Document::Pointer document = library.byTitle(QString::fromLatin1(title));
            if (!document) {
                // A document that is gone gets a line of its own, so the later lines keep their
                // index and the loss itself becomes part of the comparison.
                lines << QStringLiteral("%1 missing").arg(QLatin1String(title));
                continue;
            }
            const int id = store->idFromDocument(document);
            QStringList base;
            // Each base value is written as field=value, such as YearField=0. These are the values
            // from before the local edits, so a restart that lost or replaced one changes the
            // line.
            for (const auto &pair : store->mergeDataMapper()->fetchBaseValues(id))
                base << DocumentEnums::nameFromField(pair.first) + QLatin1Char('=')
                                + pair.second.toString();
            lines << QStringLiteral("%1 %2 %3 group=%4 added=%5 modified=%6 trash=%7 base=%8 "
                                    "folders=%9")
                             .arg(QLatin1String(title),
                                  DocumentMapper::statusName(store->documentStatus(id)),
                                  store->remoteUuidFromDocument(document))
                             .arg(store->idFromGroup(document->group()))
                             .arg(store->addedDocumentIds().contains(id))
                             .arg(store->modifiedDocumentIds().contains(id))
                             .arg(document->fieldValue<bool>(DocumentEnums::DeletionPendingField))
                             .arg(base.join(QLatin1Char(',')))
                             .arg(document->folders().size());
        }
        QStringList removed = store->removedDocumentUuids().values();
        // A QSet has no fixed order, so without sorting two equal states could give different
        // lines.
        removed.sort();
        lines << QStringLiteral("removed documents: ") + removed.join(QLatin1Char(','));
        // A removed document's row has no documentId any more. In SQLite, joining NULL to a text
        // gives NULL, and group_concat leaves NULLs out; IFNULL keeps such rows in the list, as in
        // "d-removed:null".
        lines << QStringLiteral("removal rows: ")
                        + library.list(QStringLiteral("SELECT remoteUuid || ':' || "
                                                      "IFNULL(documentId, 'null') AS value FROM "
                                                      "RemoteDocuments WHERE status = "
                                                      "'ObjectRemoved'"));
        for (const char *name : {"New folder", "Synced folder", "Deleted folder"}) {
            Folder *folder = library.folder(QString::fromLatin1(name));
            const int id = store->idFromFolder(folder);
            lines << QStringLiteral("%1 %2 %3 group=%4")
                             .arg(QLatin1String(name),
                                  folder ? DocumentMapper::statusName(
                                          store->folderSyncMap()->status(id))
                                         : QStringLiteral("missing"),
                                  store->folderSyncMap()->serverUuid(id))
                             .arg(folder ? store->idFromGroup(folder->ascendToGroup()) : -2);
        }
        QStringList removedFolders = store->folderSyncMap()->removedFolders(0);
        removedFolders.sort();
        lines << QStringLiteral("removed folders: ") + removedFolders.join(QLatin1Char(','));
        return lines;
    }

private slots:
    void localChangesSurviveRestartsAndRepairs()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        Group *personal = store->groupFromId(0);
        auto *newFolder
                = new Folder(QStringLiteral("New folder"), nullptr, personal, nullptr, false);
        auto *syncedFolder
                = new Folder(QStringLiteral("Synced folder"), nullptr, personal, nullptr, false);
        auto *deletedFolder
                = new Folder(QStringLiteral("Deleted folder"), nullptr, personal, nullptr, false);
        // The folders must be in the group before the next lines, which ask the store for the
        // folders' ids to enter them in the sync map as already known to the server. The new
        // folder is left out there on purpose: it has to stay unsent.
        personal->addFolders({newFolder, syncedFolder, deletedFolder});
        store->folderSyncMap()->createCommitted(store->idFromFolder(syncedFolder),
                                                QStringLiteral("f-synced"), 5);
        store->folderSyncMap()->createCommitted(store->idFromFolder(deletedFolder),
                                                QStringLiteral("f-deleted"), 5);
        // The first call sets the name the folder already has; the next two rename it and rename
        // it back. The folder ends with its original name and is still expected as ObjectModified,
        // so the mark comes from the renaming and not from a comparison of names.
        syncedFolder->setName(QStringLiteral("Synced folder"));
        syncedFolder->setName(QStringLiteral("Renamed"));
        syncedFolder->setName(QStringLiteral("Synced folder"));
        personal->removeFolder(deletedFolder);

        const Document::Pointer added = library.add(QStringLiteral("Added"));
        newFolder->addDocument(added);
        const Document::Pointer edited
                = library.addSynced(QStringLiteral("Edited"), QStringLiteral("d-edited"));
        // The first edit replaces an unset year, which is recorded as the base value 0. The second
        // must not replace that base with 2001, hence the expected text base=YearField=0.
        edited->setFieldValue(DocumentEnums::YearField, 2001);
        edited->setFieldValue(DocumentEnums::YearField, 2002);
        syncedFolder->addDocument(edited);
        const Document::Pointer trashed
                = library.addSynced(QStringLiteral("Trashed"), QStringLiteral("d-trashed"));
        trashed->setFieldValue(DocumentEnums::DeletionPendingField, true);
        library.addSynced(QStringLiteral("Plain"), QStringLiteral("d-plain"));
        const Document::Pointer removed
                = library.addSynced(QStringLiteral("Removed"), QStringLiteral("d-removed"));
        // Taking a synced document out of its group must leave a note for the server. It is
        // expected below as d-removed among the removed documents.
        personal->removeDocuments({removed});

        const QStringList expected = snapshot(library);
        // These checks make sure that the snapshot really holds the changes. Comparing it with
        // itself over many loads would succeed just as well if it were wrong from the beginning.
        QVERIFY2(expected.at(0).startsWith(QLatin1String("Added ObjectCreated")),
                 qPrintable(expected.join(QLatin1Char('\n'))));
        QVERIFY(expected.at(1).contains(QLatin1String("ObjectModified d-edited")));
        QVERIFY(expected.at(1).contains(QLatin1String("base=YearField=0")));
        QVERIFY(expected.contains(QStringLiteral("removed documents: d-removed")));
        QVERIFY(expected.contains(QStringLiteral("removed folders: f-deleted")));
        QVERIFY(expected.contains(QStringLiteral("Synced folder ObjectModified f-synced group=0")));

        // The loads count; one of them repairs the library.
        bool repaired = false;
        // From the first reopening on, the pointer in store and what was looked up through it are
        // stale; the loop uses library alone. A load normally adds to RunsSinceLastCleanup, and a
        // count that has dropped shows that this load did the repair. That must happen at least
        // once in 101 loads.
        for (int load = 1; load <= 101; ++load) {
            const int runsBefore
                    = library.one(QStringLiteral("SELECT COUNT(*) FROM RunsSinceLastCleanup"))
                              .toInt();
            library.open();
            const int runsAfter
                    = library.one(QStringLiteral("SELECT COUNT(*) FROM RunsSinceLastCleanup"))
                              .toInt();
            repaired = repaired || runsAfter < runsBefore;
            QCOMPARE(snapshot(library), expected);
        }
        QVERIFY(repaired);

        // A sync that did not finish leaves the repair mark.
        DataCleaner::markForRepair(library.connection());
        const int runsBefore
                = library.one(QStringLiteral("SELECT COUNT(*) FROM RunsSinceLastCleanup")).toInt();
        library.open();
        QVERIFY(library.one(QStringLiteral("SELECT COUNT(*) FROM RunsSinceLastCleanup")).toInt()
                < runsBefore);
        QCOMPARE(snapshot(library), expected);
    }

    void newLibraryGetsTheTwoFixedGroups()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        QVERIFY(store->isOpen());
        QCOMPARE(library.list(QStringLiteral("SELECT id AS value FROM Groups ORDER BY id")),
                 QStringLiteral("-1,0"));
        // The ids are fixed: 0 is the personal library and -1 the external one, each with its own
        // class. In memory they are found by uuid too, the personal library by the empty one.
        QVERIFY(qobject_cast<LibraryGroup *>(store->groupFromId(0)));
        QVERIFY(qobject_cast<ExternalLibraryGroup *>(store->groupFromId(-1)));
        QCOMPARE(store->groups().size(), 2);
        QCOMPARE(store->groupFromRemoteUuid(QString()), store->groupFromId(0));
        QCOMPARE(store->groupFromRemoteUuid(RemoteDataStore::ExternalGroupUuid),
                 store->groupFromId(-1));
    }

    // A library that lost group rows gets back exactly what is missing, and
    // keeps its documents: only a library this load created is emptied.
    void missingGroupRows_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("nothing missing") << QString();
        QTest::newRow("no external library row")
                << QStringLiteral("DELETE FROM Groups WHERE id = -1");
        QTest::newRow("no group row") << QStringLiteral("DELETE FROM Groups");
    }

    void missingGroupRows()
    {
        QFETCH(QString, damage);
        SyncedLibrary library;
        library.open();
        library.add(QStringLiteral("Kept"));
        // The name is a marker. It survives as long as the row of group 0 is left alone and is
        // lost when the row has to be created again.
        QVERIFY(library.exec(QStringLiteral("UPDATE Groups SET name = 'Mine' WHERE id = 0")));
        library.close();
        if (!damage.isEmpty())
            QVERIFY(library.exec(damage));

        RemoteDataStore *store = library.open();
        QCOMPARE(library.list(QStringLiteral("SELECT id AS value FROM Groups ORDER BY id")),
                 QStringLiteral("-1,0"));
        // The personal library's row is rewritten only when it was gone.
        QCOMPARE(library.one(QStringLiteral("SELECT name FROM Groups WHERE id = 0")).toString(),
                 damage == QLatin1String("DELETE FROM Groups") ? QString()
                                                               : QStringLiteral("Mine"));
        const Document::Pointer kept = library.byTitle(QStringLiteral("Kept"));
        QVERIFY(kept);
        QCOMPARE(kept->group(), store->groupFromId(0));
        // The document must come back with its sync state too: it was never uploaded, so it still
        // has to be sent.
        QCOMPARE(store->documentStatus(store->idFromDocument(kept)), RemoteEnums::ObjectCreated);
    }

    void unreadableGroupsLeaveTheLibraryClosedAndWhole()
    {
        SyncedLibrary library;
        library.open();
        library.add(QStringLiteral("One"));
        library.add(QStringLiteral("Two"));
        library.close();
        // Renaming the table makes the groups unreadable without losing a row, so the damage can
        // be undone later in the test.
        QVERIFY(library.exec(QStringLiteral("ALTER TABLE Groups RENAME TO GroupsAway")));

        RemoteDataStore *store = library.open();
        QVERIFY(!store->isOpen());
        QCOMPARE(store->openError().code, int(DatabaseLoader::OpenError::OpenFailedError));
        // Even a store that failed to open has its personal group, so code that asks for group 0
        // gets an object.
        QVERIFY(store->groupFromId(0));
        library.close();
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM Documents")).toInt(), 2);
        // The failed open must not put a fresh Groups table in place. It would hide the damage,
        // and the renaming below would fail because the name was taken.
        QVERIFY(!SqliteUtils::containsTable(library.connection(), QStringLiteral("Groups")));

        QVERIFY(library.exec(QStringLiteral("ALTER TABLE GroupsAway RENAME TO Groups")));
        store = library.open();
        QVERIFY(store->isOpen());
        QCOMPARE(store->groupFromId(0)->documents().size(), 2);
    }

    // The sync state read at open from the rows of RemoteDocuments.
    void syncRowsAtOpen_data()
    {
        QTest::addColumn<QString>("uuid");
        QTest::addColumn<int>("groupId");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("inGroup");
        QTest::addColumn<bool>("added");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("removalSent");
        QTest::addColumn<QString>("logged");

        // The columns after the status say whether the document lands in the personal group,
        // whether it is listed as added or as modified, whether its uuid is listed as removed, and
        // which text the log must contain.
        QTest::newRow("created") << QString() << 0 << "ObjectCreated" << true << true << false
                                 << false << QString();
        QTest::newRow("unchanged")
                << "u1" << 0 << "ObjectUnchanged" << true << false << false << false << QString();
        QTest::newRow("modified") << "u1" << 0 << "ObjectModified" << true << false << true << false
                                  << QString();
        // A modification can only be sent for a document the server knows by uuid. Without one the
        // document still opens in its group, but it is not listed as modified and the problem is
        // logged.
        QTest::newRow("modified without uuid")
                << QString() << 0 << "ObjectModified" << true << false << false << false
                << "ASSERT: (!m_localToRemoteUuidMap.value(syncData.localId).isEmpty())";
        QTest::newRow("removed") << "u1" << 0 << "ObjectRemoved" << false << false << false << true
                                 << QString();
        QTest::newRow("removed without uuid")
                << QString() << 0 << "ObjectRemoved" << false << false << false << false
                << "ASSERT: (!syncData.remoteUuid.isEmpty())";
        // There is no group 42. The document itself is still loaded, yet it is in no list and not
        // in the personal group.
        QTest::newRow("unknown group") << "u1" << 42 << "ObjectUnchanged" << false << false << false
                                       << false << "ASSERT: (group)";
    }

    void syncRowsAtOpen()
    {
        QFETCH(QString, uuid);
        QFETCH(int, groupId);
        QFETCH(QString, status);
        QFETCH(bool, inGroup);
        QFETCH(bool, added);
        QFETCH(bool, modified);
        QFETCH(bool, removalSent);
        QFETCH(QString, logged);

        SyncedLibrary library;
        library.open();
        const int id = library.store->idFromDocument(library.add(QStringLiteral("Doc")));
        library.close();
        // The row the store wrote for the new document is replaced by a handmade one, with the
        // store closed, so the next open can learn the state from this row only. A missing uuid is
        // written as NULL.
        QVERIFY(library.exec(QStringLiteral("DELETE FROM RemoteDocuments")));
        QVERIFY(library.exec(QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, "
                                            "groupId, status, inTrash) VALUES (%1, %2, %3, "
                                            "'%4', 0)")
                                     .arg(id)
                                     .arg(uuid.isEmpty() ? QStringLiteral("NULL")
                                                         : QStringLiteral("'%1'").arg(uuid))
                                     .arg(groupId)
                                     .arg(status)));

        // Must start before the open, because the expected messages are logged while the rows are
        // read.
        LogCapture log;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = store->documentFromId(id);
        QVERIFY(document);
        QCOMPARE(document->group() == store->groupFromId(0), inGroup);
        QCOMPARE(store->addedDocumentIds().contains(id), added);
        QCOMPARE(store->modifiedDocumentIds().contains(id), modified);
        QCOMPARE(store->removedDocumentUuids().contains(uuid), removalSent);
        if (!logged.isEmpty())
            QVERIFY2(log.text().contains(logged), qPrintable(log.text()));
        // The uuid is compared only where the row ties the document to the personal group; a
        // removed row and one with an unknown group do not.
        if (status != QLatin1String("ObjectRemoved") && groupId == 0)
            QCOMPARE(store->remoteUuidFromDocument(document), uuid);
    }

    // A document read at open as unchanged, or as modified, and edited
    // then: its state and its row after the edit are those of a document
    // the session itself synced.
    void editAfterOpen_data()
    {
        QTest::addColumn<QString>("statusAtOpen");

        QTest::newRow("unchanged") << "ObjectUnchanged";
        QTest::newRow("modified") << "ObjectModified";
    }

    void editAfterOpen()
    {
        QFETCH(QString, statusAtOpen);

        SyncedLibrary library;
        library.open();
        const int id = library.store->idFromDocument(
                library.addSynced(QStringLiteral("Old"), QStringLiteral("u1")));
        // A second document that was never uploaded and is never edited. Its status must remain
        // ObjectCreated at the open and after the other document's edit, which shows that the edit
        // changes one document's state only.
        const int other = library.store->idFromDocument(library.add(QStringLiteral("Other")));
        library.close();
        QVERIFY(library.exec(QStringLiteral("UPDATE RemoteDocuments SET status = '%1' WHERE "
                                            "documentId = %2")
                                     .arg(statusAtOpen)
                                     .arg(id)));

        RemoteDataStore *store = library.open();
        // Makes sure that the status written by SQL was really read at open, before the edit is
        // tested on top of it.
        QCOMPARE(DocumentMapper::statusName(store->documentStatus(id)), statusAtOpen);
        QCOMPARE(store->documentStatus(other), RemoteEnums::ObjectCreated);
        store->documentFromId(id)->setFieldValue(DocumentEnums::TitleField,
                                                 QStringLiteral("New"));
        QCOMPARE(store->documentStatus(id), RemoteEnums::ObjectModified);
        QVERIFY(store->modifiedDocumentIds().contains(id));
        QVERIFY(!store->addedDocumentIds().contains(id));
        QCOMPARE(library.one(QStringLiteral("SELECT status FROM RemoteDocuments WHERE documentId "
                                            "= %1")
                                     .arg(id))
                         .toString(),
                 QStringLiteral("ObjectModified"));
        QCOMPARE(store->documentStatus(other), RemoteEnums::ObjectCreated);
    }

    // An edit whose commit fails (a full disk, a failing device) is never
    // taken for saved: it is said, stays in the document shown, and is kept
    // to be saved again, with the mark that sends it, once the writes go
    // through, or at the close when the disk had room only then. Each
    // commit of the edits fails in turn, counted by a run where none fails.
    void aFailedEditIsKeptAndSavedAgain_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::newRow("one write of the device failing") << false;
        QTest::newRow("disk full until the close") << true;
    }

    void aFailedEditIsKeptAndSavedAgain()
    {
        QFETCH(bool, persistent);
        QVERIFY(SqliteWriteFaults::install());
        // The write faults are global to the process, so they must be cleared even when a check
        // ends the test early.
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        const QString title = QStringLiteral("Edited title");
        const QString abstract = QStringLiteral("Edited abstract");
        const QStringList tags {QStringLiteral("edited"), QStringLiteral("kept")};
        // One change by itself and then two inside a batch, so the edits reach the file in more
        // than one transaction and a failure can hit either part.
        const auto edit = [&](RemoteDataStore *store, const Document::Pointer &document) {
            document->setFieldValue(DocumentEnums::TitleField, title);
            store->startModificationBatch();
            document->setFieldValue(DocumentEnums::AbstractField, abstract);
            document->setTags(tags);
            store->endModificationBatch();
        };

        int commits = 0;
        {
            SyncedLibrary library;
            RemoteDataStore *store = library.open();
            const Document::Pointer document
                    = library.addSynced(QStringLiteral("Old"), QStringLiteral("u1"));
            // With 0 as the number to fail, no transaction fails and the run just counts them. The
            // count becomes the upper limit of the loop below, which starts at 1.
            SqliteWriteFaults::failTransaction(library.path(), 0,
                                               SqliteWriteFaults::Error::DiskFull, false);
            edit(store, document);
            commits = SqliteWriteFaults::transactionsWritten();
            SqliteWriteFaults::clear();
        }
        // Fewer than two commits would mean that the single edit and the batch were not written
        // separately, and the loop would test less than it claims.
        QVERIFY2(commits >= 2, qPrintable(QString::number(commits)));

        for (int nth = 1; nth <= commits; ++nth) {
            const QString at = QStringLiteral("commit %1 of %2").arg(nth).arg(commits);
            SyncedLibrary library;
            RemoteDataStore *store = library.open();
            const Document::Pointer document
                    = library.addSynced(QStringLiteral("Old"), QStringLiteral("u1"));
            const int id = store->idFromDocument(document);
            QSignalSpy said(store, &LocalDataStore::databaseError);
            // Armed only after the document was added and linked, so those earlier writes are not
            // counted and number 1 is the first commit of the edit.
            SqliteWriteFaults::failTransaction(library.path(), nth,
                                               persistent ? SqliteWriteFaults::Error::DiskFull
                                                          : SqliteWriteFaults::Error::IoError,
                                               persistent);
            edit(store, document);
            const int failed = SqliteWriteFaults::transactionsFailed();
            // A run need not reach the same number of commits as the counting run. If the chosen
            // one was never written, nothing failed and there is nothing to check.
            if (failed == 0)
                continue;
            QVERIFY2(said.count() > 0, qPrintable(at));
            QVERIFY2(store->hasKeptChanges(), qPrintable(at));
            // Still what the editor shows.
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::TitleField), title);
            QCOMPARE(document->fieldValue<QString>(DocumentEnums::AbstractField), abstract);
            QCOMPARE(document->tags(), tags);
            if (persistent) {
                // Tried again, and kept again.
                QTRY_VERIFY_WITH_TIMEOUT(SqliteWriteFaults::transactionsFailed() > failed, 20000);
                QVERIFY2(store->hasKeptChanges(), qPrintable(at));
                // The disk has room again from here on, and the open below closes the old store
                // first. That close is where the kept changes get saved.
                SqliteWriteFaults::clear();
            } else {
                // Only one commit was made to fail here, so the store's own retry succeeds and
                // nothing is left waiting.
                QTRY_VERIFY_WITH_TIMEOUT(!store->hasKeptChanges(), 20000);
            }

            // The next start.
            store = library.open();
            const Document::Pointer reopened = store->documentFromId(id);
            QVERIFY2(reopened, qPrintable(at));
            QCOMPARE(reopened->fieldValue<QString>(DocumentEnums::TitleField), title);
            QCOMPARE(reopened->fieldValue<QString>(DocumentEnums::AbstractField), abstract);
            QCOMPARE(reopened->tags(), tags);
            // The mark for the upload must have been saved together with the values. Otherwise the
            // edit would be in the library but never be sent.
            QVERIFY2(store->documentStatus(id) == RemoteEnums::ObjectModified, qPrintable(at));
        }
    }

    // What a change to a field of a document records for the next upload.
    void changeTracking_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<RemoteEnums::RemoteStatusType>("status");
        QTest::addColumn<bool>("baseRecorded");

        // Among the fields of a synced document tried here, only the title makes it
        // ObjectModified; the others leave the status alone although a base value is recorded. A
        // server change records nothing, and a document never uploaded stays ObjectCreated without
        // a base.
        QTest::newRow("title") << true << false << int(DocumentEnums::TitleField)
                               << QVariant(QStringLiteral("New")) << RemoteEnums::ObjectModified
                               << true;
        QTest::newRow("citation key")
                << true << false << int(DocumentEnums::CitationField)
                << QVariant(QStringLiteral("key")) << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("trash") << true << false << int(DocumentEnums::DeletionPendingField)
                               << QVariant(true) << RemoteEnums::ObjectUnchanged << true;
        // A day ahead, so that the value is certain to differ from the one the document already
        // has.
        QTest::newRow("modified time") << true << false << int(DocumentEnums::ModifiedField)
                                       << QVariant(QDateTime::currentDateTimeUtc().addDays(1))
                                       << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("files") << true << false << int(DocumentEnums::FilesField)
                               << QVariant::fromValue(QList<DocumentFile> {
                                          DocumentFile(QStringLiteral("h"), QUrl())})
                               << RemoteEnums::ObjectUnchanged << true;
        QTest::newRow("from the server")
                << true << true << int(DocumentEnums::TitleField) << QVariant(QStringLiteral("New"))
                << RemoteEnums::ObjectUnchanged << false;
        QTest::newRow("never uploaded")
                << false << false << int(DocumentEnums::TitleField)
                << QVariant(QStringLiteral("New")) << RemoteEnums::ObjectCreated << false;
    }

    void changeTracking()
    {
        QFETCH(bool, synced);
        QFETCH(bool, fromServer);
        QFETCH(int, field);
        QFETCH(QVariant, value);
        QFETCH(RemoteEnums::RemoteStatusType, status);
        QFETCH(bool, baseRecorded);

        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = synced
                ? library.addSynced(QStringLiteral("Old"), QStringLiteral("u1"))
                : library.add(QStringLiteral("Old"));
        const int id = store->idFromDocument(document);
        // Read before the change, to be compared with the base value that the change records.
        const QVariant before = document->fieldValue<QVariant>(DocumentEnums::Field(field));
        {
            // The object marks changes as coming from the server for as long as it exists. The
            // surrounding block ends it before the checks; with a null pointer the edit counts as
            // the user's own.
            QScopedPointer<RemoteDataStore::ApplyingServerChanges> server(
                    fromServer ? new RemoteDataStore::ApplyingServerChanges(store) : nullptr);
            document->setFieldValue(DocumentEnums::Field(field), value);
        }
        QCOMPARE(store->documentStatus(id), status);
        QCOMPARE(store->modifiedDocumentIds().contains(id), status == RemoteEnums::ObjectModified);
        QCOMPARE(store->addedDocumentIds().contains(id), status == RemoteEnums::ObjectCreated);
        QCOMPARE(library.one(QStringLiteral("SELECT status FROM RemoteDocuments WHERE documentId "
                                            "= %1")
                                     .arg(id))
                         .toString(),
                 DocumentMapper::statusName(status));
        const MergeDataMapper::FieldValues base = store->mergeDataMapper()->fetchBaseValues(id);
        QCOMPARE(base.size(), baseRecorded ? 1 : 0);
        // The value itself is compared for the title only; for the other fields the number of
        // recorded bases is enough.
        if (baseRecorded && field == DocumentEnums::TitleField)
            QCOMPARE(base.first().second, before);
    }

    void firstBaseValueIsKept()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document
                = library.addSynced(QStringLiteral("First"), QStringLiteral("u1"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Second"));
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Third"));
        const MergeDataMapper::FieldValues base
                = store->mergeDataMapper()->fetchBaseValues(store->idFromDocument(document));
        QCOMPARE(base.size(), 1);
        // The base must stay the value from before the first edit, here First. If the second edit
        // had replaced it with Second, a later merge would start from a value that the server
        // never had.
        QCOMPARE(base.first().second.toString(), QStringLiteral("First"));
        QCOMPARE(store->documentStatus(store->idFromDocument(document)),
                 RemoteEnums::ObjectModified);
    }

    // A synced document and its note edited on a worker while the store's
    // own thread holds a transaction: the worker's edits take no part in
    // that transaction, so it commits when the store's thread ends it, and
    // the worker's edits are kept, the document's with its base and mark.
    void aWorkersEditLeavesTheStoresTransactionItsOwn()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer here = library.addSynced(QStringLiteral("Here"), QStringLiteral("u1"));
        const Document::Pointer there
                = library.addSynced(QStringLiteral("There"), QStringLiteral("u2"));
        const int hereId = store->idFromDocument(here);
        const int thereId = store->idFromDocument(there);
        // The note is added to the document the worker will edit, so the worker changes a document
        // and a row of another table in one go.
        const Annotation::Pointer note(PdfNote::create(PdfPoint(1, QPointF(1, 2)),
                                                       QStringLiteral("hash"), QStringLiteral("Ann"),
                                                       QDateTime(), QDateTime(), QString(),
                                                       QStringLiteral("as written"), QColor(),
                                                       Annotation::Linked)
                                               .data());
        store->annotationService()->addAnnotation(there, note);
        const SqliteDatabase::Pointer database = IDatabaseService::instance()->database();
        QVERIFY(database);

        // The worker stops within its edit of the note, once the store has
        // written it.
        QSemaphore inside;
        QSemaphore resume;
        QThread *const storeThread = QThread::currentThread();
        // The direct connection runs this function on the thread that emits the signal, so it can
        // hold the worker in the middle of its edit. A queued one would run on the store's thread
        // instead. The thread check keeps the store's own thread from blocking on resume.
        connect(
                store->annotationService(),
                QOverload<Annotation::Pointer>::of(&AnnotationService::annotationModified), store,
                [&](const Annotation::Pointer &) {
                    if (QThread::currentThread() != storeThread) {
                        inside.release();
                        resume.acquire();
                    }
                },
                Qt::DirectConnection);
        QScopedPointer<QThread> worker(QThread::create([&] {
            // The title comes first, so by the time the worker stops within the note's edit, its
            // change to the document has already been made as well.
            there->setFieldValue(DocumentEnums::TitleField, QStringLiteral("There, edited"));
            note->setNote(QStringLiteral("edited on a worker"));
        }));
        // If a check returns early, the worker may still be blocked in resume.acquire, and a
        // QThread must not be destroyed while running. Declared after the worker, the guard runs
        // before the worker is deleted. On the normal path the extra release changes nothing.
        const auto letTheWorkerEnd = qScopeGuard([&] {
            resume.release();
            worker->wait();
        });
        bool workerInside = false;
        {
            // Lives for this block only. Both edits, the store's and the worker's, happen inside
            // it, and its end must commit even though the worker is still within its own edit.
            const DataStore::Transaction transaction(store);
            here->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Here, edited"));
            worker->start();
            // Waiting on the semaphore does not run the event loop, so nothing the worker hands
            // over to this thread can be handled inside the transaction. The result is checked
            // after the block, when the transaction has ended.
            workerInside = inside.tryAcquire(1, 30000);
        }
        QVERIFY2(workerInside, "the worker's edit did not come");
        QVERIFY2(!database->hasActiveTransaction(),
                 "the store's transaction is still open after its thread ended it");
        // Another connection reads the store's whole edit while the worker
        // is still within its own.
        QCOMPARE(library.one(QStringLiteral("SELECT status FROM RemoteDocuments WHERE documentId "
                                            "= %1")
                                     .arg(hereId))
                         .toString(),
                 DocumentMapper::statusName(RemoteEnums::ObjectModified));
        QCOMPARE(library.byTitle(QStringLiteral("Here, edited")), here);

        // The worker has to be let go before it is waited for, or both threads would wait for each
        // other.
        resume.release();
        QVERIFY(worker->wait(30000));
        // The document's edit was handed over to the store's thread.
        QTRY_COMPARE(library.byTitle(QStringLiteral("There, edited")), there);
        QVERIFY(!database->hasActiveTransaction());
        QCOMPARE(library.one(QStringLiteral("SELECT note FROM FileNotes WHERE uuid = '%1'")
                                     .arg(note->uuid()))
                         .toString(),
                 QStringLiteral("edited on a worker"));
        // Both documents must end alike, whichever thread edited them: one base value each,
        // holding the title from before the edit, and the mark for the upload.
        for (int id : {hereId, thereId}) {
            QCOMPARE(store->documentStatus(id), RemoteEnums::ObjectModified);
            const MergeDataMapper::FieldValues base = store->mergeDataMapper()->fetchBaseValues(id);
            QCOMPARE(base.size(), 1);
            QCOMPARE(base.first().second.toString(),
                     id == hereId ? QStringLiteral("Here") : QStringLiteral("There"));
        }
    }

    void zoteroWebImportsAreNeverSent()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Imported"));
        // The importer has to be set before the document joins the group, because the status is
        // decided there: ObjectUnchanged where another new document would be ObjectCreated.
        document->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::ZoteroApiImporter));
        store->groupFromId(0)->addDocuments({document});
        const int id = store->idFromDocument(document);
        QCOMPARE(store->documentStatus(id), RemoteEnums::ObjectUnchanged);
        QVERIFY(store->addedDocumentIds().contains(id));
        // With a server uuid an ordinary document would now be listed as modified after an edit
        // and as removed after its removal. For this importer both lists must stay empty.
        store->linkLocalServerDocumentIds(id, QStringLiteral("z1"), false);
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited"));
        QVERIFY(!store->modifiedDocumentIds().contains(id));
        store->groupFromId(0)->removeDocuments({document});
        QVERIFY(store->removedDocumentUuids().isEmpty());
    }

    void removals_data()
    {
        QTest::addColumn<bool>("synced");
        QTest::newRow("never uploaded") << false;
        QTest::newRow("synced") << true;
    }

    void removals()
    {
        QFETCH(bool, synced);
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        const Document::Pointer document = synced
                ? library.addSynced(QStringLiteral("Gone"), QStringLiteral("u-gone"))
                : library.add(QStringLiteral("Gone"));
        const int id = store->idFromDocument(document);
        // For a synced document this edit creates a base value and an entry among the modified
        // ones, so the checks below can show that the removal clears them.
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("Edited"));
        store->groupFromId(0)->removeDocuments({document});
        QVERIFY(!store->documentFromId(id));
        QVERIFY(!store->addedDocumentIds().contains(id));
        QVERIFY(!store->modifiedDocumentIds().contains(id));
        QVERIFY(store->mergeDataMapper()->fetchBaseValues(id).isEmpty());
        // A document the server never saw leaves no row behind. A synced one leaves a row with its
        // uuid, status ObjectRemoved and no documentId, from which the removal can still be sent.
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM RemoteDocuments")).toInt(),
                 synced ? 1 : 0);
        if (synced) {
            QVERIFY(library.one(QStringLiteral("SELECT documentId FROM RemoteDocuments")).isNull());
            QCOMPARE(library.one(QStringLiteral("SELECT status FROM RemoteDocuments")).toString(),
                     QStringLiteral("ObjectRemoved"));
            QCOMPARE(store->removedDocumentUuids(), QSet<QString> {QStringLiteral("u-gone")});
        }
        // Opens the file again to show that the pending removal is read back from its row and does
        // not depend on the first store's memory.
        store = library.open();
        QCOMPARE(store->removedDocumentUuids().contains(QStringLiteral("u-gone")), synced);
    }

    // A group that has no server identity yet still records its documents:
    // without a sync row the next repair would delete them.
    void groupWithoutServerIdentityKeepsItsDocuments()
    {
        SyncedLibrary library;
        RemoteDataStore *store = library.open();
        Group *group = store->groupFromId(0);
        // Takes away the group's server identity before the document is added; the local row is
        // still expected with group id 0.
        group->setRemoteUuid(RemoteGroup::UnsetGroupUuid);
        const int id = store->idFromDocument(library.add(QStringLiteral("Waiting")));
        QCOMPARE(store->documentStatus(id), RemoteEnums::ObjectCreated);
        QVERIFY(store->addedDocumentIds().contains(id));
        QCOMPARE(library.one(QStringLiteral("SELECT groupId FROM RemoteDocuments WHERE "
                                            "documentId = %1 AND status = 'ObjectCreated'")
                                     .arg(id)),
                 QVariant(0));
        // The document cannot be sent yet, as its group is not valid for the server. Once the
        // group has the empty uuid, which is the personal library's identity, the same call gives
        // a valid one.
        QVERIFY(!store->createRemoteDocument(id).groupIsValid());
        group->setRemoteUuid(QString());
        QVERIFY(store->createRemoteDocument(id).groupIsValid());

        // Forces a repair at the next open, the step that would delete a document without a sync
        // row. The document must still be there and still be waiting for its upload.
        DataCleaner::markForRepair(library.connection());
        store = library.open();
        QVERIFY(store->documentFromId(id));
        QVERIFY(store->addedDocumentIds().contains(id));
    }
};

// Q_OBJECT is used in a .cpp file here, so the moc output has to be included at the end of this
// same file, after the class it refers to.
CORVANTA_TEST_CLASS(RemoteDataStoreTest)
#include "tst_RemoteDataStore.moc"
