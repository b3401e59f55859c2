#include "common/TestRegistry.h"

#include "shared/diagnostics/HangDetector.h"

#include <QAtomicInt>
#include <QAtomicPointer>
#include <QThread>
#include <QtTest>

namespace {

class HangDetectorTestDelegate : public HangDetector::Delegate
{
public:
    explicit HangDetectorTestDelegate(bool progress)
        : m_progress(progress)
    { }

    bool didMakeProgress() override
    {
        answers.fetchAndAddOrdered(1);
        return m_progress;
    }

    void hangDetected(HangDetector *) override
    {
        reportingThread.storeRelease(QThread::currentThread());
        reports.fetchAndAddOrdered(1);
    }

    QAtomicInt answers {0};
    QAtomicInt reports {0};
    QAtomicPointer<QThread> reportingThread {nullptr};

private:
    const bool m_progress;
};

} // namespace

class HangDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void noProgressIsReportedOnceFromTheHelperThread()
    {
        HangDetectorTestDelegate delegate(false);
        HangDetector detector(&delegate);
        detector.setDelay(50);
        QCOMPARE(detector.delay(), 50);
        QTest::ignoreMessage(QtWarningMsg, "App hung");
        detector.start();
        QTRY_COMPARE_WITH_TIMEOUT(delegate.reports.loadAcquire(), 1, 5000);
        // The watched loop answers the first ping, late or not; its delegate
        // says no progress.
        QTRY_COMPARE(delegate.answers.loadAcquire(), 1);
        QThread *reporter = delegate.reportingThread.loadAcquire();
        QVERIFY(reporter);
        QVERIFY(reporter != QThread::currentThread());
        // No further ping, no second report.
        QTest::qWait(300);
        QCOMPARE(delegate.reports.loadAcquire(), 1);
        QCOMPARE(delegate.answers.loadAcquire(), 1);
    }

    void blockedThreadIsReported()
    {
        HangDetectorTestDelegate delegate(true);
        HangDetector detector(&delegate);
        // A generous delay: a loaded machine may stall the loop briefly.
        detector.setDelay(1000);
        // Expected later, from the helper thread; told to the test framework
        // before that thread starts, as the framework's list of expected
        // messages is not meant to change while another thread logs.
        QTest::ignoreMessage(QtWarningMsg, "App hung");
        detector.start();
        // A running event loop keeps answering, ping after ping.
        QTRY_VERIFY_WITH_TIMEOUT(delegate.answers.loadAcquire() >= 2, 15000);
        QCOMPARE(delegate.reports.loadAcquire(), 0);

        // Blocked, the loop answers nothing more and the hang is reported,
        // once. Only a ping sent while blocked can go unanswered, so the
        // report comes after the block began.
        const int answersBeforeBlock = delegate.answers.loadAcquire();
        QElapsedTimer blocked;
        blocked.start();
        while (delegate.reports.loadAcquire() == 0 && blocked.elapsed() < 15000)
            QThread::msleep(10);
        QCOMPARE(delegate.reports.loadAcquire(), 1);
        QCOMPARE(delegate.answers.loadAcquire(), answersBeforeBlock);

        // The ping left unanswered is answered late; none follows it.
        QTRY_COMPARE(delegate.answers.loadAcquire(), answersBeforeBlock + 1);
        QTest::qWait(1500);
        QCOMPARE(delegate.answers.loadAcquire(), answersBeforeBlock + 1);
        QCOMPARE(delegate.reports.loadAcquire(), 1);
    }

    void destroyedBeforeStart()
    {
        HangDetectorTestDelegate delegate(true);
        {
            HangDetector detector(&delegate);
        }
        QCOMPARE(delegate.answers.loadAcquire(), 0);
    }
};

CORVANTA_TEST_CLASS(HangDetectorTest)
#include "tst_HangDetector.moc"
