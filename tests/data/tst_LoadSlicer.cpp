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
        // A slice that has not run its time goes on...
        QVERIFY(LoadSlicer::checkpoint());
        QVERIFY(!ran);
        QCOMPARE(slicer.sliceCount(), 0);
        // ...unless it is broken before a step that cannot be cut.
        QVERIFY(LoadSlicer::breakSlice());
        QVERIFY(ran);
        QCOMPARE(slicer.sliceCount(), 1);
        QVERIFY(!slicer.isCancelled());
    }
};

CORVANTA_TEST_CLASS(LoadSlicerTest)
#include "tst_LoadSlicer.moc"
