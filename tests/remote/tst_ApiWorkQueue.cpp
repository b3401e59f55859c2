#include "common/TestRegistry.h"

#include "remote/ApiFilesTasklet.h"
#include "remote/ApiWorkQueue.h"
#include "remote/OApiRequestFiles.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A tasklet that only counts: how many ran, how many run now, how often it
// was canceled. It ends when the test says so.
class CountingTasklet : public ApiTasklet
{
    Q_OBJECT

public:
    struct Counters
    {
        int started = 0;
        int running = 0;
        int canceled = 0;
        QList<CountingTasklet *> order;
    };

    explicit CountingTasklet(Counters *counters)
        : m_counters(counters)
    { }

    void run() override
    {
        ++m_counters->started;
        ++m_counters->running;
        m_counters->order.append(this);
    }

    void cancel() override
    {
        ++m_counters->canceled;
        --m_counters->running;
        if (onCancel)
            onCancel();
    }

    void finish()
    {
        --m_counters->running;
        emitTaskFinished();
    }

    std::function<void()> onCancel;

private:
    Counters *m_counters;
};

QSharedPointer<ApiTasklet> makeTask(CountingTasklet::Counters *counters,
                                    QList<QPointer<CountingTasklet>> *made = nullptr)
{
    auto *task = new CountingTasklet(counters);
    if (made)
        made->append(task);
    return QSharedPointer<ApiTasklet>(task, &QObject::deleteLater);
}

// Turns of the event loop; a start takes two (the zero timer fires, then
// its queued call runs). Returns the most tasklets started in one turn.
int turns(const CountingTasklet::Counters &counters, int count = 10)
{
    int most = 0;
    for (int i = 0; i < count; ++i) {
        const int before = counters.started;
        QCoreApplication::processEvents();
        most = qMax(most, counters.started - before);
    }
    return most;
}

class CountingFilesApi : public OApiRequestFiles
{
public:
    explicit CountingFilesApi(int *made) { ++*made; }
};

// A files tasklet with nothing to do but be one.
class IdleFilesTasklet : public ApiFilesTasklet
{
public:
    void run() override { }
};

} // namespace

class ApiWorkQueueTest : public QObject
{
    Q_OBJECT

private slots:
    void startsOnePerPassUpToOneHundred()
    {
        CountingTasklet::Counters counters;
        QList<QPointer<CountingTasklet>> made;
        ApiWorkQueue queue;
        for (int i = 0; i < 150; ++i)
            queue.addTask(makeTask(&counters, &made));
        QCOMPARE(counters.started, 0); // nothing runs inside addTask

        QCOMPARE(turns(counters, 2), 1);
        QCOMPARE(counters.started, 1);
        // Never more than one start in a turn, and no more than 100 running.
        QCOMPARE(turns(counters, 400), 1);
        QCOMPARE(counters.started, 100);
        QCOMPARE(counters.running, 100);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(counters.order.at(i), made.at(i).data());

        // Each end lets one more start once the end is delivered.
        made.at(0)->finish();
        QCOMPARE(counters.started, 100);
        turns(counters);
        QCOMPARE(counters.started, 101);
        QCOMPARE(counters.running, 100);
        made.at(1)->finish();
        made.at(2)->finish();
        turns(counters);
        QCOMPARE(counters.started, 103);
        QCOMPARE(counters.order.at(100), made.at(100).data());

        // A finished tasklet is released by the queue.
        QTRY_VERIFY(made.at(0).isNull());
        QVERIFY(!made.at(3).isNull());
        queue.clearQueue();
    }

    void addTaskAtTheLimitStartsOneMore()
    {
        CountingTasklet::Counters counters;
        ApiWorkQueue queue;
        for (int i = 0; i < 100; ++i)
            queue.addTask(makeTask(&counters));
        turns(counters, 400);
        QCOMPARE(counters.running, 100);

        // The idle timer is armed by the first addTask: one start, then the
        // queue waits again (the second addTask found the timer armed).
        queue.addTask(makeTask(&counters));
        queue.addTask(makeTask(&counters));
        turns(counters);
        QCOMPARE(counters.running, 101);
        QCOMPARE(counters.started, 101);
        queue.clearQueue();
    }

    void clearCancelsRunningDropsPendingAndIgnoresLateEnds()
    {
        CountingTasklet::Counters counters;
        QList<QPointer<CountingTasklet>> made;
        ApiWorkQueue queue;
        // The second one is held here too, so that it outlives the queue's
        // hold and can still end late.
        QSharedPointer<ApiTasklet> late;
        for (int i = 0; i < 5; ++i) {
            const QSharedPointer<ApiTasklet> task = makeTask(&counters, &made);
            if (i == 1)
                late = task;
            queue.addTask(task);
        }
        // Bounded, so that a queue that never starts fails here.
        QDeadlineTimer deadline(5000);
        while (counters.started < 2 && !deadline.hasExpired())
            QCoreApplication::processEvents();
        QCOMPARE(counters.started, 2);

        // A cancel that ends the work at once: its end reaches the queue
        // only after the queue was cleared.
        made.at(0)->onCancel = [&] { made.at(0)->finish(); };
        queue.clearQueue();
        QCOMPARE(counters.canceled, 2);
        turns(counters);
        QCOMPARE(counters.started, 2); // the three pending ones never run
        QTRY_VERIFY(made.at(4).isNull()); // and are released

        // The late end of the other canceled one changes nothing either.
        QVERIFY(made.at(1));
        made.at(1)->finish();
        turns(counters);
        QCOMPARE(counters.started, 2);

        // The queue still works afterwards.
        queue.addTask(makeTask(&counters));
        turns(counters);
        QCOMPARE(counters.started, 3);
        queue.clearQueue();
    }

    void workAddedByACancelStartsAfterwards()
    {
        CountingTasklet::Counters counters;
        QList<QPointer<CountingTasklet>> made;
        ApiWorkQueue queue;
        queue.addTask(makeTask(&counters, &made));
        turns(counters);
        QCOMPARE(counters.started, 1);
        made.at(0)->onCancel = [&] { queue.addTask(makeTask(&counters)); };
        queue.clearQueue();
        QCOMPARE(counters.started, 1);
        turns(counters);
        QCOMPARE(counters.started, 2);
        queue.clearQueue();

        // Clearing an empty queue does nothing visible.
        ApiWorkQueue empty;
        empty.clearQueue();
        turns(counters);
        QCOMPARE(counters.started, 2);
    }

    void filesTaskletRequests()
    {
        int made = 0;
        IdleFilesTasklet tasklet;
        QVERIFY(tasklet.filesApi()); // the default factory's request
        QPointer<OApiRequestFiles> first = tasklet.filesApi();

        tasklet.setFilesApiFactory([&made] { return new CountingFilesApi(&made); });
        QCOMPARE(made, 0); // the existing request stays
        QCOMPARE(tasklet.filesApi(), first.data());
        OApiRequestFiles *second = tasklet.createFilesApiEngine();
        QCOMPARE(made, 1);
        QCOMPARE(tasklet.filesApi(), second);
        QTRY_VERIFY(first.isNull()); // the replaced request is released

        // A canceled request is relayed as taskCanceled, a pass later.
        QSignalSpy canceled(&tasklet, &ApiTasklet::taskCanceled);
        tasklet.cancel();
        QCOMPARE(canceled.size(), 0);
        QTRY_COMPARE(canceled.size(), 1);

        // Canceling when the request is gone does nothing.
        delete second;
        QVERIFY(!tasklet.filesApi());
        tasklet.cancel();
        QCoreApplication::processEvents();
        QCOMPARE(canceled.size(), 1);
    }

    void filesTaskletDeletesItsRequest()
    {
        QPointer<OApiRequestFiles> request;
        {
            IdleFilesTasklet tasklet;
            request = tasklet.filesApi();
            QVERIFY(request);
        }
        QVERIFY(request.isNull());
    }
};

CORVANTA_TEST_CLASS(ApiWorkQueueTest)

#include "tst_ApiWorkQueue.moc"
