#include "common/TestRegistry.h"
#include "data/LoadSlicer.h"

#include <QtTest>

// The slicer's rounds of the event loop, as the loops of a library load
// meet them: a queued call stands for the loading dialog's repaint.
class LoadSlicerTest : public QObject
{
    Q_OBJECT

private slots:
    void breakSliceGivesTheEventLoopItsRoundAtOnce()
    {
        // Without a slicer running, nothing happens and the load goes on.
        bool ran = false;
        QMetaObject::invokeMethod(
                this, [&ran] { ran = true; }, Qt::QueuedConnection);
        QVERIFY(LoadSlicer::breakSlice());
        QVERIFY(!ran);
        QCoreApplication::sendPostedEvents(this);
        QVERIFY(ran);

        const LoadSlicer slicer {Notification::Pointer()};
        ran = false;
        QMetaObject::invokeMethod(
                this, [&ran] { ran = true; }, Qt::QueuedConnection);
        // A load that has run in one slice so far goes on: a short load
        // gives the event loop no round.
        QVERIFY(LoadSlicer::checkpoint());
        QVERIFY(LoadSlicer::breakSlice());
        QVERIFY(!ran);
        QCOMPARE(slicer.sliceCount(), 0);
        // Once it has run its time, a slice ends at a checkpoint...
        QTest::qSleep(LoadSlicer::SliceMs + 5);
        QVERIFY(LoadSlicer::checkpoint());
        QVERIFY(ran);
        QCOMPARE(slicer.sliceCount(), 1);
        // ...and in a load so cut, a slice that has not run its time goes
        // on at a checkpoint, but is broken before a step that cannot be
        // cut.
        ran = false;
        QMetaObject::invokeMethod(
                this, [&ran] { ran = true; }, Qt::QueuedConnection);
        QVERIFY(LoadSlicer::checkpoint());
        QVERIFY(!ran);
        QCOMPARE(slicer.sliceCount(), 1);
        QVERIFY(LoadSlicer::breakSlice());
        QVERIFY(ran);
        QCOMPARE(slicer.sliceCount(), 2);
        QVERIFY(!slicer.isCancelled());
    }
};

CORVANTA_TEST_CLASS(LoadSlicerTest)
#include "tst_LoadSlicer.moc"
