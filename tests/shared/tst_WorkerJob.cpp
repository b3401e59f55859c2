/*
 * Tests the life of a WorkerJob: its state, signals, cancelling, ownership and its run on a pool
 * thread. ThreeStepJob does the work and records the thread it ran on, and WorkerJobListener
 * records what arrives and on which thread. In the threaded tests one gate holds the job at its
 * start until the test is ready, and a second tells the test that run has come to its end. Signals
 * sent from the pool reach the listener only while the test's event loop runs, hence the QTRY
 * checks.
 */
#include "common/TestRegistry.h"

#include <QFuture>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <atomic>

#include "shared/jobs/WorkerJob.h"
#include "common/ThreadGate.h"

namespace {

// Reports three steps with a message each, then a summary, from whatever
// thread runs it; waits at its start when given a gate.
class ThreeStepJob : public WorkerJob
{
    Q_OBJECT

public:
    // The gates are borrowed and may be null; when given, they must outlive the run.
    explicit ThreeStepJob(ThreadGate *gate = nullptr, ThreadGate *done = nullptr)
        : m_gate(gate)
        , m_done(done)
    { }

    void run() override
    {
        // Stored before the gate and before any step, so a null value later proves that run was
        // never entered.
        m_runThread.store(QThread::currentThread());
        if (m_gate)
            m_gate->wait();
        // Cancelling is noticed between steps only. The message is set before the counter, so the
        // signal for "Step 1" still carries 0 completed steps and the next one 1; over three steps
        // that gives 0, 1, 1, 2, 2, 3.
        for (int step = 1; step <= 3 && !isCanceled(); ++step) {
            setProgressMessage(QStringLiteral("Step %1").arg(step));
            setProgress(step, 3);
        }
        // Reached after a cancel too. Warning and summary are set before finished is emitted, so
        // that its receivers can read them.
        addWarning(QStringLiteral("one warning"));
        setSummary("%n documents are already in your library", 3);
        emit finished();
        // The pool's own wait is hidden from the thread sanitizer; the test
        // waits here instead.
        if (m_done)
            m_done->open();
    }

    QThread *runThread() const { return m_runThread.load(); }

private:
    ThreadGate *m_gate;
    ThreadGate *m_done;
    std::atomic<QThread *> m_runThread {nullptr};
};

// Notes on which thread each signal of a job arrives, and the values it
// read from the job there.
class WorkerJobListener : public QObject
{
    Q_OBJECT

public:
    // The lists need no lock as long as the slots run on the listener's own thread, which is what
    // the test verifies.
    QList<QThread *> threads;
    QList<int> completed;
    QStringList messages;
    int finishedCount = 0;
    const char *summary = nullptr;

public slots:
    void onProgress(int done, int)
    {
        threads.append(QThread::currentThread());
        completed.append(done);
        // The message is not part of the signal but read from the job on arrival. The job may be
        // further on by then, so an entry can be newer than the step count beside it.
        messages.append(qobject_cast<WorkerJob *>(sender())->progressMessage());
    }
    void onFinished()
    {
        threads.append(QThread::currentThread());
        ++finishedCount;
        summary = qobject_cast<WorkerJob *>(sender())->summary();
    }
};

} // namespace

class WorkerJobTest : public QObject
{
    Q_OBJECT

private slots:
    void initialState()
    {
        WorkerJob::Pointer job(new ThreeStepJob);
        QCOMPARE(job->totalSteps(), 1);
        QCOMPARE(job->completedSteps(), 0);
        QVERIFY(!job->isCanceled());
        QVERIFY(job->summary() == nullptr);
        QCOMPARE(job->priority(), 0);
        QVERIFY(job->progressMessage().isEmpty());
        QVERIFY(job->warnings().isEmpty());
    }

    void progressMessageEmitsOnlyOnChange()
    {
        WorkerJob::Pointer job(new ThreeStepJob);
        QSignalSpy progress(job.data(), &WorkerJob::progressChanged);
        job->setProgress(2, 5);
        job->setProgressMessage(QStringLiteral("Reading"));
        job->setProgressMessage(QStringLiteral("Reading"));
        // One signal for the counters and one for the first "Reading"; repeating the same message
        // adds none. The message's signal carries the current counters, 2 of 5.
        QCOMPARE(progress.count(), 2);
        QCOMPARE(progress.at(1), QVariantList({2, 5}));
        QCOMPARE(job->progressMessage(), QStringLiteral("Reading"));
    }

    void cancelIsFinal()
    {
        WorkerJob::Pointer job(new ThreeStepJob);
        QSignalSpy canceled(job.data(), &WorkerJob::canceled);
        job->cancel();
        QVERIFY(job->isCanceled());
        QCOMPARE(canceled.count(), 1);
    }

    void lastHolderDeletesTheJob()
    {
        // QPointer does not keep the job alive and turns null when it is deleted, so it can watch
        // the shared pointers at work.
        QPointer<WorkerJob> watch;
        {
            WorkerJob::Pointer job(new ThreeStepJob);
            WorkerJob::Pointer second = job;
            watch = job.data();
            job.reset();
            QVERIFY(watch);
        }
        QVERIFY(!watch);
    }

    void asyncRunOfCanceledJobFinishesAtOnce()
    {
        WorkerJob::Pointer job(new ThreeStepJob);
        auto *steps = static_cast<ThreeStepJob *>(job.data());
        QSignalSpy finished(job.data(), &WorkerJob::finished);
        job->cancel();
        const QFuture<void> future = job->asyncRun();
        // Checked without running an event loop: finished is emitted inside asyncRun itself,
        // although run is never called.
        QCOMPARE(finished.count(), 1);
        QVERIFY(future.isStarted());
        QVERIFY(future.isFinished());
        QVERIFY(future.isCanceled());
        // Lets the pool empty first, so that a run started by mistake would have stored its thread
        // before the next check.
        QThreadPool::globalInstance()->waitForDone();
        QVERIFY(steps->runThread() == nullptr);
    }

    void asyncRunReportsToTheGuiThread()
    {
        // Declared before the job, so they are destroyed after the test's pointer to it.
        ThreadGate gate;
        ThreadGate done;
        WorkerJob::Pointer job(new ThreeStepJob(&gate, &done));
        auto *steps = static_cast<ThreeStepJob *>(job.data());
        WorkerJobListener listener;
        connect(job.data(), &WorkerJob::progressChanged, &listener, &WorkerJobListener::onProgress);
        connect(job.data(), &WorkerJob::finished, &listener, &WorkerJobListener::onFinished);

        QFuture<void> future = job->asyncRun();
        // Without this the job would wait at its start and done would never open.
        gate.open();
        QVERIFY(done.wait());
        future.waitForFinished();
        QVERIFY(!future.isCanceled());
        // Runs the event loop until finished arrives. The job emits it last, so the progress
        // signals have been delivered by then.
        QTRY_COMPARE(listener.finishedCount, 1);

        QVERIFY(steps->runThread() != QThread::currentThread());
        for (QThread *thread : qAsConst(listener.threads))
            QCOMPARE(thread, QThread::currentThread());
        // Each step emits twice: for its message and for its counters.
        QCOMPARE(listener.completed, QList<int>({0, 1, 1, 2, 2, 3}));
        // Only the last message is certain, since the earlier ones depend on how far the job was
        // when they were read.
        QCOMPARE(listener.messages.last(), QStringLiteral("Step 3"));
        QCOMPARE(listener.summary, "%n documents are already in your library");
    }

    void asyncRunKeepsTheJobAlive()
    {
        ThreadGate gate;
        ThreadGate done;
        WorkerJob::Pointer job(new ThreeStepJob(&gate, &done));
        QFuture<void> future = job->asyncRun();
        QPointer<WorkerJob> watch = job.data();
        // The job is still held at its gate, so only the pointer kept by asyncRun can keep it
        // alive here.
        job.reset();
        QVERIFY(watch);
        gate.open();
        QVERIFY(done.wait());
        future.waitForFinished();
        // Tries again for a while, because the last pointer may be dropped a little after the
        // future ends.
        QTRY_VERIFY(!watch);
    }

    void warningsAndSummary()
    {
        WorkerJob::Pointer job(new ThreeStepJob);
        // Called directly, run works on the test's thread and has done everything when it returns.
        job->run();
        QCOMPARE(job->warnings(), QStringList({"one warning"}));
        QCOMPARE(job->summary(), "%n documents are already in your library");
        QCOMPARE(job->summaryCount(), 3);
        QCOMPARE(job->completedSteps(), 3);
        QCOMPARE(job->totalSteps(), 3);
    }
};

CORVANTA_TEST_CLASS(WorkerJobTest)
#include "tst_WorkerJob.moc"
