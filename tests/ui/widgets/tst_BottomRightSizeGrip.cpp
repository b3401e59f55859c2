/*
 * Checks that a size grip ignores the position asked for and goes to the bottom-right corner of
 * its window, and does so again after the window has grown.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/BottomRightSizeGrip.h"

#include <QtTest>

class BottomRightSizeGripTest : public QObject
{
    Q_OBJECT

private slots:
    void gripStaysInTheCorner()
    {
        QWidget window;
        window.resize(300, 200);
        auto *grip = new BottomRightSizeGrip(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        grip->move(10, 10);
        // A grip 16 pixels wide and high would belong at (285, 185), one pixel beyond flush on
        // both axes.
        const QPoint corner(300 - grip->width() + 1, 200 - grip->height() + 1);
        QCOMPARE(grip->pos(), corner);

        window.resize(400, 250);
        grip->move(0, 0);
        QCOMPARE(grip->pos(), QPoint(400 - grip->width() + 1, 250 - grip->height() + 1));
    }
};

CORVANTA_TEST_CLASS(BottomRightSizeGripTest)
#include "tst_BottomRightSizeGrip.moc"
