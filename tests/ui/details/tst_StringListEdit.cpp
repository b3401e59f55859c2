/*
 * Drives a list field through key, clipboard and focus events, then checks its text, its cursor
 * and the items read from it. Most cases build a form with a second line edit and a three-word
 * completer, focus the field, type, and read the result back. Completion goes through the popup,
 * so a case waits until it shows before sending it keys. The table of separators needs no window
 * and loads its text into a bare field.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/details/StringListEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QStringListModel>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A tag field with completions, below a line edit that takes the focus away.
struct StringListEditForm
{
    StringListEditForm()
        : model(QStringList {QStringLiteral("beta"), QStringLiteral("bravo"),
                             QStringLiteral("gamma")})
        , completer(&model)
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        field = new StringListEdit(&window);
        layout->addWidget(other);
        layout->addWidget(field);
        layout->addStretch();
        field->setItemName(QStringLiteral("Tag"));
        field->setCompleter(&completer);
        window.move(100, 100);
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
    }

    // Waits for the focus to arrive, since the window system may grant it only after the call has
    // returned. Keys and label checks that follow rely on it.
    void focus(QWidget *widget)
    {
        widget->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(widget->hasFocus());
    }

    QWidget *popup() const { return completer.popup(); }

    // Picks the first proposal as the user does: down, then Return, in the
    // popup that has the keyboard.
    void acceptFirstCompletion()
    {
        // The popup may open later than the key that caused it, and keys sent before that would
        // choose nothing.
        QTRY_VERIFY(popup()->isVisible());
        QTest::keyClick(popup(), Qt::Key_Down);
        QTest::keyClick(popup(), Qt::Key_Return);
        QTRY_VERIFY(!popup()->isVisible());
    }

    // The completer is built on the address of this model, so the model must stay declared first.
    // Members are destroyed in reverse: the window and its child field go before the completer and
    // the model they use.
    QStringListModel model;
    QCompleter completer;
    QWidget window;
    QLineEdit *other;
    StringListEdit *field;
};

// The example is a window of its own, so it is looked for among the top-level widgets and not
// below the form. Its text is built from the item name "Tag" that the form sets. Null means that
// no such label is visible.
QLabel *visibleExampleLabel()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        auto *label = qobject_cast<QLabel *>(widget);
        if (label && label->isVisible() && label->text() == QLatin1String("Tag 1; Tag 2; ..."))
            return label;
    }
    return nullptr;
}

} // namespace

class StringListEditTest : public QObject
{
    Q_OBJECT

private slots:
    void commasTypedOrPastedBecomeSemicolons()
    {
        StringListEditForm form;
        form.focus(form.field);
        QTest::keyClicks(form.field, QStringLiteral("a,b"));
        QCOMPARE(form.field->text(), QStringLiteral("a;b"));
        QCOMPARE(form.field->cursorPosition(), 3);

        // Home and Right put the cursor behind "a", at 1. The four pasted characters become "1;2;"
        // and move it to 5; the separator that was already there follows, hence the double
        // semicolon.
        QTest::keyClick(form.field, Qt::Key_Home);
        QTest::keyClick(form.field, Qt::Key_Right);
        QApplication::clipboard()->setText(QStringLiteral("1,2,"));
        QTest::keySequence(form.field, QKeySequence::Paste);
        QCOMPARE(form.field->text(), QStringLiteral("a1;2;;b"));
        QCOMPARE(form.field->cursorPosition(), 5);
    }

    // A stored item may hold a comma: it stays one item while the user edits
    // the field around it.
    void loadedItemWithACommaStaysOneItem()
    {
        StringListEditForm form;
        // Text set by code keeps its commas; only typed and pasted ones are turned into
        // separators.
        form.field->setPlainText(QStringLiteral("Smith, J.; optics"));
        QCOMPARE(form.field->text(), QStringLiteral("Smith, J.; optics"));
        QCOMPARE(form.field->stringList(),
                 QStringList({QStringLiteral("Smith, J."), QStringLiteral("optics")}));

        form.focus(form.field);
        QTest::keyClick(form.field, Qt::Key_End, Qt::ControlModifier);
        // Typing at the end must leave the earlier text alone: if the whole field were converted
        // again, "Smith, J." would fall apart into two items.
        QTest::keyClicks(form.field, QStringLiteral("; lasers"));
        QCOMPARE(form.field->stringList(),
                 QStringList({QStringLiteral("Smith, J."), QStringLiteral("optics"),
                              QStringLiteral("lasers")}));
    }

    void readsItemsAtSeparators_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("set");
        // Items are trimmed and empty ones dropped: the pieces "a", "", " b ", "c" and "" leave
        // three.
        QTest::newRow("empty items and spaces")
                << "a;; b ;c;" << QStringList {"a", "b", "c"} << QStringList {"a", "b", "c"};
        // The list keeps repeats and their order, while the set holds "x" once.
        QTest::newRow("repeats") << "x; y; x" << QStringList {"x", "y", "x"}
                                 << QStringList {"x", "y"};
        // A line break separates items just as a semicolon does. The two together leave an empty
        // piece between them, which is dropped.
        QTest::newRow("line breaks") << "one\ntwo;\n three" << QStringList {"one", "two", "three"}
                                     << QStringList {"one", "two", "three"};
        QTest::newRow("blank") << " ; \n" << QStringList() << QStringList();
    }

    void readsItemsAtSeparators()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, list);
        QFETCH(QStringList, set);
        StringListEdit field;
        field.setPlainText(text);
        QCOMPARE(field.stringList(), list);
        QCOMPARE(field.stringSet(), set);
    }

    void returnTakesTheCompletionOnlyWhileThePopupShows()
    {
        StringListEditForm form;
        form.focus(form.field);
        // Only the item at the cursor is completed: "be" finds "beta", where the whole text
        // "alpha; be" would match nothing. The space typed after the semicolon is not doubled.
        QTest::keyClicks(form.field, QStringLiteral("alpha; be"));
        form.acceptFirstCompletion();
        QCOMPARE(form.field->text(), QStringLiteral("alpha; beta"));

        QVERIFY(!form.popup()->isVisible());
        QTest::keyClick(form.field, Qt::Key_Return);
        QCOMPARE(form.field->text(), QStringLiteral("alpha; beta\n"));
        // The new line is a new item: its prefix alone is completed.
        QTest::keyClicks(form.field, QStringLiteral("g"));
        form.acceptFirstCompletion();
        // A completion that is not the first item is set off by a space, even at the start of a
        // line. Reading the items trims it away again.
        QCOMPARE(form.field->text(), QStringLiteral("alpha; beta\n gamma"));
        QCOMPARE(form.field->stringList(),
                 QStringList({QStringLiteral("alpha"), QStringLiteral("beta"),
                              QStringLiteral("gamma")}));
    }

    void completionOfTheFirstItemReplacesFromTheStart()
    {
        StringListEditForm form;
        form.focus(form.field);
        QTest::keyClicks(form.field, QStringLiteral("gam"));
        form.acceptFirstCompletion();
        // The first item gets no space in front, so the text is the bare word and the cursor
        // stands behind its fifth letter.
        QCOMPARE(form.field->text(), QStringLiteral("gamma"));
        QCOMPARE(form.field->cursorPosition(), 5);
    }

    void backspacePopsNothingUp()
    {
        StringListEditForm form;
        form.focus(form.field);
        QTest::keyClicks(form.field, QStringLiteral("bra"));
        QTRY_VERIFY(form.popup()->isVisible());
        // Closed by hand first, so that a popup seen later can only be a new one.
        QTest::keyClick(form.popup(), Qt::Key_Escape);
        QTRY_VERIFY(!form.popup()->isVisible());
        QTest::keyClick(form.field, Qt::Key_Backspace);
        QCOMPARE(form.field->text(), QStringLiteral("br"));
        // "br" still matches "bravo", so a popup would have something to show. That it stays away
        // cannot be polled for, so a late one gets a fixed time to appear.
        QTest::qWait(50);
        QVERIFY(!form.popup()->isVisible());
        QTest::keyClicks(form.field, QStringLiteral("a"));
        QTRY_VERIFY(form.popup()->isVisible());
    }

    void exampleShowsAboveTheFieldWhileEditing()
    {
        StringListEditForm form;
        QVERIFY(!visibleExampleLabel());
        form.focus(form.field);
        QLabel *label = visibleExampleLabel();
        QVERIFY(label);
        const QPoint fieldTopLeft = form.field->mapToGlobal(QPoint(0, 0));
        // The label is a window, so its position is in screen coordinates like the mapped corner
        // of the field. Its lower edge touches the top of the field, and it sits 1 to 9 pixels to
        // the right.
        QCOMPARE(label->pos().y() + label->height(), fieldTopLeft.y());
        QVERIFY(label->pos().x() > fieldTopLeft.x());
        QVERIFY(label->pos().x() < fieldTopLeft.x() + 10);

        form.focus(form.other);
        QVERIFY(!visibleExampleLabel());

        // The same focus that showed the example before must show nothing once the field cannot be
        // edited.
        form.field->setReadOnly(true);
        form.focus(form.field);
        QVERIFY(!visibleExampleLabel());
    }
};

CORVANTA_TEST_CLASS(StringListEditTest)
#include "tst_StringListEdit.moc"
