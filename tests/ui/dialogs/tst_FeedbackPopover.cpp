#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/dialogs/FeedbackPopover.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

namespace {

// A shown window with a widget for the popover to point at.
QWidget *showFeedbackTarget(QWidget &window)
{
    window.resize(400, 300);
    auto *target = new QWidget(&window);
    target->setGeometry(10, 10, 60, 20);
    window.show();
    return target;
}

} // namespace

class FeedbackPopoverTest : public QObject
{
    Q_OBJECT

private slots:
    void submitHandsOverThePlainText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("comment") << QStringLiteral("Works <b>well</b>");
    }

    void submitHandsOverThePlainText()
    {
        QFETCH(QString, typed);
        QWidget window;
        QWidget *target = showFeedbackTarget(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        FeedbackPopover popover(&window);
        QCOMPARE(popover.parentWidget(), &window); // in the window, not a window of its own
        QSignalSpy submitted(&popover, &FeedbackPopover::submitClicked);
        popover.popup(target, target->rect(), Qt::UpArrow);
        auto *edit = popover.findChild<QTextEdit *>();
        QTRY_VERIFY(edit->hasFocus());
        QTest::keyClicks(edit, typed);
        QTest::mouseClick(popover.findChild<QPushButton *>(), Qt::LeftButton);

        QCOMPARE(submitted.count(), 1);
        QCOMPARE(submitted.at(0).at(0).toString(), typed);
        QVERIFY(!popover.isActive());
    }

    void reopensEmpty()
    {
        QWidget window;
        QWidget *target = showFeedbackTarget(window);
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        FeedbackPopover popover(&window);
        popover.setCommentLabel(QStringLiteral("Why?"));
        QCOMPARE(popover.findChild<QLabel *>()->text(), QStringLiteral("Why?"));
        auto *edit = popover.findChild<QTextEdit *>();

        // After a submit.
        popover.popup(target, target->rect(), Qt::UpArrow);
        QTest::keyClicks(edit, QStringLiteral("first"));
        popover.submitFeedback();
        popover.popup(target, target->rect(), Qt::UpArrow);
        QCOMPARE(edit->toPlainText(), QString());

        // After a dismissal by Escape.
        QTest::keyClicks(edit, QStringLiteral("second"));
        QTest::keyClick(&popover, Qt::Key_Escape);
        QVERIFY(!popover.isActive());
        popover.popup(target, target->rect(), Qt::UpArrow);
        QCOMPARE(edit->toPlainText(), QString());
    }
};

CORVANTA_TEST_CLASS(FeedbackPopoverTest)
#include "tst_FeedbackPopover.moc"
