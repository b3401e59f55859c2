/*
 * Drives the export's job queue with small jobs whose bodies the tests supply, and reads the
 * results back from a list of names that the jobs fill as they run. Jobs go in by push(), may be
 * made to wait for one another by waitForOne(), and are then run one at a time by runOne() or to
 * the end by runAllAndReport(). The first way shows the queue's order and the jobs' states; the
 * second also shows what the notifier signals and the log say. Two tests stand apart: one looks at
 * the queue a fresh export starts with, the other at the helper that runs an action when a scope
 * is left.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "services/farewell/AbstractFarewellJob.h"
#include "services/farewell/FarewellJobScheduler.h"
#include "services/farewell/FarewellNotifierInternal.h"
#include "services/farewell/GoLikeDefer.h"

#include <QSignalSpy>
#include <QStringList>
#include <QtTest>

#include <functional>
#include <stdexcept>

// Lets a job state travel in a QVariant, which the data table and QFETCH of failuresStopTheRun
// need. The macro has to stand outside the unnamed namespace, at global scope.
Q_DECLARE_METATYPE(FarewellJobState)

namespace {

// A job that writes its name into a shared list when it runs and does what
// the test gives it.
class CountingFarewellJob : public AbstractFarewellJob
{
public:
    using Body = std::function<bool(CountingFarewellJob &)>;

    // The list is borrowed, not owned: it must be alive whenever run() is called. A job given no
    // body simply succeeds.
    CountingFarewellJob(const QString &name, int priority, QStringList *ran, Body body = {})
        : m_name(name)
        , m_priority(priority)
        , m_ran(ran)
        , m_body(std::move(body))
    { }

    std::string name() const override { return m_name.toStdString(); }
    int priority() const override { return m_priority; }
    bool run() override
    {
        // Noted before the body runs, so a job that throws or returns false is in the list too.
        // failuresStopTheRun relies on this to see that the broken job was started.
        m_ran->append(m_name);
        return m_body ? m_body(*this) : true;
    }

private:
    QString m_name;
    int m_priority;
    QStringList *m_ran;
    Body m_body;
};

// Jobs are shared pointers because the scheduler, the wait lists of other jobs and the test itself
// can all hold the same one.
std::shared_ptr<CountingFarewellJob> countingJob(const QString &name, int priority,
                                                 QStringList *ran,
                                                 CountingFarewellJob::Body body = {})
{
    return std::make_shared<CountingFarewellJob>(name, priority, ran, std::move(body));
}

// Keeps the order of the queue, so a comparison with the result checks the order as well as the
// members.
QStringList farewellJobNames(const std::deque<std::shared_ptr<AbstractFarewellJob>> &jobs)
{
    QStringList names;
    for (const auto &job : jobs)
        names.append(QString::fromStdString(job->name()));
    return names;
}

} // namespace

// The export's scheduler with jobs of the test's own that count what ran:
// order by priority, waiting, changes of state, and the outcome it reports.
class FarewellSchedulerTest : public QObject
{
    Q_OBJECT

private slots:
    // Each row gives the priorities in the order of pushing. A lower number runs earlier, and
    // numbers may repeat.
    void readyJobsRunByPriority_data()
    {
        QTest::addColumn<QList<int>>("priorities");

        QTest::newRow("creates first") << QList<int> {2, 2, 0, 1, 2};
        QTest::newRow("compactor among creates") << QList<int> {2, 1, 2, 2};
        QTest::newRow("already in order") << QList<int> {0, 1, 2, 2};
        QTest::newRow("reversed") << QList<int> {2, 2, 2, 1, 1, 0, 0};
    }

    // Compares the priorities in running order with a sorted copy. For the row 2, 2, 0, 1, 2 the
    // jobs must run as 0, 1, 2, 2, 2; which of the three jobs of priority 2 comes first is left
    // open.
    void readyJobsRunByPriority()
    {
        QFETCH(QList<int>, priorities);
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        QStringList ran;
        QList<int> order;
        for (int index = 0; index < priorities.size(); ++index) {
            const int priority = priorities.at(index);
            // The body takes the priority by value, since the loop variable is gone by the time
            // the job runs, and the list by reference, since it outlives the loop.
            scheduler.push(countingJob(QString::number(index), priority, &ran,
                                       [&order, priority](CountingFarewellJob &) {
                                           order.append(priority);
                                           return true;
                                       }));
        }
        // The loop has no body because runOne() does the work and returns false when it has no
        // more to run. The checks below then tell an emptied queue from one that stopped early.
        while (scheduler.runOne()) {
        }
        QCOMPARE(ran.size(), priorities.size());
        QList<int> sorted = priorities;
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(order, sorted);
        QCOMPARE(scheduler.numPendingJobs(), std::size_t(0));
        QVERIFY(scheduler.exportAllSucceeded());
    }

    void jobQueuedAfterSortIsPlacedByPriority()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        QStringList ran;
        // The first job queues a job of priority 1 while two of priority 2
        // wait in the sorted queue: the new one runs next.
        scheduler.push(countingJob("compactor", 0, &ran, [&](CountingFarewellJob &job) {
            // A running job reaches the queue through its callbacks, not through the scheduler
            // itself, and the push happens while runOne() is still at work on that job.
            job.schedulerCallbacks()->push(countingJob("late", 1, &ran));
            return true;
        }));
        scheduler.push(countingJob("create A", 2, &ran));
        scheduler.push(countingJob("create B", 2, &ran));
        while (scheduler.runOne()) {
        }
        // Only the first two places are compared by name. The two create jobs share a priority, so
        // their order is not promised here.
        QCOMPARE(ran.size(), 4);
        QCOMPARE(ran.at(0), QStringLiteral("compactor"));
        QCOMPARE(ran.at(1), QStringLiteral("late"));
    }

    void waitingFollowsWhatIsWaitedFor()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler::Internal scheduler(&notifier);
        QStringList ran;
        // The check and the finder have the same priority, so only the waiting can hold the finder
        // back.
        const auto check = countingJob("check", 0, &ran);
        const auto finder = countingJob("finder", 0, &ran);
        const auto compactor = countingJob("compactor", 1, &ran);
        scheduler.push(check);
        scheduler.push(compactor);
        scheduler.push(finder);
        // All three jobs are in the ready queue by now, so waiting has to move a job out of it.
        // The expected waiting list has the finder first, although the compactor was pushed before
        // it.
        finder->waitForOne(check);
        compactor->waitForOne(finder);
        QCOMPARE(farewellJobNames(scheduler.readyJobs()), QStringList {"check"});
        QCOMPARE(farewellJobNames(scheduler.waitingJobs()),
                 (QStringList {"finder", "compactor"}));

        // An empty pointer changes nothing.
        check->waitForOne(nullptr);
        QCOMPARE(check->state(), FarewellJobState::Ready);
        QVERIFY(check->waitList().empty());

        // The end of each job frees the next: the check frees the finder, and the finder frees the
        // compactor.
        while (scheduler.runOne()) {
        }
        QCOMPARE(ran, (QStringList {"check", "finder", "compactor"}));

        // Waiting for a job that is done already keeps a job ready, though
        // the wait list records it.
        const auto late = countingJob("late", 2, &ran);
        scheduler.push(late);
        late->waitForOne(compactor);
        QCOMPARE(late->state(), FarewellJobState::Ready);
        QCOMPARE(late->waitList().size(), std::size_t(1));
        // A scheduler that has run dry takes up work again when a job is pushed later.
        QVERIFY(scheduler.runOne());
        QCOMPARE(ran.last(), QStringLiteral("late"));

        // A job that is done cannot wait any more.
        QVERIFY_EXCEPTION_THROWN(late->waitForOne(check), std::logic_error);
        // Nor can a job be handed over in another state than ready or waiting.
        QVERIFY_EXCEPTION_THROWN(scheduler.push(late), std::logic_error);
    }

    void anExportStartsWithTheSchemaCheck()
    {
        FarewellNotifierInternal notifier;
        FarewellJobScheduler scheduler(&notifier);
        scheduler.makeFirstJobs();
        const FarewellJobScheduler::Internal &internal = *scheduler.internal();
        QCOMPARE(farewellJobNames(internal.readyJobs()), QStringList {"FarewellSanityCheckJob"});
        QCOMPARE(farewellJobNames(internal.waitingJobs()),
                 (QStringList {"FarewellWorkFinderJob", "FarewellWorkCompactorJob"}));
        // The list of all jobs has another order than the waiting list: check, compactor, finder.
        // The indices below depend on it.
        const auto &jobs = internal.allJobs();
        QCOMPARE(jobs.size(), std::size_t(3));
        const auto &check = jobs[0];
        const auto &compactor = jobs[1];
        const auto &finder = jobs[2];
        // The wait lists are compared by pointer and in full, so each of the two jobs waits for
        // exactly one other: the finder for the check, the compactor for the finder.
        QVERIFY(finder->waitList() == std::vector<std::shared_ptr<AbstractFarewellJob>> {check});
        QVERIFY(compactor->waitList()
                == std::vector<std::shared_ptr<AbstractFarewellJob>> {finder});
        QCOMPARE(check->priority(), 0);
        QCOMPARE(finder->priority(), 0);
        QCOMPARE(compactor->priority(), 1);
    }

    // A job that only returns false is left in the state Running; one that is left by an exception
    // ends as Failed. The last column is a part of the error the user gets: a text made from the
    // job's name, the exception's text, or what the job set itself.
    void failuresStopTheRun_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<FarewellJobState>("endState");
        QTest::addColumn<QString>("errorPart");

        QTest::newRow("run returns false")
                << "false" << FarewellJobState::Running << "The Zotero export stopped: broken failed.";
        QTest::newRow("run throws") << "throw" << FarewellJobState::Failed << "disk on fire";
        QTest::newRow("illegal change of state")
                << "illegal" << FarewellJobState::Failed << "Illegal change of state";
        QTest::newRow("job tells why") << "tells" << FarewellJobState::Running << "Zotero said no";
    }

    void failuresStopTheRun()
    {
        QFETCH(QString, how);
        QFETCH(FarewellJobState, endState);
        QFETCH(QString, errorPart);
        LogCapture log;
        FarewellNotifierInternal notifier;
        QSignalSpy errors(&notifier, &FarewellNotifier::error);
        QSignalSpy success(&notifier, &FarewellNotifier::success);
        FarewellJobScheduler::Internal scheduler(&notifier);
        QStringList ran;
        const auto first = countingJob("first", 0, &ran);
        const auto broken = countingJob("broken", 1, &ran, [how](CountingFarewellJob &job) {
            if (how == QLatin1String("throw"))
                throw std::runtime_error("disk on fire");
            // The job is Running while its body is at work, so a step back to Ready is refused by
            // an exception. It leaves run() just as the one thrown above does.
            if (how == QLatin1String("illegal"))
                job.transitionTo(FarewellJobState::Ready);
            if (how == QLatin1String("tells"))
                job.setError(QStringLiteral("Zotero said no"));
            return false;
        });
        const auto after = countingJob("after", 2, &ran);
        scheduler.push(first);
        // Pushed ahead of the broken job on purpose, so that the order of pushing cannot be what
        // keeps it from running.
        scheduler.push(after);
        scheduler.push(broken);
        after->waitForOne(broken);

        QVERIFY(!scheduler.runAllAndReport());
        QCOMPARE(ran, (QStringList {"first", "broken"}));
        QCOMPARE(broken->state(), endState);
        // A failed job does not free those that wait for it.
        QCOMPARE(after->state(), FarewellJobState::Waiting);
        QCOMPARE(success.count(), 0);
        // Never a silent stop: exactly one error, the job's own when it gave one.
        QCOMPARE(errors.count(), 1);
        QVERIFY2(errors.at(0).at(0).toString().contains(errorPart),
                 qPrintable(errors.at(0).at(0).toString()));
        QVERIFY(log.text().contains(QStringLiteral("Zotero export completed with errors.")));
        QVERIFY(!log.text().contains(QStringLiteral("Zotero export completed successfully.")));
    }

    void allDoneIsASuccess()
    {
        LogCapture log;
        FarewellNotifierInternal notifier;
        QSignalSpy errors(&notifier, &FarewellNotifier::error);
        QSignalSpy success(&notifier, &FarewellNotifier::success);
        FarewellJobScheduler::Internal scheduler(&notifier);
        QStringList ran;
        const auto first = countingJob("first", 0, &ran);
        const auto second = countingJob("second", 2, &ran);
        scheduler.push(first);
        scheduler.push(second);
        second->waitForOne(first);
        QVERIFY(scheduler.runAllAndReport());
        QCOMPARE(ran, (QStringList {"first", "second"}));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(success.count(), 1);
        QCOMPARE(success.at(0).at(0).toString(),
                 QStringLiteral("Zotero export completed successfully."));
        QVERIFY(log.text().contains(QStringLiteral("Zotero export completed successfully.")));
    }

    // The progress bar follows the finished jobs, of all known so far: a job
    // that finds more work makes the range grow.
    void progressFollowsTheJobs()
    {
        FarewellNotifierInternal notifier;
        QSignalSpy range(&notifier, &FarewellNotifier::progressRange);
        QSignalSpy value(&notifier, &FarewellNotifier::progressValue);
        FarewellJobScheduler::Internal scheduler(&notifier);
        QStringList ran;
        // This body pushes straight into the scheduler that is running it, so the number of known
        // jobs goes from two to three before the first one counts as finished.
        scheduler.push(countingJob("first", 0, &ran, [&](CountingFarewellJob &) {
            scheduler.push(countingJob("found", 1, &ran));
            return true;
        }));
        scheduler.push(countingJob("second", 2, &ran));
        QVERIFY(scheduler.runAllAndReport());
        QCOMPARE(ran, (QStringList {"first", "found", "second"}));
        QList<int> values;
        for (const QList<QVariant> &arguments : qAsConst(value))
            values.append(arguments.at(0).toInt());
        // One report at the start and one after each of the three jobs. The range is sent as often
        // as the value: first 0 to 2 for the two jobs known at the start, at last 0 to 3.
        QCOMPARE(values, (QList<int> {0, 1, 2, 3}));
        QCOMPARE(range.count(), values.size());
        QCOMPARE(range.first(), (QList<QVariant> {0, 2}));
        QCOMPARE(range.last(), (QList<QVariant> {0, 3}));
    }

    void deferRunsItsActionOnceOnEveryWayOut()
    {
        int calls = 0;
        // Two returns, so that the action is seen to run on either way out. The count is read
        // after the call, once the guard's scope has ended.
        const auto handler = [&calls](bool early) {
            GoLikeDefer defer([&calls] { ++calls; });
            if (early)
                return 1;
            return 2;
        };
        handler(true);
        QCOMPARE(calls, 1);
        handler(false);
        QCOMPARE(calls, 2);
        try {
            // The guard lives inside the try block, so unwinding destroys it before the handler is
            // entered, and the count is already 3 when it is checked.
            GoLikeDefer defer([&calls] { ++calls; });
            throw std::runtime_error("left by an exception");
        } catch (const std::runtime_error &) {
        }
        QCOMPARE(calls, 3);
    }
};

// A class with Q_OBJECT in a .cpp file needs moc's output included after its definition, hence the
// include that follows.
CORVANTA_TEST_CLASS(FarewellSchedulerTest)
#include "tst_FarewellScheduler.moc"
