/*
 * Tests how TaskThread orders, runs, cancels and waits for tasks, and how RunWorkerJobTask carries
 * a WorkerJob through it. JournalTask writes its steps into a TaskThreadJournal shared between
 * threads, and the cases compare those entries with the expected order. ThreadGate objects hold a
 * task inside run(), so that a case can queue, pause or cancel at a known moment instead of hoping
 * for good timing. A TaskThread that was never started works through its tasks on the caller's
 * thread, and several cases use this to get a result without any concurrency.
 */
#include "common/TestRegistry.h"

#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>
#include <mutex>

#include "shared/jobs/RunWorkerJobTask.h"
#include "shared/jobs/TaskThread.h"
#include "shared/jobs/WorkerJob.h"
#include "common/ThreadGate.h"

namespace {

// What the tasks of one test did, in order, from whichever thread.
class TaskThreadJournal
{
public:
    // Locked because tasks append from the task thread while the test may be reading.
    void add(const QString &entry)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.append(entry);
    }
    // Returns a copy taken under the lock, so the caller can go through it while tasks keep adding
    // entries.
    QStringList entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }

private:
    // Mutable so that the const entries() can lock it.
    mutable std::mutex m_mutex;
    QStringList m_entries;
};

// Records "run", "cancel" and "finish" under its label; a task with a gate
// blocks in run() until the gate opens, after telling that it started.
class JournalTask : public Task
{
public:
    // The journal is not owned and has to live until the task has made its last entry.
    JournalTask(TaskThreadJournal *journal, const QString &label, int priority = 0)
        : m_journal(journal)
        , m_label(label)
    {
        setPriority(priority);
    }

    void run() override
    {
        // Stored before anything else, so a null runThread() means that run() was never entered.
        m_runThread.store(QThread::currentThread());
        m_journal->add(m_label + QLatin1String(" run"));
        if (m_gate) {
            // Opened after the "run" entry is written, so whoever returns from waitUntilStarted()
            // can rely on that entry being there.
            m_started.open();
            m_gate->wait();
        }
        m_journal->add(m_label + QLatin1String(" done"));
    }
    void cancel() override
    {
        // The override would otherwise replace the base class's own handling of a cancel, which
        // isCanceled() is expected to reflect.
        Task::cancel();
        m_journal->add(m_label + QLatin1String(" cancel"));
    }
    // Expected for tasks canceled in the queue as well, so a "finish" entry alone does not show
    // that the task ran.
    void finish() override { m_journal->add(m_label + QLatin1String(" finish")); }

    // To be called before the task is queued: the pointer is neither atomic nor locked, and run()
    // reads it on the task thread. The gate must outlive the run.
    void blockOn(ThreadGate *gate) { m_gate = gate; }
    // Useful for a task with a gate alone; without one, m_started is never opened.
    bool waitUntilStarted() { return m_started.wait(); }
    QThread *runThread() const { return m_runThread.load(); }

private:
    TaskThreadJournal *m_journal;
    QString m_label;
    ThreadGate *m_gate = nullptr;
    ThreadGate m_started;
    // Atomic because the task thread writes it and the test thread reads it.
    std::atomic<QThread *> m_runThread {nullptr};
};

// A job that counts its runs and notes whether it saw itself canceled.
class CountingJob : public WorkerJob
{
    Q_OBJECT

public:
    void run() override
    {
        ++m_runs;
        // Keeps what the latest run saw at its start; a cancel that comes later in the run is not
        // noted.
        m_sawCancel.store(isCanceled());
        if (!isCanceled())
            setProgress(1, 1);
        // Emitted for a canceled job too, so that whoever waits for the job hears of its end.
        emit finished();
    }
    int runs() const { return m_runs.load(); }
    bool sawCancel() const { return m_sawCancel.load(); }

private:
    std::atomic<int> m_runs {0};
    std::atomic<bool> m_sawCancel {false};
};

} // namespace

class TaskThreadTest : public QObject
{
    Q_OBJECT

private:
    // Starts the thread and blocks it in a first task, so that later tasks
    // queue up behind it.
    static QSharedPointer<JournalTask> occupy(TaskThread &thread, TaskThreadJournal &journal,
                                              ThreadGate &gate)
    {
        QSharedPointer<JournalTask> busy(new JournalTask(&journal, QStringLiteral("busy")));
        busy->blockOn(&gate);
        thread.start();
        thread.enqueue(busy);
        // QVERIFY would leave the function with a plain return, which cannot compile in one that
        // returns a value, hence qFatal.
        if (!busy->waitUntilStarted())
            qFatal("the task thread did not start its first task");
        return busy;
    }

private slots:
    void queuedTasksRunByPriority_data()
    {
        QTest::addColumn<bool>("asOneBatch");
        // Both ways of queuing must end in the same order, so the rows share one expected result.
        QTest::newRow("one by one") << false;
        QTest::newRow("as one batch") << true;
    }

    void queuedTasksRunByPriority()
    {
        QFETCH(bool, asOneBatch);
        // Declared before the thread and thus destroyed after it, so tasks that end during the
        // thread's destruction can still write here.
        TaskThreadJournal journal;
        ThreadGate gate;
        TaskThread thread;
        occupy(thread, journal, gate);
        // Queued before: an equal that comes later goes behind it.
        thread.enqueue(Task::Pointer(new JournalTask(&journal, QStringLiteral("p3 waiting"), 3)));

        // Created after "busy" and "p3 waiting" were queued, so it counts the four tasks below and
        // no others.
        QSignalSpy queuedSpy(&thread, &TaskThread::taskQueued);
        const QList<QPair<QString, int>> tasks = {{QStringLiteral("p1"), 1},
                                                  {QStringLiteral("p5 first"), 5},
                                                  {QStringLiteral("p5 second"), 5},
                                                  {QStringLiteral("p3"), 3}};
        QVector<Task::Pointer> queued;
        for (const auto &task : tasks)
            queued.append(Task::Pointer(new JournalTask(&journal, task.first, task.second)));
        if (asOneBatch) {
            thread.enqueue(queued);
        } else {
            for (const Task::Pointer &task : qAsConst(queued))
                thread.enqueue(task);
        }
        QCOMPARE(queuedSpy.count(), queued.size());
        // The signals follow the order of handing over, not the priority. The states can be
        // checked without a race because the gate is still shut and the thread cannot take the
        // next task.
        for (int i = 0; i < queued.size(); ++i) {
            QCOMPARE(queuedSpy.at(i).at(0).value<Task::Pointer>(), queued.at(i));
            QCOMPARE(queued.at(i)->state(), Task::Queued);
        }
        gate.open();
        thread.waitForDone();

        QStringList runs;
        for (const QString &entry : journal.entries()) {
            // Four characters are cut, the length of " run": "p5 first run" becomes "p5 first".
            if (entry.endsWith(QLatin1String(" run")))
                runs.append(entry.chopped(4));
        }
        // The running task is never interrupted; equals keep their order.
        QCOMPARE(runs, QStringList({"busy", "p5 first", "p5 second", "p3 waiting", "p3", "p1"}));
    }

    void taskStates()
    {
        TaskThreadJournal journal;
        TaskThread thread;
        // The thread is not started in this case, so the task stays Queued until waitForDone()
        // runs it right here.
        Task::Pointer task(new JournalTask(&journal, QStringLiteral("t")));
        QCOMPARE(task->state(), Task::Created);
        thread.enqueue(task);
        QCOMPARE(task->state(), Task::Queued);
        thread.waitForDone();
        QCOMPARE(task->state(), Task::Finished);
        // JournalTask sets no name, so the default one has to contain the class name.
        QVERIFY(task->name().contains(QLatin1String("JournalTask")));
    }

    void waitForDoneReturnsOnlyWhenIdle_data()
    {
        QTest::addColumn<bool>("queueAnother");
        QTest::newRow("task running, queue empty") << false;
        QTest::newRow("task running, one queued") << true;
    }

    void waitForDoneReturnsOnlyWhenIdle()
    {
        QFETCH(bool, queueAnother);
        TaskThreadJournal journal;
        ThreadGate gate;
        TaskThread thread;
        occupy(thread, journal, gate);
        if (queueAnother)
            thread.enqueue(Task::Pointer(new JournalTask(&journal, QStringLiteral("queued"))));

        std::atomic<bool> returned {false};
        // The call blocks while the gate is shut, so it needs a thread of its own; the test thread
        // has to stay free to open the gate.
        std::unique_ptr<QThread> waiter(QThread::create([&] {
            thread.waitForDone();
            returned.store(true);
        }));
        waiter->start();
        // Gives a waitForDone() that returns too early time to show itself.
        QTest::qWait(100);
        QVERIFY(!returned.load());

        gate.open();
        QVERIFY(waiter->wait(10000));
        QVERIFY(returned.load());
        // Not just run() but also finish() must be over when the wait returns.
        QVERIFY(journal.entries().contains(QStringLiteral("busy finish")));
        // Without a second task the entry must be missing, with one it must be there: the wait
        // covers tasks still in the queue, not just the running one.
        QCOMPARE(journal.entries().contains(QStringLiteral("queued finish")), queueAnother);
        QVERIFY(thread.isRunning());
    }

    void waitForDoneOnIdleThreadReturnsAtOnce()
    {
        TaskThread thread;
        thread.start();
        // Nothing is queued or running, so there is no finishing task that could wake a waiter;
        // the call has to notice this by itself.
        thread.waitForDone();
        QVERIFY(thread.isRunning());
    }

    void waitForDoneWithoutThreadRunsOnCaller()
    {
        TaskThreadJournal journal;
        TaskThread thread;
        QSignalSpy finished(&thread, &TaskThread::taskFinished);
        QSharedPointer<JournalTask> low(new JournalTask(&journal, QStringLiteral("low"), 1));
        QSharedPointer<JournalTask> high(new JournalTask(&journal, QStringLiteral("high"), 2));
        thread.enqueue(low);
        thread.enqueue(high);
        thread.waitForDone();

        // Priority counts here as well: "high" was queued second but runs first, and each task is
        // finished before the next one starts.
        QCOMPARE(journal.entries(),
                 QStringList({"high run", "high done", "high finish", "low run", "low done",
                              "low finish"}));
        QCOMPARE(low->runThread(), QThread::currentThread());
        QCOMPARE(finished.count(), 2);
        QVERIFY(!thread.isRunning());
    }

    void cancelRunningThreadWithQueuedTasks()
    {
        TaskThreadJournal journal;
        ThreadGate gate;
        TaskThread thread;
        // Counted on the task thread itself, ordered by its own atomic.
        std::atomic<int> finished {0};
        // The direct connection counts on the emitting thread. A queued one would not be delivered
        // in time, since this test blocks in wait() without running its event loop.
        connect(
                &thread, &TaskThread::taskFinished, this, [&finished] { ++finished; },
                Qt::DirectConnection);
        QSharedPointer<JournalTask> busy = occupy(thread, journal, gate);
        QList<QSharedPointer<JournalTask>> queued;
        for (int i = 1; i <= 3; ++i) {
            queued.append(QSharedPointer<JournalTask>(
                    new JournalTask(&journal, QStringLiteral("q%1").arg(i))));
            thread.enqueue(queued.last());
        }

        // The gate still holds the first task, so q1 to q3 are certain to be in the queue when the
        // cancel comes.
        thread.cancel();
        QVERIFY(busy->isCanceled());
        // A cancel does not free a task that is waiting at its gate, so without this the thread
        // could not end.
        gate.open();
        QVERIFY(thread.wait(TestTime::scaled(10000)));

        // The busy task and the three queued ones: taskFinished is emitted for tasks that were
        // canceled before they ran, too.
        QCOMPARE(finished.load(), 4);
        const QStringList entries = journal.entries();
        for (const auto &task : qAsConst(queued)) {
            QVERIFY(task->isCanceled());
            QCOMPARE(task->state(), Task::Finished);
            // Null shows that the task was canceled and finished without ever running.
            QVERIFY(task->runThread() == nullptr);
        }
        for (const char *label : {"q1", "q2", "q3"}) {
            QVERIFY(entries.contains(QStringLiteral("%1 cancel").arg(QLatin1String(label))));
            QVERIFY(entries.contains(QStringLiteral("%1 finish").arg(QLatin1String(label))));
        }
        // Canceling does not break off run(); this task does not check the flag and so gets to its
        // end.
        QVERIFY(entries.contains(QStringLiteral("busy done")));
        // The cancel flag is cleared when the thread ends, which leaves the thread ready for
        // another start.
        QVERIFY(!thread.isCanceled());
    }

    void cancelIdleThreadEndsIt()
    {
        TaskThread thread;
        thread.start();
        // Lets the thread settle into waiting for work, so that the cancel has to wake it.
        QTest::qWait(20);
        thread.cancel();
        QVERIFY(thread.wait(TestTime::scaled(10000)));
        QVERIFY(!thread.isCanceled());
    }

    void cancelQueuesDeferredTasksFirst()
    {
        TaskThreadJournal journal;
        TaskThread thread;
        QSignalSpy queuedSpy(&thread, &TaskThread::taskQueued);
        QSignalSpy finished(&thread, &TaskThread::taskFinished);
        QSharedPointer<JournalTask> first(new JournalTask(&journal, QStringLiteral("first")));
        QSharedPointer<JournalTask> second(new JournalTask(&journal, QStringLiteral("second")));
        thread.enqueueLater(first);
        thread.enqueueLater(second);
        // Nothing is queued yet, because enqueueLater() waits for the event loop, which has not
        // run.
        QCOMPARE(queuedSpy.count(), 0);

        thread.cancel();
        // Tasks that were still deferred are not dropped: they are queued, then canceled and
        // finished on the caller's thread. That gives two signals of each kind and no "run" entry.
        QCOMPARE(queuedSpy.count(), 2);
        QCOMPARE(finished.count(), 2);
        QCOMPARE(journal.entries(),
                 QStringList({"first cancel", "first finish", "second cancel", "second finish"}));
        QVERIFY(!thread.isCanceled());

        // The single shots left behind find nothing to queue.
        QTest::qWait(10);
        QCOMPARE(queuedSpy.count(), 2);
    }

    void enqueueLaterQueuesOnTheEventLoop()
    {
        TaskThreadJournal journal;
        TaskThread thread;
        QSignalSpy queuedSpy(&thread, &TaskThread::taskQueued);
        thread.enqueueLater(Task::Pointer(new JournalTask(&journal, QStringLiteral("a"))));
        thread.enqueueLater(Task::Pointer(new JournalTask(&journal, QStringLiteral("b"))));
        QCOMPARE(queuedSpy.count(), 0);
        // The macro runs the event loop while it waits, which is what gets the deferred tasks
        // queued.
        QTRY_COMPARE(queuedSpy.count(), 2);
        // The thread was never started, so both tasks run here; their priorities are equal and
        // they keep their order.
        thread.waitForDone();
        QCOMPARE(journal.entries(),
                 QStringList({"a run", "a done", "a finish", "b run", "b done", "b finish"}));
    }

    void threadStartedAfterCancelOfStoppedThreadKeepsRunning()
    {
        // Tasks canceled on the caller's thread must not leave their permits
        // behind: a later start would take one for a cancel and end at once.
        TaskThreadJournal journal;
        TaskThread thread;
        for (int i = 0; i < 3; ++i)
            thread.enqueue(Task::Pointer(new JournalTask(&journal, QStringLiteral("old"))));
        thread.cancel();

        thread.start();
        // Long enough for a leftover permit to end the thread, which the next check would then
        // notice.
        QTest::qWait(100);
        QVERIFY(thread.isRunning());
        QSharedPointer<JournalTask> next(new JournalTask(&journal, QStringLiteral("next")));
        thread.enqueue(next);
        thread.waitForDone();
        QCOMPARE(next->state(), Task::Finished);
        // A TaskThread is itself a QThread, so this proves that the task ran on it and not on the
        // waiting caller.
        QCOMPARE(next->runThread(), static_cast<QThread *>(&thread));
    }

    // A second cancel that comes while the thread is ending (its loop is
    // over, isRunning() still true) must leave nothing for the next start:
    // no cancel flag that cancels the next task, no permit that ends it.
    void cancelAsTheThreadEndsLeavesNothingBehind()
    {
        TaskThread thread;
        // The moment aimed at is very short and not hit in every round, hence the many
        // repetitions; the round number is printed on failure.
        for (int round = 0; round < 200; ++round) {
            TaskThreadJournal journal;
            thread.start();
            QVERIFY(TestTime::waitFor([&thread] { return thread.isRunning(); }, 5000));
            thread.cancel();
            // The loop clears the flag as it ends; cancel again right then.
            while (thread.isCanceled()) { }
            thread.cancel();
            QVERIFY(thread.wait(TestTime::scaled(5000)));
            QVERIFY2(!thread.isCanceled(), qPrintable(QString::number(round)));

            QSharedPointer<JournalTask> next(new JournalTask(&journal, QStringLiteral("next")));
            // Queued before the start, so a cancel flag left from the previous run would strike
            // this very task.
            thread.enqueue(next);
            thread.start();
            thread.waitForDone();
            QVERIFY2(journal.entries().endsWith(QStringLiteral("next finish")),
                     qPrintable(QString::number(round)));
            // A canceled task also ends with "finish"; the "done" entry proves that this one
            // really ran.
            QVERIFY2(journal.entries().contains(QStringLiteral("next done")),
                     qPrintable(QString::number(round)));
            QCOMPARE(next->runThread(), static_cast<QThread *>(&thread));
            // The thread has to be over before this round's journal goes out of scope and before
            // the next round starts it again.
            thread.cancel();
            QVERIFY(thread.wait(TestTime::scaled(5000)));
        }
    }

    void pauseAndResume()
    {
        TaskThreadJournal journal;
        TaskThread thread;
        thread.start();
        // pause() returns the task that is running, and null when there is none.
        QVERIFY(thread.pause().isNull());

        QSharedPointer<JournalTask> task(new JournalTask(&journal, QStringLiteral("t")));
        thread.enqueue(task);
        QTest::qWait(100);
        // While paused, the thread accepts tasks into its queue but does not take them out.
        QVERIFY(journal.entries().isEmpty());

        thread.resume();
        thread.waitForDone();
        QCOMPARE(journal.entries(), QStringList({"t run", "t done", "t finish"}));
    }

    void pauseReturnsTheRunningTask()
    {
        TaskThreadJournal journal;
        ThreadGate gate;
        TaskThread thread;
        QSharedPointer<JournalTask> busy = occupy(thread, journal, gate);
        // The gate keeps the first task running, so it must be the one returned. The cast is there
        // because pause() hands back a pointer to the base class.
        QCOMPARE(thread.pause(), busy.staticCast<Task>());
        thread.resume();
        gate.open();
        thread.waitForDone();
    }

    void destroyingPausedThreadDoesNotHang()
    {
        TaskThreadJournal journal;
        QSharedPointer<JournalTask> task(new JournalTask(&journal, QStringLiteral("t")));
        {
            // The inner scope destroys the thread while it is paused with a task waiting. The task
            // and the journal live outside it, so the outcome can still be read.
            TaskThread thread;
            thread.start();
            thread.pause();
            thread.enqueue(task);
        }
        // The destructor cancels and finishes the waiting task without running it.
        QCOMPARE(journal.entries(), QStringList({"t cancel", "t finish"}));
    }

    void autoStart()
    {
        TaskThreadJournal journal;
        TaskThread thread;
        thread.setAutoStart(true);
        QSharedPointer<JournalTask> task(new JournalTask(&journal, QStringLiteral("t")));
        thread.enqueue(task);
        // The call to enqueue() has started the thread; start() is not called in this case.
        QVERIFY(thread.isRunning());
        thread.waitForDone();
        QCOMPARE(task->runThread(), static_cast<QThread *>(&thread));
    }

    void workerJobCanceledInQueueRunsOnceFromFinish()
    {
        TaskThread thread;
        WorkerJob::Pointer job(new CountingJob);
        // Gives access to the counters; the shared pointer keeps the ownership.
        auto *counting = static_cast<CountingJob *>(job.data());
        QSignalSpy jobFinished(job.data(), &WorkerJob::finished);
        Task::Pointer task(new RunWorkerJobTask(job));
        thread.enqueue(task);

        // The task never gets to run, so its finish() has to run the job. The job then sees that
        // it is canceled and still emits finished(), exactly once.
        thread.cancel();
        QCOMPARE(counting->runs(), 1);
        QVERIFY(counting->sawCancel());
        QCOMPARE(jobFinished.count(), 1);
    }

    void workerJobRunNormallyRunsOnce()
    {
        TaskThread thread;
        thread.start();
        WorkerJob::Pointer job(new CountingJob);
        auto *counting = static_cast<CountingJob *>(job.data());
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(job)));
        thread.waitForDone();
        // The counterpart to the case above: after a normal run, finish() must not run the job a
        // second time.
        QCOMPARE(counting->runs(), 1);
        QVERIFY(!counting->sawCancel());
    }

    void workerJobCanceledByThreadWhileRunning()
    {
        // A job running on the thread hears the thread's cancel.
        TaskThread thread;
        thread.start();
        ThreadGate started;
        ThreadGate release;
        // A local class cannot have Q_OBJECT, but it can still emit the finished() signal it
        // inherits.
        class WaitingJob : public WorkerJob
        {
        public:
            WaitingJob(ThreadGate *started, ThreadGate *release)
                : m_started(started)
                , m_release(release)
            { }
            void run() override
            {
                m_started->open();
                m_release->wait();
                emit finished();
            }
            ThreadGate *m_started;
            ThreadGate *m_release;
        };
        WorkerJob::Pointer job(new WaitingJob(&started, &release));
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(job)));
        // Makes sure the job is inside run(); otherwise the cancel could reach it while it was
        // still in the queue.
        QVERIFY(started.wait());
        thread.cancel();
        QVERIFY(job->isCanceled());
        // Opened after the check, so the job was certainly still running when it was seen as
        // canceled.
        release.open();
        QVERIFY(thread.wait(TestTime::scaled(10000)));
    }
};

CORVANTA_TEST_CLASS(TaskThreadTest)
#include "tst_TaskThread.moc"
