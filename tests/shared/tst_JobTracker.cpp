/*
 * Drives a JobTracker widget through adding, progress, finish and cancel, and reads the outcome
 * from its child label, progress bar, cancel button and signals. Many tests end a job by hand
 * through finish(), which emits finished() and delivers the queued call at once, so they need
 * neither a running event loop nor a thread. Two tests instead run TrackedJob objects on a
 * TaskThread and wait for the queued signals. Time comes from m_now through the clock that
 * prepare() installs, and the tests of summary age move it themselves. The last test covers
 * JobsBatchTracker alone.
 */
#include "common/TestRegistry.h"

#include <QProgressBar>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>

#include "shared/jobs/JobsBatchTracker.h"
#include "shared/jobs/RunWorkerJobTask.h"
#include "shared/jobs/TaskThread.h"
#include "shared/jobs/WorkerJob.h"
#include "shared/system/Platform.h"
#include "common/TestTime.h"
#include "common/ThreadGate.h"
#include "ui/jobs/CancelButton.h"
#include "ui/jobs/JobTracker.h"
#include "ui/widgets/LabelWithElide.h"

namespace {

// The tracker puts the summed count in place of %n. The jobs here share this one text, which lets
// the tests expect a single message with a total, such as 2 + 1 giving "3 documents".
const char trackerSummaryText[] = "%n documents are already in your library";

// A job whose steps, message and summary the test sets; when run it reports
// one step per count, waits at its gate when it has one, and ends.
class TrackedJob : public WorkerJob
{
    Q_OBJECT

public:
    // The gate is borrowed, not owned: it must outlive run(), and null means the job does not
    // wait.
    explicit TrackedJob(int priority = 0, ThreadGate *gate = nullptr)
        : m_gate(gate)
    {
        setPriority(priority);
    }

    void run() override
    {
        // Counted before the wait, so a test can see that the job has started while the gate still
        // holds it.
        ++m_runs;
        if (m_gate)
            m_gate->wait();
        // Cancellation is checked before each step, so a job canceled before this loop reports no
        // step at all.
        for (int step = 1; step <= 4 && !isCanceled(); ++step)
            setProgress(step, 4);
        // Summary and finished() come after the loop whether or not the job was canceled; the
        // tracker drops a job only on finished(), so leaving it out would keep a canceled job
        // active forever. The summary goes first, as the tracker uses it when the job ends.
        setSummary(trackerSummaryText, 2);
        emit finished();
    }

    int runs() const { return m_runs.load(); }

private:
    ThreadGate *m_gate;
    // Atomic because run() raises it on the task thread while the test thread polls runs().
    std::atomic<int> m_runs {0};
};

WorkerJob::Pointer trackedJob(int priority = 0)
{
    return WorkerJob::Pointer(new TrackedJob(priority));
}

} // namespace

class JobTrackerTest : public QObject
{
    Q_OBJECT

private:
    // The current time as the trackers see it. The clock reads this member at the moment of the
    // call, so assigning to it moves the time of a tracker that already exists.
    QDateTime m_now;

    // A tracker wide enough to show its whole text, on a clock of the test.
    void prepare(JobTracker &tracker, bool visible = true)
    {
        // A fixed start in UTC keeps the age of a summary independent of the machine's clock and
        // time zone. Visibility matters too: a hidden tracker displays a summary as soon as a job
        // ends, a visible one waits for the last job.
        m_now = QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC);
        tracker.setClock([this] { return m_now; });
        tracker.resize(1600, 30);
        if (visible)
            tracker.show();
    }

    static QString labelText(JobTracker &tracker)
    {
        return tracker.findChild<LabelWithElide *>()->text();
    }

    static QProgressBar *progressBar(JobTracker &tracker)
    {
        return tracker.findChild<QProgressBar *>();
    }

    // The job ends; its queued finished() reaches the tracker.
    static void finish(JobTracker &tracker, const WorkerJob::Pointer &job)
    {
        // Only the signal is emitted; run() is not called, so steps and summary stay as the test
        // set them. The connection to the tracker is queued, hence the next line, which delivers
        // just the pending calls for this tracker and leaves other events alone.
        emit job->finished();
        QCoreApplication::sendPostedEvents(&tracker, QEvent::MetaCall);
    }

private slots:
    void labelCountsTheJobs_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("finishedFirst");
        QTest::addColumn<QString>("label");
        const QString importing = QStringLiteral("Importing file %1 of %2");
        // %1 becomes the number of finished jobs plus one and %2 the number of all jobs in the
        // group, so two jobs with none finished read "1 of 2".
        QTest::newRow("two jobs") << QStringList({importing, importing}) << 0
                                  << "Importing file 1 of 2";
        QTest::newRow("first of two finished")
                << QStringList({importing, importing}) << 1 << "Importing file 2 of 2";
        QTest::newRow("three jobs")
                << QStringList({importing, importing, importing}) << 0 << "Importing file 1 of 3";
        // While jobs with different texts are running no single text fits, and the label falls
        // back to a neutral wording with the same numbers.
        QTest::newRow("mixed texts")
                << QStringList({importing, "Scanning Folders"}) << 0 << "Completed 1 of 2 tasks";
        // Once only one text is left among the running jobs, that text is used again, but the two
        // finished jobs with the other text still count: 2 + 1 = 3 of 3.
        QTest::newRow("mixed texts, two of three finished")
                << QStringList({importing, importing, "Exporting %1 of %2"}) << 2
                << "Exporting 3 of 3";
    }

    void labelCountsTheJobs()
    {
        QFETCH(QStringList, texts);
        QFETCH(int, finishedFirst);
        QFETCH(QString, label);
        JobTracker tracker;
        prepare(tracker);
        QList<WorkerJob::Pointer> jobs;
        for (const QString &text : qAsConst(texts)) {
            jobs.append(trackedJob());
            // One call per job, so the totals in the label must add up across separate calls.
            tracker.addJobs({jobs.last()}, text);
        }
        for (int i = 0; i < finishedFirst; ++i)
            finish(tracker, jobs.at(i));
        QCOMPARE(labelText(tracker), label);
        QCOMPARE(tracker.activeJobs(), texts.size() - finishedFirst);
    }

    void eachJobIsTrackedOnce()
    {
        JobTracker tracker;
        prepare(tracker);
        QSignalSpy added(&tracker, &JobTracker::jobAdded);
        const WorkerJob::Pointer job = trackedJob();
        tracker.addJob(job);
        // A job already tracked and a null pointer are both skipped. The text "again" is not taken
        // over either, as the label below shows the wording for a job added without a text.
        tracker.addJobs({job, WorkerJob::Pointer()}, QStringLiteral("again"));
        tracker.addJobs({}, QStringLiteral("nothing"));
        QCOMPARE(tracker.activeJobs(), 1);
        QCOMPARE(added.count(), 1);
        QCOMPARE(labelText(tracker), QStringLiteral("Completed 1 of 1 tasks"));

        // A finished() from a job that is not tracked changes nothing.
        QSignalSpy allFinished(&tracker, &JobTracker::allJobsFinished);
        const WorkerJob::Pointer stranger = trackedJob();
        // Connected by hand to reach the slot with a sender the tracker does not know. Both
        // objects live on this thread, so the slot runs inside the emit and the counts can be
        // compared straight away.
        connect(stranger.data(), &WorkerJob::finished, &tracker, &JobTracker::workerJobFinished);
        emit stranger->finished();
        QCOMPARE(tracker.activeJobs(), 1);
        QCOMPARE(allFinished.count(), 0);
    }

    void higherPriorityTakesOverTheDisplay()
    {
        JobTracker tracker;
        prepare(tracker);
        const WorkerJob::Pointer first = trackedJob(0);
        const WorkerJob::Pointer second = trackedJob(0);
        tracker.addJobs({first, second}, QStringLiteral("Importing file %1 of %2"));
        finish(tracker, first);

        const WorkerJob::Pointer sync = trackedJob(1);
        // Set before the job is added: the tracker must pick up progress that was reported before
        // it began to listen.
        sync->setProgress(1, 8);
        tracker.addJobs({sync}, QStringLiteral("Synchronizing - Step %1 of %2"));
        // Label and bar cover the group with the highest priority only: 1 of 1 and 8 steps,
        // although a job of priority 0 is still running.
        QCOMPARE(labelText(tracker), QStringLiteral("Synchronizing - Step 1 of 1"));
        QCOMPARE(progressBar(tracker)->maximum(), 8);
        sync->setProgressMessage(QStringLiteral("Sending changes"));
        QCOMPARE(labelText(tracker), QStringLiteral("Sending changes"));

        finish(tracker, sync);
        // The lower group kept its count while it was out of view, so its finished first job makes
        // this 2 of 2.
        QCOMPARE(labelText(tracker), QStringLiteral("Importing file 2 of 2"));
    }

    void progressSpansTheGroup()
    {
        JobTracker tracker;
        prepare(tracker);
        const WorkerJob::Pointer big = trackedJob();
        const WorkerJob::Pointer small = trackedJob();
        const WorkerJob::Pointer stepless = trackedJob();
        big->setProgress(3, 10);
        small->setProgress(2, 5);
        stepless->setProgress(0, 0);
        tracker.addJobs({big, small}, QStringLiteral("Importing file %1 of %2"));
        // Both maximum and value are sums over the group: 10 + 5 = 15 steps, of which 3 + 2 = 5
        // are done.
        QCOMPARE(progressBar(tracker)->maximum(), 15);
        QCOMPARE(progressBar(tracker)->value(), 5);

        // Progress of a running job moves the bar.
        small->setProgress(4, 5);
        QCOMPARE(progressBar(tracker)->value(), 7);

        big->setProgress(10, 10);
        finish(tracker, big);
        // A finished job keeps its steps in both sums, so the bar does not jump back: 10 + 4 = 14
        // of 15.
        QCOMPARE(progressBar(tracker)->maximum(), 15);
        QCOMPARE(progressBar(tracker)->value(), 14);

        // Among other jobs a job without steps counts as one.
        tracker.addJobs({stepless}, QStringLiteral("Importing file %1 of %2"));
        QCOMPARE(progressBar(tracker)->maximum(), 16);
    }

    void loneJobWithoutStepsIsBusy()
    {
        JobTracker tracker;
        prepare(tracker);
        const WorkerJob::Pointer job = trackedJob();
        job->setProgress(0, 0);
        job->setProgressMessage(QStringLiteral("Looking up metadata"));
        tracker.addJobs({job}, QStringLiteral("Importing file %1 of %2"));
        // Minimum and maximum both 0 make QProgressBar show its busy indicator. Counting the job
        // as one step, as happens among other jobs, would show an idle bar instead.
        QCOMPARE(progressBar(tracker)->minimum(), 0);
        QCOMPARE(progressBar(tracker)->maximum(), 0);
        QCOMPARE(labelText(tracker), QStringLiteral("Looking up metadata"));
    }

    void summariesAddUpWithinThirtySeconds()
    {
        JobTracker tracker;
        // Hidden, so that each summary is displayed as it is built.
        prepare(tracker, false);
        QSignalSpy summaries(&tracker, &JobTracker::displaySummary);
        // Pairs of the second at which a job ends and its count. The totals run 2, 2 + 1 = 3, 3 +
        // 4 = 7; the last job ends 30 seconds after the one before, which is no longer within the
        // limit, so the sum starts again at 3.
        const QList<QPair<int, int>> finishes = {{0, 2}, {10, 1}, {29, 4}, {59, 3}};
        const QDateTime start = m_now;
        QStringList messages;
        for (const auto &finishing : finishes) {
            const WorkerJob::Pointer job = trackedJob();
            job->setSummary(trackerSummaryText, finishing.second);
            tracker.addJob(job);
            // The clock moves after the job is added and before it ends, because the time of the
            // finish is what counts.
            m_now = start.addSecs(finishing.first);
            summaries.clear();
            finish(tracker, job);
            // Once when built (the tracker is hidden), once at the end.
            QCOMPARE(summaries.count(), 2);
            QCOMPARE(summaries.at(0).at(1).toInt(), 30000);
            messages.append(summaries.at(0).at(0).toString());
        }
        QCOMPARE(messages,
                 QStringList({"2 documents are already in your library",
                              "3 documents are already in your library",
                              "7 documents are already in your library",
                              "3 documents are already in your library"}));

        summaries.clear();
        // Asking again repeats the last total and adds nothing to it.
        tracker.showSummaryMessage();
        QCOMPARE(summaries.count(), 1);
        QCOMPARE(summaries.at(0).at(0).toString(),
                 QStringLiteral("3 documents are already in your library"));
    }

    void lastJobShowsOnlyARecentSummary_data()
    {
        QTest::addColumn<bool>("withSummary");
        QTest::addColumn<int>("secondsLater");
        QTest::addColumn<int>("displays");
        QTest::addColumn<QString>("message");
        // Without any summary the end of the last job still sends one display with an empty
        // message, whereas an outdated summary, as in the 30 second row, sends none.
        QTest::newRow("no summary ever") << false << 0 << 1 << QString();
        QTest::newRow("summary 29 s old")
                << true << 29 << 1 << "2 documents are already in your library";
        QTest::newRow("summary 30 s old") << true << 30 << 0 << QString();
    }

    void lastJobShowsOnlyARecentSummary()
    {
        QFETCH(bool, withSummary);
        QFETCH(int, secondsLater);
        QFETCH(int, displays);
        QFETCH(QString, message);
        JobTracker tracker;
        prepare(tracker);
        const WorkerJob::Pointer first = trackedJob();
        const WorkerJob::Pointer last = trackedJob();
        if (withSummary)
            first->setSummary(trackerSummaryText, 2);
        tracker.addJobs({first, last}, QStringLiteral("Importing file %1 of %2"));
        QSignalSpy summaries(&tracker, &JobTracker::displaySummary);
        QSignalSpy allFinished(&tracker, &JobTracker::allJobsFinished);

        finish(tracker, first);
        QCOMPARE(summaries.count(), 0); // the tracker is visible
        // The first job's summary ages here; the last job brings none of its own, so only the age
        // of that older one decides what is displayed.
        m_now = m_now.addSecs(secondsLater);
        finish(tracker, last);
        QCOMPARE(summaries.count(), displays);
        if (displays)
            QCOMPARE(summaries.at(0).at(0).toString(), message);
        // The end of all jobs is signaled even when no summary is displayed.
        QCOMPARE(allFinished.count(), 1);
    }

    void cancelButtonCancelsEveryJob()
    {
        JobTracker tracker;
        prepare(tracker);
        // The simulated click goes to a real child widget, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&tracker, TestTime::scaled(5000)));
        const WorkerJob::Pointer first = trackedJob();
        const WorkerJob::Pointer second = trackedJob();
        tracker.addJobs({first, second}, QStringLiteral("Importing file %1 of %2"));
        QSignalSpy canceled(&tracker, &JobTracker::canceled);

        auto *button = tracker.findChild<CancelButton *>();
        QCOMPARE(button->toolTip(), QStringLiteral("Cancel running tasks"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(canceled.count(), 1);
        QVERIFY(first->isCanceled());
        QVERIFY(second->isCanceled());
        QVERIFY(button->isClicked());
        // The prefix wraps the text that was shown before, and the numbers inside go on counting
        // as canceled jobs end.
        QCOMPARE(labelText(tracker), QStringLiteral("Canceling... (Importing file 1 of 2)"));

        // Canceled jobs stay until they report their end.
        QCOMPARE(tracker.activeJobs(), 2);
        finish(tracker, first);
        QCOMPARE(labelText(tracker), QStringLiteral("Canceling... (Importing file 2 of 2)"));

        // A new job ends the canceling state of button and label, even though the second canceled
        // job is still tracked.
        tracker.addJobs({trackedJob()}, QStringLiteral("Importing file %1 of %2"));
        QVERIFY(!button->isClicked());
        QVERIFY(!labelText(tracker).startsWith(QLatin1String("Canceling")));
    }

    // With nothing to cancel there is no signal, so a receiver can take canceled() to mean that
    // jobs were running.
    void cancelWithoutJobsSignalsNothing()
    {
        JobTracker tracker;
        QSignalSpy canceled(&tracker, &JobTracker::canceled);
        tracker.cancelJobs();
        QCOMPARE(canceled.count(), 0);
    }

    // The two pixmaps differ only in color, so the pixel in the middle tells which icon mode was
    // painted. The button is never disabled here: setClicked() alone switches to the Disabled
    // pixmap.
    void clickedButtonDrawsItsIconDisabled()
    {
        QPixmap normal(16, 16);
        normal.fill(Qt::red);
        QPixmap disabled(16, 16);
        disabled.fill(Qt::blue);
        QIcon icon;
        icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
        icon.addPixmap(disabled, QIcon::Disabled, QIcon::Off);

        CancelButton button;
        button.setIcon(icon);
        button.resize(button.sizeHint());
        QCOMPARE(button.sizeHint(), QSize(16, 16));
        QCOMPARE(button.grab().toImage().pixelColor(8, 8), QColor(Qt::red));
        button.setClicked(true);
        QCOMPARE(button.grab().toImage().pixelColor(8, 8), QColor(Qt::blue));
    }

    void autoHideFollowsTheJobs()
    {
        JobTracker tracker;
        prepare(tracker);
        tracker.setAutoHide(true);
        // Switching auto-hide on takes effect at once: the tracker that prepare() showed has no
        // jobs and disappears. Switching it off below shows it again, also without jobs.
        QVERIFY(tracker.isHidden());
        const WorkerJob::Pointer job = trackedJob();
        tracker.addJob(job);
        QVERIFY(!tracker.isHidden());
        finish(tracker, job);
        QVERIFY(tracker.isHidden());
        tracker.setAutoHide(false);
        QVERIFY(!tracker.isHidden());
    }

    // A list of pointers to a derived job does not convert to a list of WorkerJob::Pointer, so
    // jobsStarted() has to accept other element types, shared or raw. Two shared jobs and one raw
    // job make three.
    void takesListsOfAnyJobPointer()
    {
        JobTracker tracker;
        QList<QExplicitlySharedDataPointer<TrackedJob>> shared
                = {QExplicitlySharedDataPointer<TrackedJob>(new TrackedJob),
                   QExplicitlySharedDataPointer<TrackedJob>(new TrackedJob)};
        tracker.jobsStarted(shared, QStringLiteral("Importing file %1 of %2"));
        auto *plain = new TrackedJob;
        tracker.jobsStarted(QList<TrackedJob *>({plain}), QStringLiteral("Scanning Folders"));
        QCOMPARE(tracker.activeJobs(), 3);
    }

    void smallerFontOnlyForMacStyling()
    {
        const QFont plainFont = LabelWithElide().font();
        // The tracker picks its font size when it is constructed, so the setting must come before
        // each constructor. The first tracker keeps its smaller font although the setting has
        // changed by the time it is compared.
        Platform::setStylingOperatingSystem(Platform::Mac);
        JobTracker macTracker;
        Platform::setStylingOperatingSystem(Platform::Linux);
        JobTracker linuxTracker;
        QCOMPARE(macTracker.findChild<LabelWithElide *>()->font().pointSizeF(),
                 plainFont.pointSizeF() - 2);
        QCOMPARE(linuxTracker.findChild<LabelWithElide *>()->font().pointSizeF(),
                 plainFont.pointSizeF());
    }

    void jobsOnATaskThreadReportThroughQueuedSignals()
    {
        JobTracker tracker;
        prepare(tracker);
        QSignalSpy allFinished(&tracker, &JobTracker::allJobsFinished);
        QSignalSpy summaries(&tracker, &JobTracker::displaySummary);
        // Declared before the thread and the jobs, so the gate is still there while a job waits at
        // it.
        ThreadGate gate;
        TaskThread thread;
        thread.start();
        const WorkerJob::Pointer running(new TrackedJob(0, &gate));
        const WorkerJob::Pointer queued(new TrackedJob(0));
        tracker.addJobs({running, queued}, QStringLiteral("Importing file %1 of %2"));
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(running)));
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(queued)));
        // From here on the first job occupies the only task thread, and the second cannot have
        // started.
        QTRY_COMPARE(static_cast<TrackedJob *>(running.data())->runs(), 1);

        // The queued job is canceled before it runs; it still runs once and
        // tells the tracker that it finished.
        tracker.cancelJobs();
        // Cancel must come before the gate opens. The other way round the first job could end and
        // the second report steps before it is canceled.
        thread.cancel();
        gate.open();
        QVERIFY(thread.wait(TestTime::scaled(10000)));
        QCOMPARE(static_cast<TrackedJob *>(queued.data())->runs(), 1);
        QCOMPARE(queued->completedSteps(), 0);

        // The jobs' signals are queued for this thread and arrive only once the event loop runs,
        // which QTRY_COMPARE does while it waits.
        QTRY_COMPARE(allFinished.count(), 1);
        QCOMPARE(tracker.activeJobs(), 0);
        // The tracker is visible, so the two summaries are displayed once, at the end. The clock
        // stands still, which keeps both within the limit: 2 + 2 = 4.
        QCOMPARE(summaries.count(), 1);
        QCOMPARE(summaries.at(0).at(0).toString(),
                 QStringLiteral("4 documents are already in your library"));
    }

    void progressFromAWorkerThreadMovesTheBar()
    {
        JobTracker tracker;
        prepare(tracker);
        QSignalSpy allFinished(&tracker, &JobTracker::allJobsFinished);
        const WorkerJob::Pointer first(new TrackedJob);
        const WorkerJob::Pointer second(new TrackedJob);
        tracker.addJobs({first, second}, QStringLiteral("Importing file %1 of %2"));
        TaskThread thread;
        thread.enqueue(Task::Pointer(new RunWorkerJobTask(first)));
        thread.start();
        // Blocks without running the event loop, so the signals of the finished job are still
        // queued for the tracker afterwards.
        thread.waitForDone();
        // first finished() is still on its way: its steps count as running.
        QTRY_COMPARE(progressBar(tracker)->value(), 4);
        QTRY_COMPARE(tracker.activeJobs(), 1);
        // Four steps of the finished job plus one for the second, which has not reported any
        // steps.
        QCOMPARE(progressBar(tracker)->maximum(), 5);
        QCOMPARE(labelText(tracker), QStringLiteral("Importing file 2 of 2"));
        finish(tracker, second);
        QCOMPARE(allFinished.count(), 1);
    }

    void batchTrackerFollowsItsJobs()
    {
        // The null pointer is dropped, so the batch has three jobs and its progress ends at 3 of
        // 3.
        const QList<WorkerJob::Pointer> jobs
                = {trackedJob(), trackedJob(), WorkerJob::Pointer(), trackedJob()};
        JobsBatchTracker batch(jobs);
        QCOMPARE(batch.jobs().size(), 3);
        // The name progress is both a signal and a getter without arguments, so the overload has
        // to be chosen.
        QSignalSpy progress(&batch, qOverload<int, int>(&JobsBatchTracker::progress));
        QSignalSpy finished(&batch, &JobsBatchTracker::finished);
        for (const WorkerJob::Pointer &job : batch.jobs()) {
            // Checked before each job ends: finished() must not come until the third one has. The
            // counts are read without running the event loop, so the batch must react within the
            // emit.
            QCOMPARE(finished.count(), 0);
            emit job->finished();
        }
        QCOMPARE(progress.count(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(progress.at(i), QVariantList({i + 1, 3}));
        QCOMPARE(finished.count(), 1);
        QCOMPARE(batch.progress(), qMakePair(3, 3));
    }
};

CORVANTA_TEST_CLASS(JobTrackerTest)
#include "tst_JobTracker.moc"
