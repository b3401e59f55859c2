#include "common/TestRegistry.h"

#include "shared/diagnostics/ResponsivenessChecker.h"

#include <QThread>
#include <QtTest>

class ResponsivenessCheckerTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults()
    {
        ResponsivenessChecker checker;
        QCOMPARE(checker.hangThreshold(), 200);
        QCOMPARE(checker.pingDelay(), 20);
        QCOMPARE(checker.maximumDelay(), 0);
        QVERIFY(!checker.didHang());
    }

    void stallIsMeasured()
    {
        ResponsivenessChecker checker;
        checker.start();
        QTest::qWait(100);
        QThread::msleep(300);
        // A stall in progress already counts.
        QVERIFY(checker.maximumDelay() >= 300);
        QTest::qWait(60);
        checker.stop();
        const int maximum = checker.maximumDelay();
        QVERIFY(maximum >= 300);
        QVERIFY(checker.didHang());
        // The maximum stays after stop, and only a larger delay is a hang.
        QTest::qWait(100);
        QCOMPARE(checker.maximumDelay(), maximum);
        checker.setHangThreshold(maximum);
        QVERIFY(!checker.didHang());
        checker.setHangThreshold(maximum - 1);
        QVERIFY(checker.didHang());
    }

    void responsiveLoopAndRestart()
    {
        ResponsivenessChecker checker;
        checker.setPingDelay(10);
        checker.start();
        QThread::msleep(1500);
        QTest::qWait(30);
        checker.stop();
        QVERIFY(checker.maximumDelay() >= 1500);
        // start clears the maximum; the bound leaves room for a loaded machine.
        checker.setHangThreshold(1400);
        checker.start();
        // At least one ping answered; on a busy machine the first may take a while.
        QTRY_VERIFY_WITH_TIMEOUT(checker.maximumDelay() >= 5, 5000);
        checker.stop();
        QVERIFY(checker.maximumDelay() < 1400);
        QVERIFY(!checker.didHang());
    }
};

CORVANTA_TEST_CLASS(ResponsivenessCheckerTest)
#include "tst_ResponsivenessChecker.moc"
