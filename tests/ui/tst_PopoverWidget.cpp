/*
 * Checks how a PopoverWidget held inside a parent window accepts a target, chooses its side and
 * goes away again. Each test pops it up against a child of the window, or a foreign widget, and
 * reads its state straight after the call, so showing and dismissing must take effect
 * synchronously.
 */
#include "common/TestRegistry.h"

#include "ui/widgets/PopoverWidget.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

class PopoverWidgetTest : public QObject
{
    Q_OBJECT

private slots:
    void targetOutsideParentIsRefused()
    {
        QWidget window;
        QWidget stranger;
        // Declared after the window, so it is destroyed first and the window does not try to
        // delete a child that lives on the stack.
        PopoverWidget popover(PopoverWidget::ParentContainer, &window);
        // Must be registered before the call that warns; the test also fails if the warning never
        // comes.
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
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QSignalSpy shown(&popover, &PopoverWidget::shown);
        popover.popup(target, target->rect(), Qt::UpArrow);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(popover.currentArrow(), Qt::UpArrow);
        QVERIFY(popover.geometry().top() > target->geometry().top());

        // The target now ends at 280 of 300, which leaves 20 pixels for content 60 high. The
        // popover goes above, and its arrow turns down towards the target.
        target->setGeometry(100, 260, 100,
                            20); // too near the bottom for a popover below
        // Called while the popover is still up, so a second popup has to recompute side and
        // position without a dismissal in between.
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
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        PopoverWidget popover(PopoverWidget::ParentContainer, &window);
        QSignalSpy dismissed(&popover, &PopoverWidget::dismissed);
        popover.popup(target, target->rect(), Qt::UpArrow);
        QTest::keyClick(&popover, Qt::Key_Escape);
        QVERIFY(!popover.isActive());
        popover.popup(target, target->rect(), Qt::UpArrow);
        // The target going away ends the popover just as Escape does, and each way emits dismissed
        // once.
        target->hide();
        QVERIFY(!popover.isActive());
        QCOMPARE(dismissed.count(), 2);
    }
};

CORVANTA_TEST_CLASS(PopoverWidgetTest)
#include "tst_PopoverWidget.moc"
