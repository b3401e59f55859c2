/*
 * Checks how UpdateTimer turns bursts of scheduleUpdate calls into single update signals. Most
 * tests that depend on time go through attachClock, requestAt and tick, which share m_now: the
 * first makes the timer read it, the others move it and then request or deliver a timer event.
 * Signal spies count the results, which can be read straight after each step because no event loop
 * has to run. The last test alone lets a real timer fire and so checks only a lower bound on the
 * time.
 */
#include "common/TestRegistry.h"

#include <QAbstractEventDispatcher>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtTest>

#include "shared/eventloop/UpdateTimer.h"

// Time is stepped by hand: the timer's clock is set to the test's, and its
// ticks are delivered as the timer events of its running timers, so that a
// busy machine cannot change what happens.
class UpdateTimerTest : public QObject
{
    Q_OBJECT

private:
    // Read by the timer's clock at each call; moved by requestAt and tick only.
    qint64 m_now = 0;

    void attachClock(UpdateTimer &timer)
    {
        // The test object is shared by all its test methods, so the time left by an earlier one
        // has to be cleared.
        m_now = 0;
        timer.setClock([this] { return m_now; });
    }

    // The running timer of the object with the interval; -1 when none runs.
    static int runningTimer(UpdateTimer &timer, int interval)
    {
        const auto timers = QAbstractEventDispatcher::instance()->registeredTimers(&timer);
        for (const auto &info : timers) {
            if (info.interval == interval)
                return info.timerId;
        }
        return -1;
    }

    // Delivers a tick of the running timer with the interval at the time.
    void tick(UpdateTimer &timer, int interval, qint64 at)
    {
        // The clock moves even when no such timer runs and no event is sent.
        m_now = at;
        const int id = runningTimer(timer, interval);
        if (id < 0)
            return;
        QTimerEvent event(id);
        // sendEvent calls the timer's handler before it returns, so the caller can check the
        // counts at once.
        QCoreApplication::sendEvent(&timer, &event);
    }

    void requestAt(UpdateTimer &timer, qint64 at)
    {
        m_now = at;
        timer.scheduleUpdate();
    }

private slots:
    void burstGivesOneUpdateAtTheQuietTick()
    {
        UpdateTimer timer;
        attachClock(timer);
        QSignalSpy updates(&timer, &UpdateTimer::update);
        QSignalSpy scheduled(&timer, &UpdateTimer::updateScheduled);

        // The requests come at 0, 150 and 300. The tick at 200 sees 50 ms of quiet and the one at
        // 400 sees 100, both too short; the tick at 600 sees 300 and gives the update.
        requestAt(timer, 0);
        requestAt(timer, 150);
        tick(timer, 200, 200);
        requestAt(timer, 300);
        // updateScheduled marks the start of a burst, so the three requests give one signal.
        QCOMPARE(scheduled.count(), 1);
        QCOMPARE(timer.elapsedDelay(), 0);

        tick(timer, 200, 400);
        QCOMPARE(updates.count(), 0);
        tick(timer, 200, 600);
        QCOMPARE(updates.count(), 1);
        QVERIFY(!timer.isUpdatePending());
        // The repeating tick has to stop with the update, or an idle timer would go on waking the
        // thread.
        QCOMPARE(runningTimer(timer, 200), -1);
    }

    void quietTimeMustExceedTheMinimumDelay()
    {
        UpdateTimer timer;
        attachClock(timer);
        QSignalSpy updates(&timer, &UpdateTimer::update);
        requestAt(timer, 0);
        // Quiet for exactly 200 ms is not enough; the comparison is strict, so 201 is the first
        // time that passes.
        tick(timer, 200, 200);
        QCOMPARE(updates.count(), 0);
        tick(timer, 200, 201);
        QCOMPARE(updates.count(), 1);
    }

    void endlessRequestsWaitForTheMaximumDelay_data()
    {
        QTest::addColumn<int>("maximumDelay");
        QTest::addColumn<int>("expectedUpdates");
        QTest::newRow("no maximum") << -1 << 0;
        QTest::newRow("maximum 1000") << 1000 << 1;
    }

    void endlessRequestsWaitForTheMaximumDelay()
    {
        QFETCH(int, maximumDelay);
        QFETCH(int, expectedUpdates);
        UpdateTimer timer;
        timer.setMaximumDelay(maximumDelay);
        attachClock(timer);
        QSignalSpy updates(&timer, &UpdateTimer::update);
        QSignalSpy scheduled(&timer, &UpdateTimer::updateScheduled);

        // Requests come every 100 ms, the last at 900. The ticks at 0, 200, 400, 600 and 800 each
        // follow a request at the same time, so they see no quiet at all.
        for (int at = 0; at < 1000; at += 100) {
            requestAt(timer, at);
            if (at % 200 == 0)
                tick(timer, 200, at);
        }
        // Only 100 ms have passed since the request at 900, so the minimum delay cannot cause an
        // update here. It has to come from the timer with the maximum's interval, which runs in
        // the second row.
        tick(timer, 1000, 1000);
        QCOMPARE(updates.count(), expectedUpdates);
        QCOMPARE(timer.isUpdatePending(), expectedUpdates == 0);

        // After the deadline's update a new burst begins at once.
        requestAt(timer, 1000);
        // Without a maximum the first burst is still open and the count stays 1; with 1000 the
        // update closed it, and this request opens a second.
        QCOMPARE(scheduled.count(), 1 + expectedUpdates);
    }

    void explicitUpdates()
    {
        UpdateTimer timer;
        QSignalSpy updates(&timer, &UpdateTimer::update);
        // Nothing was requested, so nothing is emitted; immediateUpdate below needs no request.
        timer.emitPendingUpdate();
        QCOMPARE(updates.count(), 0);
        timer.immediateUpdate();
        QCOMPARE(updates.count(), 1);

        timer.scheduleUpdate();
        timer.emitPendingUpdate();
        QCOMPARE(updates.count(), 2);
        QVERIFY(!timer.isUpdatePending());

        timer.scheduleUpdate();
        timer.cancelUpdate();
        QVERIFY(!timer.isUpdatePending());
        QCOMPARE(updates.count(), 2);
    }

    void disabledTimerIgnoresRequests()
    {
        UpdateTimer timer;
        QSignalSpy updates(&timer, &UpdateTimer::update);
        timer.scheduleUpdate();
        // Disabling drops the request already made, and enabling again does not bring it back.
        timer.setEnabled(false);
        QVERIFY(!timer.isUpdatePending());
        timer.scheduleUpdate();
        QVERIFY(!timer.isUpdatePending());
        timer.immediateUpdate();
        QCOMPARE(updates.count(), 0);

        timer.setEnabled(true);
        timer.scheduleUpdate();
        QVERIFY(timer.isUpdatePending());
    }

    void finishEmitsThePendingUpdateOnce()
    {
        UpdateTimer timer;
        QSignalSpy updates(&timer, &UpdateTimer::update);
        timer.scheduleUpdate();
        // Emits what is pending and closes the timer for good: the later request is ignored, so
        // the second finish has nothing to emit.
        timer.finish();
        QCOMPARE(updates.count(), 1);
        timer.scheduleUpdate();
        QVERIFY(!timer.isUpdatePending());
        timer.finish();
        QCOMPARE(updates.count(), 1);
    }

    void requestDuringUpdateIsKept()
    {
        // A receiver that changes data again while it updates must get
        // another update.
        UpdateTimer timer;
        attachClock(timer);
        int updates = 0;
        // Only the first update asks again; otherwise each update would schedule the next.
        connect(&timer, &UpdateTimer::update, this, [&] {
            if (++updates == 1)
                timer.scheduleUpdate();
        });
        requestAt(timer, 0);
        tick(timer, 200, 250);
        QCOMPARE(updates, 1);
        QVERIFY(timer.isUpdatePending());
        // The request made inside the update was stamped 250, so the quiet time is now 250 ms,
        // above the minimum.
        tick(timer, 200, 500);
        QCOMPARE(updates, 2);
    }

    void realTimerDeliversOneUpdate()
    {
        UpdateTimer timer;
        QSignalSpy updates(&timer, &UpdateTimer::update);
        QSignalSpy scheduled(&timer, &UpdateTimer::updateScheduled);
        QElapsedTimer sinceRequest;
        sinceRequest.start();
        timer.scheduleUpdate();
        // The long limit costs time only on failure, as wait returns at the first update.
        QVERIFY(updates.wait(TestTime::scaled(10000)));
        QVERIFY(sinceRequest.elapsed() > timer.minimumDelay());
        QTest::qWait(50);
        QCOMPARE(updates.count(), 1);
        QCOMPARE(scheduled.count(), 1);
    }
};

CORVANTA_TEST_CLASS(UpdateTimerTest)
#include "tst_UpdateTimer.moc"
