#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/SlidingContainerWidget.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

class SlidingContainerWidgetTest : public QObject
{
    Q_OBJECT

    // A window with the container above a label, the container's content
    // a fixed 40 pixels high.
    struct SlidingFixture
    {
        QWidget window;
        SlidingContainerWidget *container;
        QWidget *content;
        QLabel *below;

        SlidingFixture()
        {
            auto *layout = new QVBoxLayout(&window);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->setSpacing(0);
            container = new SlidingContainerWidget(&window);
            content = new QWidget(container);
            content->setFixedHeight(40);
            container->setCentralWidget(content);
            below = new QLabel(QStringLiteral("below"), &window);
            layout->addWidget(container);
            layout->addWidget(below);
            layout->addStretch();
            window.resize(200, 200);
            window.show();
        }
    };

private slots:
    void startsClosedAndOpensToTheContentsHeight()
    {
        SlidingFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        QVERIFY(f.container->hasManagingLayout());
        QCOMPARE(f.container->height(), 0);
        QCOMPARE(f.below->y(), 0);
        QSignalSpy finished(f.container, &SlidingContainerWidget::slideFinished);
        f.container->slideDown();
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QCOMPARE(f.container->expansionProportion(), 1.0);
        QTRY_COMPARE(f.container->height(), 40);
        QCOMPARE(f.below->y(), 40);
        QCOMPARE(f.content->geometry(), QRect(0, 0, 200, 40));
    }

    void slideDownTwiceEmitsOnce()
    {
        SlidingFixture f;
        QSignalSpy started(f.container, &SlidingContainerWidget::slideStarted);
        QSignalSpy opened(f.container, &SlidingContainerWidget::opened);
        QSignalSpy closed(f.container, &SlidingContainerWidget::closed);
        f.container->slideDown();
        QCOMPARE(started.count(), 1);
        QCOMPARE(opened.count(), 1);
        f.container->slideDown();
        QCOMPARE(started.count(), 1);
        QCOMPARE(opened.count(), 1);
        QCOMPARE(closed.count(), 0);
        QVERIFY(f.container->contentsVisible());
        // Rolling up a closed container emits nothing either.
        SlidingFixture closedOne;
        QSignalSpy closedOnce(closedOne.container, &SlidingContainerWidget::closed);
        closedOne.container->rollUp();
        QCOMPARE(closedOnce.count(), 0);
    }

    void rollUpHalfWayReversesWithoutAJump()
    {
        SlidingFixture f;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        // Long enough that a busy machine, which may not run the event loop
        // for a second at a time, still finds the slide half way.
        const int duration = 3000;
        f.container->setSlideDuration(duration);
        QSignalSpy started(f.container, &SlidingContainerWidget::slideStarted);
        QSignalSpy closed(f.container, &SlidingContainerWidget::closed);
        QSignalSpy finished(f.container, &SlidingContainerWidget::slideFinished);
        f.container->slideDown();
        QTRY_VERIFY_WITH_TIMEOUT(f.container->expansionProportion() > 0.3,
                                 TestTime::scaled(duration));
        QVERIFY(f.container->expansionProportion() < 0.9);
        const double before = f.container->expansionProportion();

        f.container->rollUp();
        QCOMPARE(closed.count(), 1); // at once, not when the slide ends
        QCOMPARE(started.count(), 1);
        QVERIFY(f.container->isCollapsing());
        QCOMPARE(f.container->expansionProportion(), before);

        // Watch the slide back: it never grows again and never jumps. The
        // height starts from the last step down, which a busy machine may
        // not have laid out yet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        double last = before;
        int lastHeight = f.container->height();
        QElapsedTimer sinceTurn;
        sinceTurn.start();
        while (finished.isEmpty()) {
            QTest::qWait(5);
            // Seen as painted: every layout request, the container's and the
            // ones its new height raises for its content, handled first.
            for (int round = 0; round < 3; ++round)
                QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            const double now = f.container->expansionProportion();
            // The time line moves at its ticks, which a loaded machine
            // delays, so one step may be long; but it never gets further
            // than the time since the turn allows, and a tick more. A turn
            // that jumped would.
            const double allowed = double(sinceTurn.elapsed()) / duration + 0.1;
            QVERIFY2(now <= last + 1e-9,
                     qPrintable(QStringLiteral("%1 after %2").arg(now).arg(last)));
            QVERIFY2(before - now < allowed,
                     qPrintable(QStringLiteral("%1 from %2 (%3 allowed)")
                                        .arg(now)
                                        .arg(before)
                                        .arg(allowed)));
            QVERIFY(f.container->height() <= lastHeight);
            // The content keeps its height, its bottom on the container's.
            QCOMPARE(f.content->height(), 40);
            QCOMPARE(f.content->geometry().bottom(), f.container->height() - 1);
            last = now;
            lastHeight = f.container->height();
        }
        QCOMPARE(finished.count(), 1);
        QCOMPARE(started.count(), 1);
        QCOMPARE(f.container->expansionProportion(), 0.0);
        QVERIFY(!f.container->isCollapsing());
        QTRY_COMPARE(f.container->height(), 0);
    }

    void wordWrappedContentOpensToTheHeightItsWidthNeeds()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *container = new SlidingContainerWidget(&window);
        auto *label = new QLabel(QStringLiteral("A long notice that cannot fit on one line of a "
                                                "narrow pane, so it wraps onto several lines "
                                                "once the pane is only 150 pixels wide."),
                                 container);
        label->setWordWrap(true);
        container->setCentralWidget(label);
        layout->addWidget(container);
        layout->addStretch();
        window.setFixedWidth(150);
        window.resize(150, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QSignalSpy finished(container, &SlidingContainerWidget::slideFinished);
        container->slideDown();
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        const int needed = label->heightForWidth(150);
        QVERIFY(needed > 3 * label->fontMetrics().height());
        QTRY_COMPARE(container->height(), needed);
        QCOMPARE(label->geometry(), QRect(0, 0, 150, needed));
    }

    void withoutALayoutTheContainerSizesItself()
    {
        QWidget window;
        window.resize(200, 200);
        auto *container = new SlidingContainerWidget(&window);
        container->resize(120, 0);
        auto *content = new QWidget(container);
        content->setFixedHeight(30);
        container->setCentralWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        QVERIFY(!container->hasManagingLayout());
        QSignalSpy finished(container, &SlidingContainerWidget::slideFinished);
        container->setSlideDuration(100);
        container->slideDown();
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QTRY_COMPARE(container->height(), 30);
        QCOMPARE(container->width(), 120);
        container->rollUp();
        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QTRY_COMPARE(container->height(), 0);
    }
};

CORVANTA_TEST_CLASS(SlidingContainerWidgetTest)
#include "tst_SlidingContainerWidget.moc"
