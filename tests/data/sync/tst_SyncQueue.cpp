/*
 * Runs SyncQueue alone, with scripted steps that end at once, after a delay, with an error, with a
 * restart or not at all. The queue takes its steps from the factory, starts them one after
 * another, and reports through signals and events, which QueueRun collects. Tests set the script
 * before startSync(), wait for the synchronising signal to report the end, and then compare the
 * factory's log, where "A20" is step 20 for group A. Covered are order, restarts, errors,
 * cancelling and aborting, who deletes the steps, and the progress shown by the job.
 */
#include "common/TestRegistry.h"

#include "data/sync/ScriptedSync.h"
#include "data/sync/SyncQueue.h"

#include <QSignalSpy>
#include <QtTest>

using Steps = QQueue<SynchronizeJob::Action>;
using StepSet = QSet<SynchronizeJob::Action>;

namespace {

// Lets tests name steps by the same numbers that appear in the log.
Steps steps(std::initializer_list<int> numbers)
{
    Steps queue;
    for (int number : numbers)
        queue.enqueue(SynchronizeJob::Action(number));
    return queue;
}

// Reads the event types in the order sent, so one comparison checks their number, kind and order.
QList<Event::Type> typesOf(const QSignalSpy &events)
{
    QList<Event::Type> types;
    for (const auto &arguments : events)
        types.append(arguments.at(0).value<Event>().type());
    return types;
}

// One queue with scripted steps and the signals it sends.
struct QueueRun
{
    // The spies are connected before a test can call startSync(), which reports the start of the
    // run and may end the first step before it returns.
    QueueRun(const Steps &actions, const QStringList &groups)
        : factory(new ScriptedFactory)
        , queue(factory, &errors, actions, groups)
        , synchronising(&queue, &SyncQueue::synchronising)
        , events(&queue, &SyncQueue::eventOccurred)
        , restarted(&queue, &SyncQueue::syncRestarted)
        , jobFinished(&queue, &SyncDriver::syncJobFinished)
    { }

    // Waits for the end of the run and a little longer, so late reports land.
    bool waitForEnd(int settleMs = 60)
    {
        // The run counts as over when the latest synchronising signal carries false; a run that
        // has not started has sent no signal and keeps waiting.
        const bool ended = TestTime::waitFor(
                [&] { return !synchronising.isEmpty() && !synchronising.last().at(0).toBool(); },
                5000);
        QTest::qWait(settleMs);
        return ended;
    }

    // Counts the signals carrying false. Tests compare it with 1 to show that a run does not
    // report its end twice.
    int endCount() const
    {
        int count = 0;
        for (const auto &arguments : synchronising)
            count += arguments.at(0).toBool() ? 0 : 1;
        return count;
    }

    // Needs at least one event to have been sent.
    Event lastEvent() const { return events.last().at(0).value<Event>(); }

    // The queue takes the factory and the address of the error handler, and the spies connect to
    // the queue, so this order of members has to stay.
    QSharedPointer<ScriptedFactory> factory;
    ScriptedErrorHandler errors;
    SyncQueue queue;
    QSignalSpy synchronising;
    QSignalSpy events;
    QSignalSpy restarted;
    QSignalSpy jobFinished;
};

} // namespace

class SyncQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void runsStepMajorInGroupOrder_data()
    {
        QTest::addColumn<int>("delayMs");
        // The same order is expected whether a step ends inside its start or later from the event
        // loop, two different ways through the queue.
        QTest::newRow("ending at once") << -1;
        QTest::newRow("ending from the event loop") << 5;
    }

    void runsStepMajorInGroupOrder()
    {
        QFETCH(int, delayMs);
        QueueRun run(steps({20, 21}), {QStringLiteral("A"), QStringLiteral("B")});
        run.factory->script = [&](SynchronizeJob::Action, const QString &) {
            StepScript script;
            script.delayMs = delayMs;
            return script;
        };
        // Connected before the start, because the first progress report is read below as the one
        // for the first step.
        QSignalSpy progress(&run.queue, &SyncQueue::progressChanged);

        run.queue.startSync();
        QVERIFY(run.waitForEnd());

        // Both groups finish step 20 before either begins step 21.
        QCOMPARE(run.factory->log, (QStringList {"A20", "B20", "A21", "B21"}));
        QCOMPARE(run.endCount(), 1);
        QCOMPARE(run.synchronising.first().at(0).toBool(), true);
        const auto job = run.synchronising.first().at(1).value<SynchronizeJob::Pointer>();
        QVERIFY(job);
        // The end is reported with the job that the start announced, though the queue itself has
        // let go of it by then.
        QCOMPARE(run.synchronising.last().at(1).value<SynchronizeJob::Pointer>(), job);
        QCOMPARE(run.jobFinished.count(), 1);
        QVERIFY(!run.queue.syncJob());
        QVERIFY(run.queue.isSyncSucceeded());
        QVERIFY(!run.queue.isSyncAborted());
        QVERIFY(!run.queue.isSyncing());
        QCOMPARE(typesOf(run.events), QList<Event::Type> {Event::SyncCompleted});
        QVERIFY(run.lastEvent().has(Event::Duration));
        QVERIFY(run.errors.errors.isEmpty());

        // The remaining steps count from 0 up to the last step's number.
        const auto first = progress.first();
        // The arguments are the completed, the current and the remaining steps. The first report
        // has 22 remaining, the numbers 0 to 21 with the running step 20 among them. The last has
        // 20, once steps 20 and 21 are done.
        QCOMPARE(first.at(1).value<StepSet>(), StepSet {SynchronizeJob::GetFolders});
        QCOMPARE(first.at(2).value<StepSet>().size(), 22);
        const auto last = progress.last();
        QCOMPARE(last.at(0).value<StepSet>(),
                 (StepSet {SynchronizeJob::GetFolders,
                           SynchronizeJob::CreateRemoveAndModifyFolders}));
        QVERIFY(last.at(1).value<StepSet>().isEmpty());
        QCOMPARE(last.at(2).value<StepSet>().size(), 20);
    }

    // Steps that end within start() (local steps over a large library) do
    // not run back to back: the thread gets a turn between any two, and
    // neither a second start nor an abort in that gap runs a step twice.
    void stepsEndingAtOnceLetTheThreadIn()
    {
        QueueRun run(steps({20, 21}), {QStringLiteral("A"), QStringLiteral("B")});
        QStringList seen;
        // With an interval of 0 the timer fires whenever the event loop gets a turn, so each state
        // of the log between two steps leaves a trace in the seen list.
        QTimer tick;
        tick.setInterval(0);
        connect(&tick, &QTimer::timeout, [&] { seen.append(run.factory->log.join(',')); });
        tick.start();

        run.queue.startSync();
        // The first step has ended already, but the second waits for the event loop.
        QCOMPARE(run.factory->log, QStringList {"A20"});
        // No step is running at this moment, so the queue has to know by other means that a run is
        // under way.
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        tick.stop();
        QCOMPARE(run.factory->log, (QStringList {"A20", "B20", "A21", "B21"}));
        QCOMPARE(run.endCount(), 1);
        QVERIFY(run.queue.isSyncSucceeded());
        // The first gap is the one after startSync() returned.
        for (const char *between : {"A20,B20", "A20,B20,A21"})
            QVERIFY2(seen.contains(QLatin1String(between)), between);

        QueueRun aborted(steps({20, 21}), {QStringLiteral("A")});
        aborted.queue.startSync();
        // The abort falls into the gap after A20, and the step already due, A21, must not start
        // any more.
        aborted.queue.abortSync(SyncError(QStringLiteral("data store closed")));
        QVERIFY(aborted.waitForEnd());
        QCOMPARE(aborted.factory->log, QStringList {"A20"});
        QCOMPARE(aborted.endCount(), 1);
        QCOMPARE(typesOf(aborted.events), QList<Event::Type> {Event::SyncFailed});
    }

    void onceForTheRunStepsIgnoreTheGroups()
    {
        // With an empty group list step 0 still runs, as it belongs to the run and not to a group.
        QueueRun run(steps({0}), {});
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.factory->log, QStringList {"0"});

        // A step of each kind in one queue: 20 runs for A and B, 15 a single time.
        QueueRun annotations(steps({20, 15}), {QStringLiteral("A"), QStringLiteral("B")});
        annotations.queue.startSync();
        QVERIFY(annotations.waitForEnd());
        QCOMPARE(annotations.factory->log, (QStringList {"A20", "B20", "15"}));
    }

    void stepsWithoutActionAreLeftOut()
    {
        QueueRun run(steps({20, 22, 21}), {QStringLiteral("A")});
        // For these two the factory gives no action. The missing steps stand before and between
        // others, and the run passes over them without counting it as a failure.
        run.factory->missing = {SynchronizeJob::RemoveFolders, SynchronizeJob::GetFolders};
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.factory->log, QStringList {"A21"});
        QVERIFY(run.queue.isSyncSucceeded());
    }

    void runWithNothingToQueueSucceeds()
    {
        // Steps that run per group, but no groups: nothing can be queued.
        QueueRun run(steps({20, 21}), {});
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        QVERIFY(run.factory->log.isEmpty());
        QCOMPARE(run.endCount(), 1);
        // No job was made for the empty run, so the end is reported with a null one and no job is
        // reported finished.
        QVERIFY(!run.synchronising.last().at(1).value<SynchronizeJob::Pointer>());
        QCOMPARE(run.jobFinished.count(), 0);
        QVERIFY(run.queue.isSyncSucceeded());
        QCOMPARE(typesOf(run.events), QList<Event::Type> {Event::SyncCompleted});
    }

    void conflictsRestartAtMostThreeTimes()
    {
        QueueRun run(steps({20, 21}), {QStringLiteral("A")});
        run.factory->script = [](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            // The conflict comes back on each pass, so the queue has to give up on its own.
            if (action == SynchronizeJob::CreateRemoveAndModifyFolders) {
                script.end = StepScript::Fail;
                script.status = 409;
                script.delayMs = 1;
            }
            return script;
        };
        run.queue.startSync();
        QVERIFY(run.waitForEnd());

        // One run and three restarts make four passes of two steps, since a restart begins again
        // with the first step.
        QCOMPARE(run.factory->log,
                 (QStringList {"A20", "A21", "A20", "A21", "A20", "A21", "A20", "A21"}));
        QCOMPARE(run.restarted.count(), 3);
        // There are four restart events but three restarts: the fourth conflict is still recorded
        // as one, and then the limit turns it into the failure that follows.
        QCOMPARE(typesOf(run.events),
                 (QList<Event::Type> {Event::SyncRestarted, Event::SyncRestarted,
                                      Event::SyncRestarted, Event::SyncRestarted,
                                      Event::SyncFailed}));
        const Event restart = run.events.first().at(0).value<Event>();
        QCOMPARE(restart.get(Event::SyncAction).toString(),
                 QStringLiteral("CreateRemoveAndModifyFolders"));
        QCOMPARE(restart.get(Event::ApiRequestStatus).toInt(), 409);
        QCOMPARE(run.lastEvent().get(Event::ApiRequestStatus).toInt(), 409);
        // The conflicts that led to a restart do not reach the error handler, the last one does.
        QCOMPARE(run.errors.errors.size(), 1);
        QCOMPARE(run.errors.errors.first().apiError().value().networkError().httpStatus(), 409);
        QVERIFY(run.queue.isSyncAborted());
        QVERIFY(!run.queue.isSyncSucceeded());
        QCOMPARE(run.endCount(), 1);
        // The restarts happen inside one job and one run, so both ends are reported once.
        QCOMPARE(run.jobFinished.count(), 1);
    }

    void restartRequestedByTheStep()
    {
        QueueRun run(steps({20, 21}), {QStringLiteral("A")});
        int restarts = 0;
        run.factory->script = [&](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            // The counter is touched for step 21 alone, because the step is tested first; its
            // first pass asks for a restart and the second ends normally.
            if (action == SynchronizeJob::CreateRemoveAndModifyFolders && restarts++ == 0) {
                script.end = StepScript::Restart;
                script.reason = QStringLiteral("failed to save");
            }
            return script;
        };
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.factory->log, (QStringList {"A20", "A21", "A20", "A21"}));
        QCOMPARE(typesOf(run.events),
                 (QList<Event::Type> {Event::SyncRestarted, Event::SyncCompleted}));
        // The reason given by the step travels in the event as its error message.
        QCOMPARE(run.events.first().at(0).value<Event>().get(Event::ErrorMessage).toString(),
                 QStringLiteral("failed to save"));
        QVERIFY(run.queue.isSyncSucceeded());
    }

    void reportedErrorsRestartWhenTheStepEnds_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("restarts");
        // Errors that are reported while the step goes on and ends normally: 404 and 412 lead to a
        // restart, 500 does not.
        QTest::newRow("404") << 404 << true;
        QTest::newRow("412") << 412 << true;
        QTest::newRow("500") << 500 << false;
    }

    void reportedErrorsRestartWhenTheStepEnds()
    {
        QFETCH(int, status);
        QFETCH(bool, restarts);
        QueueRun run(steps({20, 21}), {QStringLiteral("A")});
        int started = 0;
        run.factory->script = [&](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            // The error is reported on the first start of step 20 alone, so a restarted run can
            // succeed.
            if (action == SynchronizeJob::GetFolders && started++ == 0) {
                script.end = StepScript::ErrorThenDone;
                script.status = status;
                script.delayMs = 30;
            }
            return script;
        };
        run.queue.startSync();
        // The step goes on after reporting the error: nothing restarts yet.
        QTest::qWait(10);
        // After 10 of the step's 30 ms the error has been reported, but the step has not ended.
        QCOMPARE(run.factory->log, QStringList {"A20"});
        QCOMPARE(run.restarted.count(), 0);

        QVERIFY(run.waitForEnd());
        QCOMPARE(run.restarted.count(), restarts ? 1 : 0);
        // The restart comes before A21, so the log shows A20 twice and then A21.
        QCOMPARE(run.factory->log,
                 restarts ? (QStringList {"A20", "A20", "A21"}) : (QStringList {"A20", "A21"}));
        QVERIFY(run.queue.isSyncSucceeded());
        // The step ended normally, so the error handler is not asked, not even about the 500.
        QVERIFY(run.errors.errors.isEmpty());
    }

    void failuresAskTheErrorHandler_data()
    {
        QTest::addColumn<int>("severity");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<bool>("succeeded");
        // The severity answered by the error handler decides: a warning that is not fatal lets the
        // run go on and even succeed, the other two end it at the failed step.
        QTest::newRow("not fatal: the run goes on")
                << int(SyncNotification::UserWarningNotFatal) << QStringList {"A20", "A21"} << true;
        QTest::newRow("warning: the run ends")
                << int(SyncNotification::UserWarning) << QStringList {"A20"} << false;
        QTest::newRow("unexpected: the run ends")
                << int(SyncNotification::Unexpected) << QStringList {"A20"} << false;
    }

    void failuresAskTheErrorHandler()
    {
        QFETCH(int, severity);
        QFETCH(QStringList, log);
        QFETCH(bool, succeeded);
        QueueRun run(steps({20, 21}), {QStringLiteral("A")});
        // This is what the scripted handler will answer when the queue asks it about the failure.
        run.errors.severity = SyncNotification::Severity(severity);
        run.factory->script = [](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            if (action == SynchronizeJob::GetFolders) {
                script.end = StepScript::Fail;
                script.status = 500;
            }
            return script;
        };
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.factory->log, log);
        QCOMPARE(run.errors.errors.size(), 1);
        QCOMPARE(run.queue.isSyncSucceeded(), succeeded);
        // For these runs aborted and succeeded are opposites, also where a step failed but the run
        // went on.
        QCOMPARE(run.queue.isSyncAborted(), !succeeded);
        QCOMPARE(run.endCount(), 1);
        QCOMPARE(run.restarted.count(), 0);
        if (!succeeded) {
            QCOMPARE(typesOf(run.events), QList<Event::Type> {Event::SyncFailed});
            QCOMPARE(run.lastEvent().get(Event::SyncAction).toString(),
                     QStringLiteral("GetFolders"));
            QCOMPARE(run.lastEvent().get(Event::ApiRequestStatus).toInt(), 500);
        }
    }

    void cancelledJobEndsTheRunAtTheNextStep()
    {
        QueueRun run(steps({20, 21}), {QStringLiteral("A")});
        run.factory->script = [](SynchronizeJob::Action, const QString &) {
            StepScript script;
            script.delayMs = 30;
            return script;
        };
        run.queue.startSync();
        QVERIFY(run.queue.syncJob());
        // Cancelling the job marks the queue at once, but the running step may finish; the run
        // ends where A21 would have started.
        run.queue.syncJob()->cancel();
        QVERIFY(run.queue.pendingCancel());
        QVERIFY(run.waitForEnd(80));

        QCOMPARE(run.factory->log, QStringList {"A20"});
        QCOMPARE(run.endCount(), 1);
        QCOMPARE(run.jobFinished.count(), 1);
        QVERIFY(run.queue.isSyncAborted());
        QVERIFY(!run.queue.isSyncSucceeded());
        QCOMPARE(typesOf(run.events), QList<Event::Type> {Event::SyncFailed});
        QCOMPARE(run.lastEvent().get(Event::ErrorMessage).toString(),
                 QStringLiteral("sync cancelation requested"));
        // No step failed, so the event names none, and the error handler has nothing to judge.
        QVERIFY(!run.lastEvent().has(Event::SyncAction));
        QVERIFY(run.errors.errors.isEmpty());
    }

    void lateReportsAreIgnored()
    {
        // Done twice: the second report changes nothing.
        QueueRun twice(steps({20, 21}), {QStringLiteral("A")});
        twice.factory->script = [](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            // The first step reports its end twice at once, and the next one takes 50 ms. A second
            // report that counted would fall on A21 or end the run early.
            script.twice = action == SynchronizeJob::GetFolders;
            script.delayMs = action == SynchronizeJob::GetFolders ? -1 : 50;
            return script;
        };
        twice.queue.startSync();
        QVERIFY(twice.waitForEnd(80));
        QCOMPARE(twice.factory->log, (QStringList {"A20", "A21"}));
        QCOMPARE(twice.endCount(), 1);
        QCOMPARE(typesOf(twice.events), QList<Event::Type> {Event::SyncCompleted});

        // Reports of a step whose run was aborted under it.
        QueueRun aborted(steps({20, 21}), {QStringLiteral("A")});
        aborted.factory->script = [](SynchronizeJob::Action, const QString &) {
            StepScript script;
            // The step does not report by itself, so the reports below come from the test alone.
            script.end = StepScript::Never;
            return script;
        };
        aborted.queue.startSync();
        aborted.queue.abortSync(SyncError(QStringLiteral("data store closed")));
        // Before the event loop deletes the abandoned step.
        ScriptedAction *step = aborted.factory->actions.first();
        // The aborted step is told to stop but still exists until the event loop runs, so the
        // plain pointer may be used up to waitForEnd().
        QVERIFY(!step->inProgress());
        step->done();
        step->fail(httpError(500));
        // In a live run a 409 leads to a restart; here the log must stay at "A20".
        step->fail(httpError(409));
        QVERIFY(aborted.waitForEnd());
        QCOMPARE(aborted.factory->log, QStringList {"A20"});
        QCOMPARE(aborted.endCount(), 1);
        QCOMPARE(typesOf(aborted.events), QList<Event::Type> {Event::SyncFailed});
        QCOMPARE(aborted.lastEvent().get(Event::ErrorMessage).toString(),
                 QStringLiteral("data store closed"));
        QVERIFY(aborted.errors.errors.isEmpty());
    }

    // The steps of a run are made for it alone: once it ended, however it
    // ended, they go; steps another owner lends each run stay.
    void stepsOfAnEndedRunAreDeleted_data()
    {
        QTest::addColumn<int>("end");
        QTest::newRow("succeeded") << int(StepScript::Done);
        QTest::newRow("failed") << int(StepScript::Fail);
        QTest::newRow("restarted until it gave up") << int(StepScript::Restart);
        QTest::newRow("aborted while running") << int(StepScript::Never);
    }

    void stepsOfAnEndedRunAreDeleted()
    {
        QFETCH(int, end);
        QueueRun run(steps({20, 21}), {QStringLiteral("A")});
        run.factory->script = [end](SynchronizeJob::Action action, const QString &) {
            StepScript script;
            if (action == SynchronizeJob::CreateRemoveAndModifyFolders) {
                script.end = StepScript::End(end);
                script.status = 500;
                script.delayMs = 5;
            }
            return script;
        };
        run.queue.startSync();
        // The steps of a run are made together at its start, so step 21 exists before it runs.
        QCOMPARE(run.factory->actions.size(), 2);
        QObject owner;
        QPointer<ScriptedAction> lent = run.factory->actions.first();
        // Giving the step another parent marks it as lent: the queue must leave it alone when the
        // run ends.
        lent->setParent(&owner);
        if (end == StepScript::Never) {
            // Waits until step 21, which does not end by itself in this case, is running, so the
            // abort hits a started step.
            QTest::qWait(30);
            run.queue.abortSync(SyncError(QStringLiteral("data store closed")));
        }
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.queue.isSyncSucceeded(), end == StepScript::Done);
        QCOMPARE(run.restarted.count(), end == StepScript::Restart ? 3 : 0);
        // Every run made its own steps: 2, and 1 more per restart.
        QCOMPARE(run.factory->actions.size(), end == StepScript::Restart ? 8 : 2);
        // The pointers turn null on deletion, which shows which steps are gone; the lent one from
        // the first run must be the one left.
        for (const QPointer<ScriptedAction> &action : qAsConst(run.factory->actions)) {
            if (action != lent)
                QVERIFY(!action);
        }
        QVERIFY(lent);
    }

    // A queue that goes mid-run (with its store) cuts every step off: its
    // own are deleted, the annotation engine's lent one stays.
    void queueGoingMidRunDetachesEveryStep()
    {
        QObject owner;
        QList<QPointer<ScriptedAction>> made;
        {
            // The block ends the queue's life in the middle of the run; the owner and the list
            // outside it live on for the checks.
            QueueRun run(steps({20, 21}), {QStringLiteral("A")});
            run.factory->script = [](SynchronizeJob::Action action, const QString &) {
                StepScript script;
                if (action == SynchronizeJob::CreateRemoveAndModifyFolders)
                    script.end = StepScript::Never;
                return script;
            };
            run.queue.startSync();
            // Copied now, because the factory and its list go with the block.
            made = run.factory->actions;
            QCOMPARE(made.size(), 2);
            // Step 21 plays the lent one. It has not started yet, since startSync() goes no
            // further than step 20.
            made.last()->setParent(&owner);
            QVERIFY(run.queue.isSyncing());
        }
        // Gives the event loop a turn, so that deletions put off until then are done.
        QTest::qWait(10);
        QVERIFY(!made.first());
        QVERIFY(made.last());
        // The lent step is detached exactly once, even though the queue neither started nor
        // deleted it.
        QCOMPARE(made.last()->detachCount, 1);
    }

    void startWhileAStepRunsDoesNothing()
    {
        QueueRun run(steps({20}), {QStringLiteral("A")});
        run.factory->script = [](SynchronizeJob::Action, const QString &) {
            StepScript script;
            script.delayMs = 20;
            return script;
        };
        run.queue.startSync();
        // The second call comes while A20 is held open by its delay; it may neither start the step
        // again nor begin another run.
        run.queue.startSync();
        QVERIFY(run.waitForEnd());
        QCOMPARE(run.factory->log, QStringList {"A20"});
        QCOMPARE(run.endCount(), 1);
    }

    void stepsFeedTheJob()
    {
        QueueRun run(steps({1, 25}), {QStringLiteral("A")});
        run.factory->script = [](SynchronizeJob::Action, const QString &) {
            StepScript script;
            // The steps wait for the test, which reports their progress and end by hand.
            script.end = StepScript::Never;
            return script;
        };
        run.queue.startSync();
        ScriptedAction *documents = run.factory->actions.first();
        SynchronizeJob::Pointer job = run.queue.syncJob();
        QCOMPARE(job->progressMessage(), QStringLiteral("Retrieving documents "));
        QCOMPARE(job->completedSteps(), 0);
        // The total is the number of the last step plus one, 25 + 1, and not the two steps queued.
        QCOMPARE(job->totalSteps(), 26);
        documents->initProgress(4);
        documents->incrementProgress(1, QStringLiteral("(Lab)"));
        QCOMPARE(job->currentActionCompleted(), 1);
        QCOMPARE(job->currentActionTotal(), 4);
        documents->done();

        // The suffix of the earlier step fills the next step's text.
        QCOMPARE(job->completedSteps(), 1);
        QCOMPARE(job->totalSteps(), 26);
        // The next step starts from the event loop and not inside done(), so the text has to be
        // waited for.
        QTRY_COMPARE(job->progressMessage(),
                     QStringLiteral("Retrieving documents from folders (Lab)"));
        // Called by name through Qt's meta-object system. Two of eight give the 25% in the text,
        // and the numbers replace those of the step.
        QVERIFY(QMetaObject::invokeMethod(&run.queue, "progress", Q_ARG(int, 2), Q_ARG(int, 8)));
        QCOMPARE(job->progressMessage(),
                 QStringLiteral("Retrieving documents from folders (Lab) (2 of 8 - 25% done)"));

        // The queue drops its job here, but the test's own shared pointer keeps the job alive for
        // the comparisons below.
        run.queue.abortSync(SyncError(QStringLiteral("stop")));
        // Without a job, progress reports change nothing.
        ScriptedAction *links = run.factory->actions.last();
        links->initProgress(9);
        links->incrementProgress(3, QStringLiteral("later"));
        QVERIFY(QMetaObject::invokeMethod(&run.queue, "progress", Q_ARG(int, 5), Q_ARG(int, 6)));
        // Still the 2 of 8 from before the abort; neither the step's 3 of 9 nor the 5 of 6 has
        // arrived.
        QCOMPARE(job->currentActionCompleted(), 2);
        QCOMPARE(job->currentActionTotal(), 8);
        QCOMPARE(job->progressMessage(),
                 QStringLiteral("Retrieving documents from folders (Lab) (2 of 8 - 25% done)"));
    }

    void conflictResolutionAbortIsShown()
    {
        QueueRun run(steps({20}), {QStringLiteral("A")});
        // Called without a started run: the notification goes straight to the error handler, and
        // no end of a run is reported.
        run.queue.reportConflictResolutionAbortedError();
        QCOMPARE(run.errors.notifications.size(), 1);
        const auto notification = run.errors.notifications.first();
        QCOMPARE(notification->type(), SyncNotification::SyncConflict);
        QCOMPARE(notification->severity(), SyncNotification::UserWarning);
        QVERIFY(notification->detailsText().isEmpty());
        // The text is checked at its beginning and end, leaving open the part in between that
        // names where the changes were made.
        QVERIFY(notification->text().startsWith(
                QStringLiteral("Changes have been made in your library on ")));
        QVERIFY(notification->text().endsWith(
                QStringLiteral(" which conflict with your local changes.  Press 'Sync Library' "
                               "to resolve these conflicts manually.")));
        QCOMPARE(run.endCount(), 0);
    }
};

CORVANTA_TEST_CLASS(SyncQueueTest)
#include "tst_SyncQueue.moc"
