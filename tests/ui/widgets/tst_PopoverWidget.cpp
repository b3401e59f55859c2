/*
 * Checks where a popover appears, how its arrow and shadow are painted, and what closes it.
 * Placement tests wait for the window to be exposed, call popup() with a target, its rectangle and
 * a preferred arrow, and then read geometry or grabbed pixels. Many tests share the numbers of the
 * popover's frame: 20 pixels of shadow and 10 of margin on each side of the content. Closing is
 * followed through isActive(), isHidden() and the dismissed signal. Both containers occur, one
 * placing the popover inside the parent and one making it a window of its own.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/widgets/PopoverWidget.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

class PopoverWidgetTest : public QObject
{
    Q_OBJECT

    // The x of the arrow's tip read from the grabbed popover: the middle of
    // the strongly drawn pixels in the topmost row that has any.
    static double popoverArrowTipX(PopoverWidget &popover)
    {
        // This format gives direct access to alpha, which separates the nearly opaque outline from
        // the faint shadow. Shadow pixels stay below the limit of 200, so they are not taken for
        // the tip.
        const QImage image = popover.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < image.height(); ++y) {
            int count = 0;
            int sum = 0;
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) > 200) {
                    ++count;
                    sum += x;
                }
            }
            // Rows run from the top, so the first one with strong pixels holds the tip. With
            // columns 51 and 52 drawn the result is 103 / 2 = 51.5. If no row qualifies, -1 is
            // returned.
            if (count)
                return double(sum) / count;
        }
        return -1;
    }

    // A shown window holding a target, and a popover with content of a fixed
    // size.
    struct PopoverFixture
    {
        // The order of the members matters. The window is built first because the other two take
        // it as parent, and destroyed last, so the popover member has left its parent before the
        // window deletes its children.
        QWidget window;
        QWidget *target;
        PopoverWidget popover;

        // Shows the window but does not wait for it; the tests do that themselves before calling
        // popup().
        PopoverFixture(PopoverWidget::PopoverContainer container, const QRect &windowGeometry,
                       const QRect &targetGeometry, const QSize &contentSize)
            : target(new QWidget(&window))
            , popover(container, &window)
        {
            window.setGeometry(windowGeometry);
            target->setGeometry(targetGeometry);
            auto *content = new QWidget;
            content->setFixedSize(contentSize);
            popover.setContentWidget(content);
            window.show();
        }
    };

private slots:
    void arrowSitsAtThePreferredOffset_data()
    {
        QTest::addColumn<int>("targetX");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("tipFraction");
        // The popover is 200 + 2 * 20 shadow + 2 * 10 margins = 260 wide.
        QTest::newRow("a fifth along") << 200 << 0.2 << 0.2;
        QTest::newRow("half way") << 200 << 0.5 << 0.5;
        // The popover is clamped to the window's left edge; the arrow stays
        // 13 pixels from the end of the outline's top edge (which starts at
        // the 20 pixels of shadow).
        QTest::newRow("near the corner") << 0 << 0.2 << (20.0 + 13) / 260;
    }

    void arrowSitsAtThePreferredOffset()
    {
        QFETCH(int, targetX);
        QFETCH(double, offset);
        QFETCH(double, tipFraction);
        PopoverFixture f(PopoverWidget::ParentContainer, QRect(0, 0, 600, 400),
                         QRect(targetX, 20, 10, 10), QSize(200, 60));
        QWidget *target = f.target;
        PopoverWidget &popover = f.popover;
        // Set before popup(), which works out the position and the arrow from it.
        popover.setPreferredArrowOffset(offset);
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        popover.popup(target, target->rect(), Qt::UpArrow);
        QCOMPARE(popover.width(), 260);
        QCOMPARE(popover.currentArrow(), Qt::UpArrow);
        const double tip = popoverArrowTipX(popover);
        // For the first row the tip is expected at 0.2 * 260 = 52, for the last at 20 + 13 = 33.
        // The tolerance allows for smoothed edges, where the tip covers more than one pixel.
        QVERIFY2(qAbs(tip - tipFraction * popover.width()) <= 1.5,
                 qPrintable(QStringLiteral("tip at %1").arg(tip)));
        // At x = 200 the target's centre is 204, so a tip at 52 puts the popover near x = 152,
        // clear of the window's edge. At x = 0 the centre is 4 and the popover would have to start
        // near -48, so it is held at 0 and the tip cannot meet the target's middle.
        if (targetX > 0) {
            // The tip points at the target's middle.
            QVERIFY(qAbs(popover.x() + tip - (target->geometry().center().x())) <= 1.5);
        } else {
            QCOMPARE(popover.x(), 0);
        }
    }

    void theOutlineCastsASoftShadow()
    {
        PopoverFixture f(PopoverWidget::ParentContainer, QRect(0, 0, 400, 300),
                         QRect(150, 20, 40, 20), QSize(100, 50));
        QWidget *target = f.target;
        PopoverWidget &popover = f.popover;
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        popover.popup(target, target->rect(), Qt::UpArrow);
        const QImage image = popover.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // Below the outline, inside the 20 pixels of shadow border.
        const int x = image.width() / 2;
        // The last row of the picture is height - 1; going up past the 20 rows of shadow gives the
        // last row of the outline itself.
        const int outlineBottom = image.height() - 1 - 20;
        QVERIFY(qAlpha(image.pixel(x, outlineBottom)) > 200);
        // Two samples, 4 and 16 pixels below the outline, show that the shadow is present, is
        // translucent and fades outwards.
        const int near = qAlpha(image.pixel(x, outlineBottom + 4));
        const int far = qAlpha(image.pixel(x, outlineBottom + 16));
        QVERIFY2(near > 10 && near <= 150, qPrintable(QString::number(near)));
        QVERIFY2(far < near, qPrintable(QStringLiteral("%1 %2").arg(far).arg(near)));
        QCOMPARE(qRed(image.pixel(x, outlineBottom + 4)), 0);
        // A click there is left to the window under the popover.
        QTest::mouseClick(&popover, Qt::LeftButton, Qt::NoModifier, QPoint(x, outlineBottom + 4));
        // This popover has the default policy, so the click closing it means that the shadow
        // border counts as outside.
        QVERIFY(!popover.isActive());
    }

    void targetFocusPolicyIgnoresOtherClicks()
    {
        QWidget window;
        window.resize(400, 300);
        auto *target = new QLineEdit(&window);
        target->setGeometry(10, 10, 100, 24);
        auto *other = new QLineEdit(&window);
        other->setGeometry(10, 250, 100, 24);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        // The focus starts elsewhere so that the later click on the target really brings a focus
        // change, which this policy waits for.
        other->setFocus();
        PopoverWidget popover(PopoverWidget::ParentContainer, &window);
        popover.setContentWidget(new QLabel(QStringLiteral("content")));
        popover.setAutoDismissPolicy(PopoverWidget::DismissOnTargetFocus);
        popover.popup(target, target->rect(), Qt::UpArrow);
        QSignalSpy dismissed(&popover, &PopoverWidget::dismissed);

        QTest::mouseClick(other, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // The point lies on bare window, away from both edits. Together with the click before it,
        // this covers clicks on a widget and on empty space.
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(390, 290));
        QVERIFY(popover.isActive());
        QVERIFY(popover.isVisible());
        QCOMPARE(dismissed.count(), 0);

        QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        QVERIFY(target->hasFocus());
        QVERIFY(!popover.isActive());
        QVERIFY(popover.isHidden());
        // Closing must be announced exactly once, even though the click both hits a place outside
        // the popover and moves the focus.
        QCOMPARE(dismissed.count(), 1);

        // The default policy closes on any click elsewhere.
        popover.setAutoDismissPolicy(PopoverWidget::DismissOnOutsideClick);
        popover.popup(target, target->rect(), Qt::UpArrow);
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(390, 290));
        QVERIFY(!popover.isActive());
    }

    void followsTheTargetsWindow()
    {
        PopoverFixture f(PopoverWidget::WindowContainer, QRect(50, 50, 300, 200),
                         QRect(100, 20, 40, 20), QSize(80, 40));
        QWidget &window = f.window;
        QWidget *target = f.target;
        PopoverWidget &popover = f.popover;
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        popover.popup(target, target->rect(), Qt::UpArrow);
        QVERIFY(popover.isWindow());
        // The popover is a window here, so pos() is in screen coordinates and can be compared with
        // the window's movement.
        const QPoint before = popover.pos();
        const QPoint targetBefore = target->mapToGlobal(QPoint());

        window.move(window.pos() + QPoint(30, 40));
        // The window system may carry out the move later. Waiting for the target to arrive first
        // separates a slow move from a popover that does not follow.
        QTRY_COMPARE(target->mapToGlobal(QPoint()), targetBefore + QPoint(30, 40));
        QTRY_COMPARE(popover.pos(), before + QPoint(30, 40));

        // A target moved inside its window takes the popover along too.
        target->move(target->pos() + QPoint(-10, 5));
        // The offsets add up: 30 - 10 = 20 across and 40 + 5 = 45 down. No waiting is needed,
        // since a visible child widget gets its move event at once.
        QCOMPARE(popover.pos(), before + QPoint(20, 45));
        QVERIFY(popover.isActive());
    }
    void targetOutsideParentIsRefused()
    {
        QWidget window;
        QWidget stranger;
        PopoverWidget popover(PopoverWidget::ParentContainer, &window);
        // Must be announced before popup(), because that is when the warning is issued. The test
        // also fails if the warning does not come.
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("Popover target widget .* is not a child of")));
        popover.popup(&stranger, QRect(0, 0, 10, 10), Qt::UpArrow);
        QVERIFY(!popover.isActive());
        QVERIFY(popover.isHidden());
    }

    void placesBelowAndFlipsAbove()
    {
        QWidget window;
        window.resize(400, 300);
        auto *target = new QWidget(&window);
        target->setGeometry(100, 20, 100, 20);
        PopoverWidget popover(PopoverWidget::ParentContainer, &window);
        auto *content = new QLabel(QStringLiteral("content"));
        content->setFixedSize(100, 60);
        popover.setContentWidget(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        QSignalSpy shown(&popover, &PopoverWidget::shown);
        // An up arrow asks for a popover below its target, pointing up at it.
        popover.popup(target, target->rect(), Qt::UpArrow);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(popover.currentArrow(), Qt::UpArrow);
        QVERIFY(popover.geometry().top() > target->geometry().top());

        // The target now ends 20 pixels above the bottom of the 300 pixel high window, while the
        // content alone needs 60.
        target->setGeometry(100, 260, 100,
                            20); // too near the bottom for a popover below
        // popup() is called again while the popover is still open, so this also covers placing an
        // active popover anew. The same up arrow is requested, and the popover turns it round by
        // itself.
        popover.popup(target, target->rect(), Qt::UpArrow);
        QCOMPARE(popover.currentArrow(), Qt::DownArrow);
        QVERIFY(popover.geometry().bottom() < target->geometry().bottom());
        QVERIFY(window.rect().contains(popover.geometry()));
    }

    void dismissedByEscapeAndByHidingTheTarget()
    {
        QWidget window;
        auto *target = new QWidget(&window);
        target->setGeometry(10, 10, 50, 20);
        window.resize(300, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        PopoverWidget popover(PopoverWidget::ParentContainer, &window);
        QSignalSpy dismissed(&popover, &PopoverWidget::dismissed);
        // No content widget was set, so opening and closing must work with an empty popover as
        // well.
        popover.popup(target, target->rect(), Qt::UpArrow);
        QTest::keyClick(&popover, Qt::Key_Escape);
        QVERIFY(!popover.isActive());
        popover.popup(target, target->rect(), Qt::UpArrow);
        // Hiding the target takes effect immediately, so the popover must be closed by the time
        // hide() returns.
        target->hide();
        QVERIFY(!popover.isActive());
        // One signal for Escape and one for the hidden target; a closing that was reported twice
        // would raise the count.
        QCOMPARE(dismissed.count(), 2);
    }
};

CORVANTA_TEST_CLASS(PopoverWidgetTest)
#include "tst_PopoverWidget.moc"
