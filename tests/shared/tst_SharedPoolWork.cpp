#include "common/TestRegistry.h"

#include <QThread>
#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "common/ThreadGate.h"
#include "shared/jobs/SharedPoolWork.h"
#include "shared/jobs/WatchedPoolRun.h"

namespace {

// Occupies every thread of the global pool until released, so runs started
// meanwhile wait in the pool's queue.
class PoolBlockers
{
public:
    PoolBlockers()
    {
        const int threads = QThreadPool::globalInstance()->maxThreadCount();
        for (int i = 0; i < threads; ++i) {
            WatchedPoolRun::startUnwatched([gate = m_gate] { gate->wait(); });
        }
    }
    ~PoolBlockers() { release(); }

    void release() { m_gate->open(); }

private:
    const std::shared_ptr<ThreadGate> m_gate = std::make_shared<ThreadGate>();
};

} // namespace

class SharedPoolWorkTest : public QObject
{
    Q_OBJECT

private slots:
    void everyItemOnce_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("helpers");
        QTest::newRow("no items") << 0 << 4;
        QTest::newRow("one item") << 1 << 4;
        QTest::newRow("fewer items than helpers") << 3 << 8;
        QTest::newRow("many items") << 5000 << 4;
        QTest::newRow("the caller alone") << 50 << 0;
    }

    void everyItemOnce()
    {
        QFETCH(int, count);
        QFETCH(int, helpers);
        std::vector<std::atomic<int>> calls(count);
        // Written without a lock, each item into its own slot: what join()
        // hands back to the caller.
        std::vector<int> written(count, -1);
        const auto token = std::make_shared<int>(0);
        const auto work = SharedPoolWork::start(count, helpers, [&calls, &written, token](int item) {
            ++calls[item];
            written[item] = item * 2;
        });
        QVERIFY(work->join());
        for (int item = 0; item < count; ++item) {
            QCOMPARE(calls[item].load(), 1);
            QCOMPARE(written[item], item * 2);
        }
        // The work and its captures are gone once join() returns, even with
        // helpers the pool has yet to start.
        QCOMPARE(token.use_count(), 1L);
    }

    // The calling thread does every item when no helper gets a thread, and
    // helpers the pool starts after the caller has returned and freed what
    // the work used find nothing to do and let the shared state go.
    void callerEndsTheWorkWhenThePoolIsBusy()
    {
        std::atomic<int> calls {0};
        std::atomic<int> offCaller {0};
        std::weak_ptr<SharedPoolWork> state;
        {
            PoolBlockers blockers;
            {
                const QThread *const caller = QThread::currentThread();
                auto written = std::make_unique<std::vector<int>>(200, 0);
                std::vector<int> *const writtenOf = written.get();
                const auto work = SharedPoolWork::start(200, 4, [&, writtenOf, caller](int item) {
                    ++calls;
                    if (QThread::currentThread() != caller)
                        ++offCaller;
                    (*writtenOf)[item] = 1;
                });
                state = work;
                QVERIFY(work->join());
                QCOMPARE(std::count(written->cbegin(), written->cend(), 1), 200L);
            }
            QVERIFY(!state.expired());
        }
        QTRY_VERIFY(state.expired());
        QCOMPARE(calls.load(), 200);
        QCOMPARE(offCaller.load(), 0);
    }

    void cancelStopsTakingAndWaitsForBusyItems_data()
    {
        QTest::addColumn<int>("cancelAtCall");
        QTest::addColumn<bool>("stopInside");
        // Two helpers hold an item each; the caller takes its items
        // without waiting, asking canceled() before each, then asks it
        // every 10 ms while it waits.
        QTest::newRow("before the caller takes any") << 1 << false;
        QTest::newRow("while the caller takes items") << 4 << false;
        QTest::newRow("while waiting") << Count + 2 << false;
        QTest::newRow("stop() inside canceled()") << 4 << true;
    }

    void cancelStopsTakingAndWaitsForBusyItems()
    {
        QFETCH(int, cancelAtCall);
        QFETCH(bool, stopInside);
        const QThread *const caller = QThread::currentThread();
        ThreadGate gate;
        std::atomic<int> started {0};
        std::atomic<int> ended {0};
        std::atomic<int> byCaller {0};
        const auto work = SharedPoolWork::start(Count, 2, [&](int) {
            if (QThread::currentThread() == caller) {
                ++byCaller;
                return;
            }
            ++started;
            gate.wait();
            // Long enough for a join() that did not wait to be seen.
            QThread::msleep(50);
            ++ended;
        });
        QTRY_COMPARE(started.load(), 2);

        int calls = 0;
        const bool done = work->join([&] {
            if (++calls < cancelAtCall)
                return false;
            gate.open();
            if (stopInside)
                work->stop();
            return true;
        });
        QVERIFY(!done);
        QCOMPARE(calls, cancelAtCall);
        QCOMPARE(ended.load(), started.load());
        QCOMPARE(byCaller.load(), qMin(cancelAtCall - 1, Count - 2));

        // The helpers, free again, take no item.
        const int startedAtReturn = started;
        QThread::msleep(100);
        QCOMPARE(started.load(), startedAtReturn);
        if (cancelAtCall < Count)
            QVERIFY(startedAtReturn + byCaller < Count);
    }

private:
    static constexpr int Count = 100;
};

CORVANTA_TEST_CLASS(SharedPoolWorkTest)
#include "tst_SharedPoolWork.moc"
