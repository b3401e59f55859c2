/*
 * Drives a SyncManager over scripted steps that do no real work, and reads from the factory's log
 * which steps ran, for which group and in which order. An entry is the group's uuid followed by
 * the step number, as in "A20", or the bare number for steps that run once per sync, as in "0" for
 * the groups step. The tests cover the steps of each sync type, failures, cancelling and aborting,
 * requests made during a running sync, and the delayed push after local changes. ManagedSync holds
 * the manager with its helpers and signal spies, and most tests wait on its count of finished
 * syncs before looking at the log.
 */
#include "common/TestRegistry.h"

#include "data/CollectionsFixture.h"
#include "data/ExternalLibraryGroup.h"
#include "data/sync/ScriptedSync.h"
#include "data/sync/SyncManager.h"
#include "localData/InMemoryEventLog.h"
#include "shared/settings/Settings.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Sets a setting for the life of the object.
class SettingScope
{
public:
    // The settings are global to the process, so a value left behind would reach later tests. The
    // destructor removes the key and does not bring back a value set earlier.
    SettingScope(Settings::Key key, const QVariant &value)
        : m_key(key)
    {
        Settings::global()->setValue(key, value);
    }
    ~SettingScope() { Settings::global()->remove(m_key); }
    // A copy would remove the setting when it goes, while the first object still counts on it.
    SettingScope(const SettingScope &) = delete;
    SettingScope &operator=(const SettingScope &) = delete;

private:
    Settings::Key m_key;
};

// The group may be null where a test needs no more than the uuid that names the group in the log.
RemoteGroup remoteGroup(Group *group, const QString &uuid)
{
    RemoteGroup remote;
    remote.group = group;
    remote.remoteUuid = uuid;
    return remote;
}

// A manager over scripted steps for the groups "A" and "B".
struct ManagedSync
{
    // A delay of -1 lets a step end within its start; a positive one keeps it running that many
    // milliseconds, so a test can act in the middle of it.
    explicit ManagedSync(int delayMs = -1)
        : factory(new ScriptedFactory)
        , manager(factory, &groups, &log, &errors)
        , finished(&manager, &SyncManager::syncFinished)
        , synchronising(&manager, &SyncManager::synchronising)
    {
        groups.groups = {remoteGroup(nullptr, QStringLiteral("A")),
                         remoteGroup(nullptr, QStringLiteral("B"))};
        // The script is asked as the sync goes along and reads the failing set at that moment, so
        // a test can fill the set after construction. It holds this object's address, so the
        // object must stay where it is.
        factory->script = [this, delayMs](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            script.delayMs = delayMs;
            if (failing.contains(action)) {
                script.end = StepScript::Fail;
                script.status = 500;
            }
            return script;
        };
    }

    // The count runs from the construction of the object, so the second sync of a test waits for
    // 2, not for 1. More finishes than asked for also pass, which is why tests compare the exact
    // count where it matters.
    bool waitForFinished(int count)
    {
        return TestTime::waitFor([&] { return finished.count() >= count; }, 10000);
    }

    // The steps of each run, a run starting with a started step after an end.
    QStringList runs() const
    {
        QStringList runs;
        for (const QString &step : factory->log) {
            if (step == QLatin1String("0") || runs.isEmpty()
                || (step == QLatin1String("A20") && runs.last().endsWith(QLatin1String("18"))))
                runs.append(step);
            else
                runs.last() += QLatin1Char(' ') + step;
        }
        return runs;
    }

    QList<Event::Type> eventTypes() const
    {
        QList<Event::Type> types;
        for (int i = 0; i < log.count(); ++i)
            types.append(log.fetchEvent(i).type());
        return types;
    }

    // The order of these members matters: the manager's constructor takes the factory and the
    // addresses of groups, log and errors, and the spies connect to the manager. Members are built
    // in this order and destroyed in reverse, so the manager goes before what it points to.
    ListedGroups groups;
    InMemoryEventLog log;
    ScriptedErrorHandler errors;
    QSharedPointer<ScriptedFactory> factory;
    QSet<SynchronizeJob::Action> failing;
    SyncManager manager;
    QSignalSpy finished;
    QSignalSpy synchronising;
};

// The steps a queue runs for the groups, in run order, as the log names them.
QStringList stepsOf(const QQueue<SynchronizeJob::Action> &queue, const QStringList &groups)
{
    QStringList steps;
    for (SynchronizeJob::Action action : queue) {
        // The annotation steps have neighbouring numbers and run once for the whole sync, so they
        // are logged without a group. For the groups A and B, step 20 gives "A20" and "B20", but
        // step 15 gives a single "15".
        const bool perRun = action >= SynchronizeJob::GetAnnotations
                && action <= SynchronizeJob::GetRemovedAnnotations;
        // An empty group name leaves the bare step number as the entry.
        for (const QString &group : perRun ? QStringList(QString()) : groups)
            steps.append(group + QString::number(int(action)));
    }
    return steps;
}

} // namespace

class SyncManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void fullSyncRunsTheGroupsStepThenAllSteps_data()
    {
        QTest::addColumn<bool>("filesOnDemand");
        QTest::addColumn<QList<int>>("steps");
        // This is the order of running, not of the numbers: the folder steps 20 and 21 come first
        // and 18 is last. Step 0 is missing because the manager runs the groups step ahead of this
        // queue.
        const QList<int> all {20, 21, 1,  2, 3,  4,  8,  5,  6,  7,  25, 23,
                              24, 11, 10, 9, 12, 13, 14, 15, 19, 16, 17, 18};
        QList<int> onDemand = all;
        // With files on demand step 12 is left out and the rest keep their order, which takes the
        // queue from 24 steps to 23.
        onDemand.removeAll(12);
        QTest::newRow("all files") << false << all;
        QTest::newRow("files on demand") << true << onDemand;
    }

    void fullSyncRunsTheGroupsStepThenAllSteps()
    {
        QFETCH(bool, filesOnDemand);
        QFETCH(QList<int>, steps);
        // Set before fullQueue() is asked, since the queue depends on the setting.
        SettingScope setting(Settings::CorvantaWeb_SyncFilesOnDemand, filesOnDemand);

        QQueue<SynchronizeJob::Action> expected;
        for (int step : steps)
            expected.enqueue(SynchronizeJob::Action(step));
        QCOMPARE(SyncManager::fullQueue(), expected);
        QCOMPARE(SyncManager::fullQueue().size(), filesOnDemand ? 23 : 24);

        ManagedSync sync;
        sync.groups.groups = {remoteGroup(nullptr, QStringLiteral("A"))};
        sync.manager.sync();
        QVERIFY(sync.waitForFinished(1));
        QCOMPARE(sync.factory->log, QStringList {"0"} + stepsOf(expected, {QStringLiteral("A")}));
        QVERIFY(sync.manager.syncSucceeded());
        QVERIFY(!sync.manager.isSyncing());
        // The groups step's own completion is not recorded.
        QCOMPARE(sync.eventTypes(), QList<Event::Type> {Event::SyncCompleted});
        // The groups are asked for once in the whole sync, and without a limit to certain
        // permissions.
        QCOMPARE(sync.groups.requestedPermissions, QList<int> {GroupsSyncProcessor::AllGroups});
    }

    void syncTypesChooseTheirSteps()
    {
        ManagedSync sync;
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        QVERIFY(sync.waitForFinished(1));
        // A step runs for both groups before the next step begins, after the one groups step.
        QCOMPARE(sync.factory->log, (QStringList {"0", "A20", "B20", "A21", "B21"}));

        sync.factory->log.clear();
        sync.manager.sync(SyncManager::PushSync);
        // The spy still holds the first sync, so the second one brings the count to 2.
        QVERIFY(sync.waitForFinished(2));
        QCOMPARE(sync.factory->log,
                 stepsOf(SyncManager::pushQueue(), {QStringLiteral("A"), QStringLiteral("B")}));
        for (const QString step : {"A1", "A2", "A3", "A12", "15", "19"})
            QVERIFY(!sync.factory->log.contains(step));

        sync.factory->log.clear();
        // The value 7 is no sync type: nothing is started, and the success of the sync before it
        // no longer counts.
        sync.manager.sync(SyncManager::SyncType(7));
        QTest::qWait(20);
        QVERIFY(sync.factory->log.isEmpty());
        QVERIFY(!sync.manager.syncSucceeded());
    }

    void theExternalLibraryNeverGetsSteps()
    {
        CollectionsFixture collections;
        // Read-only permission does not keep a group out of these steps, as "lab20" and "lab21"
        // show below; being the external library does.
        collections.shared->setPermissions(Group::ReadOnly);
        ExternalLibraryGroup external(nullptr, collections.store.store.data());
        ManagedSync sync;
        // The external group stands between two others, so the expected log also shows that
        // leaving it out does not disturb its neighbours.
        sync.groups.groups = {remoteGroup(collections.library, QStringLiteral("me")),
                              remoteGroup(&external, QStringLiteral("ext")),
                              remoteGroup(collections.shared.data(), QStringLiteral("lab"))};
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        QVERIFY(sync.waitForFinished(1));
        QCOMPARE(sync.factory->log, (QStringList {"0", "me20", "lab20", "me21", "lab21"}));
    }

    void failedGroupsStepEndsTheSync()
    {
        ManagedSync sync;
        sync.failing = {SynchronizeJob::GetGroups};
        sync.manager.sync();
        QVERIFY(sync.waitForFinished(1));
        // Gives steps that should not start a chance to do so before the log is compared.
        QTest::qWait(20);
        QCOMPARE(sync.factory->log, QStringList {"0"});
        QCOMPARE(sync.finished.count(), 1);
        QVERIFY(!sync.manager.syncSucceeded());
        QCOMPARE(sync.synchronising.last().at(0).toBool(), false);
        QCOMPARE(sync.eventTypes(), QList<Event::Type> {Event::SyncFailed});
        // The event carries the failed step by name, not by number.
        QCOMPARE(sync.log.fetchEvent(0).get(Event::SyncAction).toString(),
                 QStringLiteral("GetGroups"));
    }

    void failedStepEndsTheSyncUnsuccessfully()
    {
        ManagedSync sync;
        sync.failing = {SynchronizeJob::CreateRemoveAndModifyFolders};
        QSignalSpy progress(&sync.manager, &SyncManager::progressChanged);
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        QVERIFY(sync.waitForFinished(1));
        // The second step fails for A, so B21 is not started although B is another group.
        QCOMPARE(sync.factory->log, (QStringList {"0", "A20", "B20", "A21"}));
        QVERIFY(!sync.manager.syncSucceeded());
        QCOMPARE(sync.eventTypes(), QList<Event::Type> {Event::SyncFailed});
        QVERIFY(!progress.isEmpty());
    }

    // A cancel in the groups step starts no other step and finishes
    // nothing, but the run is reported over.
    void cancelledGroupsStepEndsTheRunUnfinished()
    {
        // The delay holds the groups step open, so the cancel reaches it while it runs.
        ManagedSync sync(30);
        sync.manager.sync();
        QVERIFY(TestTime::waitFor([&] { return !sync.synchronising.isEmpty(); }, 5000));
        // The job comes as the second argument of the signal that reports the start.
        sync.synchronising.first().at(1).value<SynchronizeJob::Pointer>()->cancel();
        // Far longer than the 30 ms of the step, so its late end is covered by the checks.
        QTest::qWait(150);
        QCOMPARE(sync.factory->log, QStringList {"0"});
        QCOMPARE(sync.finished.count(), 0);
        // Two signals: one for the start and one for the end.
        QCOMPARE(sync.synchronising.count(), 2);
        QCOMPARE(sync.synchronising.last().at(0).toBool(), false);
        QVERIFY(!sync.manager.isSyncing());
    }

    void abortEndsTheRunningSteps()
    {
        ManagedSync sync(20);
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        // The abort has to come after the groups step, while the first folder step runs.
        QVERIFY(TestTime::waitFor([&] { return sync.factory->log.contains("A20"); }, 5000));
        sync.manager.abortSync(QStringLiteral("data store closed"));
        QVERIFY(sync.waitForFinished(1));
        // Three times the step's delay, so an answer arriving after the abort would show in the
        // log or in the count.
        QTest::qWait(60);
        QCOMPARE(sync.factory->log, (QStringList {"0", "A20"}));
        QCOMPARE(sync.finished.count(), 1);
        QVERIFY(!sync.manager.syncSucceeded());
        QCOMPARE(sync.eventTypes(), QList<Event::Type> {Event::SyncFailed});
        QCOMPARE(sync.log.fetchEvent(0).get(Event::ErrorMessage).toString(),
                 QStringLiteral("data store closed"));
    }

    // Closing the store while the groups step waits for the server ends that
    // step too: its late answer starts nothing.
    void abortEndsTheGroupsStep()
    {
        ManagedSync sync(600);
        sync.manager.sync(SyncManager::FullSync);
        QVERIFY(TestTime::waitFor([&] { return sync.factory->log.contains("0"); }, 5000));
        QVERIFY(sync.manager.isSyncing());
        sync.manager.abortSync(QStringLiteral("data store closed"));
        // The manager is idle as soon as abortSync() returns, before the event loop has had a
        // turn.
        QVERIFY(!sync.manager.isSyncing());
        QVERIFY(sync.waitForFinished(1));
        // Twice the 600 ms delay, so the groups step's answer would have come by now.
        QTest::qWait(1200);
        QCOMPARE(sync.factory->log, QStringList {"0"});
        QCOMPARE(sync.finished.count(), 1);
        QVERIFY(!sync.manager.syncSucceeded());
    }

    void pushWaitsForTheRunningSync()
    {
        ManagedSync sync(5);
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        QVERIFY(TestTime::waitFor([&] { return sync.factory->log.contains("B20"); }, 5000));
        // The pointer turns null if the step is deleted, which is how the test notices a push that
        // replaces the running queue.
        QPointer<ScriptedAction> running = sync.factory->actions.last();
        for (int i = 0; i < 3; ++i)
            sync.manager.sync(SyncManager::PushSync);
        // The running queue keeps its steps.
        QVERIFY(running);
        QVERIFY(sync.waitForFinished(2));
        QTest::qWait(200);

        QCOMPARE(sync.finished.count(), 2);
        const QStringList log = sync.factory->log;
        QCOMPARE(log.mid(0, 5), (QStringList {"0", "A20", "B20", "A21", "B21"}));
        // The push ran once, afterwards, without a groups step.
        QCOMPARE(log.count(QStringLiteral("0")), 1);
        // The push begins with the same folder steps for both groups; they stand at positions 5 to
        // 8, right after the five entries of the first sync.
        QCOMPARE(log.mid(5, 4), (QStringList {"A20", "B20", "A21", "B21"}));
        QCOMPARE(log.last(), QStringLiteral("18"));
        // Step 18 ends the push queue and is not part of the groups-and-folders sync, so its count
        // is the number of pushes.
        QCOMPARE(log.count(QStringLiteral("18")), 1);
        QCOMPARE(sync.eventTypes(),
                 (QList<Event::Type> {Event::SyncCompleted, Event::SyncCompleted}));
    }

    void fullSyncStartsAfterTheRunningOne()
    {
        ManagedSync sync(5);
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        QVERIFY(TestTime::waitFor([&] { return sync.factory->log.contains("A21"); }, 5000));
        // The order of the requests is chosen so that the narrower ones come after the full sync
        // that already covers them.
        sync.manager.sync(SyncManager::FullSync);
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        sync.manager.sync(SyncManager::PushSync);
        QVERIFY(sync.waitForFinished(2));
        QTest::qWait(300);

        // The full sync covers the other requests.
        QCOMPARE(sync.finished.count(), 2);
        const QStringList log = sync.factory->log;
        QCOMPARE(log.mid(0, 5), (QStringList {"0", "A20", "B20", "A21", "B21"}));
        // Unlike a push, a waiting full sync starts with its own groups step, hence the two "0"
        // entries.
        QCOMPARE(log.at(5), QStringLiteral("0"));
        QCOMPARE(log.count(QStringLiteral("0")), 2);
        QCOMPARE(log.last(), QStringLiteral("18"));
        QVERIFY(log.contains(QStringLiteral("A1")));
    }

    void requestsCoveredByTheGroupsStepAreDropped()
    {
        ManagedSync sync(20);
        // With 20 ms per step the groups step of the first call is still running when the other
        // three arrive, so no step of the full sync has been passed yet.
        sync.manager.sync(SyncManager::FullSync);
        sync.manager.sync(SyncManager::FullSync);
        sync.manager.sync(SyncManager::GroupsAndFoldersSync);
        sync.manager.sync(SyncManager::PushSync);
        QVERIFY(sync.waitForFinished(1));
        QTest::qWait(200);
        QCOMPARE(sync.finished.count(), 1);
        QCOMPARE(sync.factory->log.count(QStringLiteral("0")), 1);

        // A groups-and-folders sync covers no full sync: that one comes after.
        ManagedSync folders(5);
        folders.manager.sync(SyncManager::GroupsAndFoldersSync);
        folders.manager.sync(SyncManager::FullSync);
        QVERIFY(folders.waitForFinished(2));
        QCOMPARE(folders.factory->log.count(QStringLiteral("0")), 2);
        QCOMPARE(folders.factory->log.last(), QStringLiteral("18"));
    }

    void pushSyncsFollowBurstsOfChanges_data()
    {
        QTest::addColumn<int>("calls");
        QTest::addColumn<bool>("fromLastCall");
        QTest::addColumn<int>("earliestMs");
        QTest::addColumn<int>("latestMs");
        // Four calls a second apart: once the timer, ticking every 2 s, finds
        // 2 s of quiet after the last call.
        QTest::newRow("short burst") << 4 << true << 1900 << 4300;
        // A call every second without end: 10 s after the first call.
        QTest::newRow("endless burst") << 16 << false << 9500 << 11000;
    }

    void pushSyncsFollowBurstsOfChanges()
    {
        QFETCH(int, calls);
        QFETCH(bool, fromLastCall);
        QFETCH(int, earliestMs);
        QFETCH(int, latestMs);
        // Declared before the manager, so the setting is there when the manager is made and
        // outlives it.
        SettingScope push(Settings::Feature_PushSync, true);
        ManagedSync sync;

        // Times are taken from the calls really made: on a loaded machine a
        // tick of the calls' timer can come late.
        QElapsedTimer clock;
        QList<qint64> pushes;
        // Notes the start of a sync and passes over the report of its end.
        connect(&sync.manager, &SyncManager::synchronising, this, [&](bool running) {
            if (running)
                pushes.append(clock.elapsed());
        });
        int made = 0;
        qint64 lastCallMs = 0;
        // No calls are made once a push has begun; a later one would schedule another push and
        // spoil the count below.
        const auto call = [&] {
            if (made >= calls || !pushes.isEmpty())
                return;
            ++made;
            lastCallMs = clock.elapsed();
            sync.manager.scheduleSync();
        };
        QTimer ticks;
        ticks.setInterval(1000);
        connect(&ticks, &QTimer::timeout, &sync.manager, call);
        clock.start();
        // The first call is made by hand at 0 s, as the timer first fires after a second.
        call();
        ticks.start();

        QVERIFY(TestTime::waitFor([&] { return !pushes.isEmpty(); }, 30000));
        ticks.stop();
        // A push before the last call would mean that a gap of one second was taken for quiet.
        if (fromLastCall)
            QCOMPARE(made, calls);
        // Longer than one tick of 2 s, so a second push from the same burst would show.
        QTest::qWait(2500);
        QCOMPARE(pushes.size(), 1);
        // The short burst is measured from its last call, the endless one from the first, where
        // the clock started.
        const qint64 pushMs = pushes.first() - (fromLastCall ? lastCallMs : 0);
        QVERIFY2(pushMs >= earliestMs && pushMs <= latestMs, qPrintable(QString::number(pushMs)));
        QVERIFY(!sync.factory->log.contains(QStringLiteral("0")));
        QCOMPARE(sync.factory->log.first(), QStringLiteral("A20"));
    }

    void withoutPushSyncSchedulingDoesNothing()
    {
        // The push setting is not set here, so both calls must pass without effect; each wait is
        // longer than one tick.
        ManagedSync sync;
        sync.manager.scheduleSync();
        QTest::qWait(2500);
        sync.manager.scheduleSync();
        QTest::qWait(2500);
        QVERIFY(sync.factory->log.isEmpty());
        QCOMPARE(sync.synchronising.count(), 0);
    }
};

CORVANTA_TEST_CLASS(SyncManagerTest)
#include "tst_SyncManager.moc"
