/*
 * Checks that EditAction::performAction() passes an edit command to the focused widget of the
 * given window and returns whether it was taken. One test pastes with the focus in a text field,
 * on a button and in another window; the other covers selecting all, an unknown command and a null
 * window. Both wait for real activation first, because a widget has focus only in the active
 * window.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "libCorvanta/EditAction.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

// Edit commands offered to the focused widget of a window, as the window's
// Edit menu offers them before acting itself.
class EditActionTest : public QObject
{
    Q_OBJECT

private slots:
    void commandGoesToTheFocusedWidgetOfTheWindow_data()
    {
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QString>("fieldText");
        // A taken command appends the clipboard text, "before " plus "pasted"; in the other rows
        // the field must stay as it was.
        QTest::newRow("text field") << "field" << true << "before pasted";
        QTest::newRow("button without the command") << "button" << false << "before ";
        QTest::newRow("field of another window") << "other" << false << "before ";
    }

    void commandGoesToTheFocusedWidgetOfTheWindow()
    {
        QFETCH(QString, focus);
        QFETCH(bool, taken);
        QFETCH(QString, fieldText);

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *field = new QLineEdit(QStringLiteral("before "), &window);
        auto *button = new QPushButton(QStringLiteral("Go"), &window);
        layout->addWidget(field);
        layout->addWidget(button);
        QWidget other;
        auto *otherField = new QLineEdit(&other);
        new QVBoxLayout(&other);
        other.layout()->addWidget(otherField);

        QWidget *active = focus == QLatin1String("other") ? &other : &window;
        window.show();
        other.show();
        active->activateWindow();
        // Without this wait setFocus() would only note the widget for later, and hasFocus() would
        // stay false.
        QVERIFY(QTest::qWaitForWindowActive(active, TestTime::scaled(5000)));
        QWidget *focused = focus == QLatin1String("field")
                ? static_cast<QWidget *>(field)
                : focus == QLatin1String("button") ? static_cast<QWidget *>(button) : otherField;
        focused->setFocus();
        QTRY_VERIFY(focused->hasFocus());
        // Puts the cursor at the end with nothing selected, so pasting appends and does not
        // replace text.
        field->end(false);

        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        // The command is always aimed at window, even in the row where the focus is in other.
        QCOMPARE(EditAction::performAction(EditAction::Paste, &window), taken);
        QCOMPARE(field->text(), fieldText);
    }

    void selectAllAndUnknownCommands()
    {
        QWidget window;
        auto *field = new QLineEdit(QStringLiteral("some words"), &window);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        field->setFocus();
        QTRY_VERIFY(field->hasFocus());
        // Starts without a selection, so the one found below comes from the command.
        field->deselect();

        QVERIFY(EditAction::performAction(EditAction::SelectAll, &window));
        QCOMPARE(field->selectedText(), QStringLiteral("some words"));
        QVERIFY(!EditAction::performAction(EditAction::Action(7), &window));
        QVERIFY(!EditAction::performAction(EditAction::Paste, nullptr));
    }
};

CORVANTA_TEST_CLASS(EditActionTest)
#include "tst_EditAction.moc"
