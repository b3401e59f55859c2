/*
 * Drives a text field that changes its height with its content, using key, paste, focus and wheel
 * events in a shown window. ExpandingTextEditForm stacks the fields above a line edit that takes
 * the focus away from them. Heights are compared with those of neighbours or of earlier line
 * counts, so no expected height is written down in pixels. They are read through settledHeight(),
 * because a change of text or focus reaches the layout through posted events. The form has to be
 * shown before focusField() is called, and typing follows after that.
 */
#include "common/SpontaneousWheel.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/GreyTextProbe.h"
#include "ui/HintProbe.h"

#include "ui/details/ExpandingTextEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextCursor>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A field that shows a compact text of its own while unfocused.
class AbbreviatingTextEdit : public ExpandingTextEdit
{
public:
    using ExpandingTextEdit::ExpandingTextEdit;
    QString inactiveText() const override { return QStringLiteral("short"); }
};

// A shown window with fields stacked at their own heights and a line edit to
// take the focus away from them.
struct ExpandingTextEditForm
{
    ExpandingTextEditForm()
    {
        auto *layout = new QVBoxLayout(&window);
        other = new QLineEdit(&window);
        layout->addWidget(other);
        window.resize(300, 700);
    }

    template<typename Field = ExpandingTextEdit>
    Field *addField()
    {
        auto *field = new Field(&window);
        // Inserting at fieldCount keeps the fields in the order they were added, above the line
        // edit: the first goes to 0, the second to 1, and the line edit moves down each time. The
        // window owns them all as their parent.
        static_cast<QVBoxLayout *>(window.layout())->insertWidget(fieldCount++, field);
        return field;
    }

    void show()
    {
        // The stretch takes up the height left over in the window, which could otherwise be shared
        // out among the widgets and hide the heights the fields ask for.
        static_cast<QVBoxLayout *>(window.layout())->addStretch();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
    }

    QWidget window;
    QLineEdit *other;
    int fieldCount = 0;
};

// The height the layout gives the field once its geometry requests are handled.
int settledHeight(QWidget *field)
{
    // Layout requests are posted, not handled at once, so they are delivered first, and the second
    // call handles what follows from them. Without this, height() could still be the one from
    // before the change.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    return field->height();
}

void focusField(QWidget *field)
{
    field->setFocus(Qt::MouseFocusReason);
    // Focus may arrive only once the window system has activated the window, so the check is
    // repeated while events run.
    QTRY_VERIFY(field->hasFocus());
}

void pasteText(QWidget *field, const QString &text)
{
    // Replaces what the system clipboard held, then sends the platform's own key sequence for
    // paste, so the field's normal paste handling runs.
    QApplication::clipboard()->setText(text);
    QTest::keySequence(field, QKeySequence::Paste);
}

// The heights of the field after typing 1, 2, ... lines into it.
QList<int> heightsWhileTyping(ExpandingTextEdit *field, int lines)
{
    // heights.at(n - 1) is the height with n lines, provided the field is empty and focused when
    // the typing starts.
    QList<int> heights;
    for (int line = 1; line <= lines; ++line) {
        if (line > 1)
            QTest::keyClick(field, Qt::Key_Return);
        QTest::keyClicks(field, QStringLiteral("line %1").arg(line));
        heights.append(settledHeight(field));
    }
    return heights;
}

} // namespace

class ExpandingTextEditTest : public QObject
{
    Q_OBJECT

private slots:
    void emptyUnfocusedFieldIsOneLineWithItsHint()
    {
        HintProbe steadyCursor;
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        ExpandingTextEdit *oneLine = form.addField();
        ExpandingTextEdit *twoLines = form.addField();
        field->setGreyText(QStringLiteral("Add title"));
        oneLine->setPlainText(QStringLiteral("x"));
        twoLines->setPlainText(QStringLiteral("x\ny"));
        form.show();

        QCOMPARE(settledHeight(field), settledHeight(oneLine));
        QVERIFY(settledHeight(field) < settledHeight(twoLines));
        QVERIFY(greyTextIsShown(field));
        focusField(field);
        // Focus alone hides the hint although nothing has been typed, and leaving the field while
        // it is still empty brings the hint back.
        QVERIFY(!greyTextIsShown(field));
        focusField(form.other);
        QVERIFY(greyTextIsShown(field));
    }

    void growthStopsAtTheExpandLimit_data()
    {
        QTest::addColumn<int>("limit");
        // 0 means that setMaximumExpandLines() is not called, so this row checks the limit a new
        // field starts with.
        QTest::newRow("default of 5 lines") << 0;
        QTest::newRow("15 lines, as for an abstract") << 15;
    }

    void growthStopsAtTheExpandLimit()
    {
        QFETCH(int, limit);
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        if (limit > 0)
            field->setMaximumExpandLines(limit);
        else
            limit = 5;
        form.show();
        focusField(field);

        const QList<int> heights = heightsWhileTyping(field, limit + 3);
        // With a limit of 5 this compares index 1 with 0 up to index 4 with 3: each line up to the
        // fifth must add height.
        for (int line = 1; line < limit; ++line)
            QVERIFY2(heights.at(line) > heights.at(line - 1), qPrintable(QString::number(line)));
        // With a limit of 5, eight lines were typed: index 7 must equal index 4, and the surplus
        // lines are reached through the scroll bar instead.
        QCOMPARE(heights.last(), heights.at(limit - 1));
        QVERIFY(field->verticalScrollBar()->isVisible());
        QVERIFY(field->verticalScrollBar()->maximum() > 0);
    }

    void unfocusedFieldIsAsTallAsItsElidedCompactText()
    {
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        ExpandingTextEdit *fiveLines = form.addField();
        form.show();
        fiveLines->setPlainText(QStringLiteral("line 1\nline 2\nline 3\nline 4\nline 5"));
        focusField(field);
        const QList<int> heights = heightsWhileTyping(field, 8);
        QVERIFY(field->verticalScrollBar()->isVisible());

        focusField(form.other);
        // Index 4 is the height at five lines. The field holds eight, so it must keep to the limit
        // after losing the focus too, now without a scroll bar.
        QCOMPARE(settledHeight(field), heights.at(4));
        QCOMPARE(settledHeight(fiveLines), heights.at(4));
        QVERIFY(!field->verticalScrollBar()->isVisible());
        // Drawn from the top like a field of five lines: cut at its end, not
        // scrolled to the cursor.
        QCOMPARE(field->grab().toImage(), fiveLines->grab().toImage());
    }

    void unfocusedFieldMeasuresItsCompactText()
    {
        ExpandingTextEditForm form;
        auto *field = form.addField<AbbreviatingTextEdit>();
        ExpandingTextEdit *oneLine = form.addField();
        // The document has three lines but inactiveText() has one, so the height tells which of
        // the two was measured: equal to oneLine at rest, taller while focused.
        field->setPlainText(QStringLiteral("Ada Lovelace\nCharles Babbage\nAlan Turing"));
        oneLine->setPlainText(QStringLiteral("x"));
        form.show();
        QCOMPARE(settledHeight(field), settledHeight(oneLine));
        focusField(field);
        QVERIFY(settledHeight(field) > settledHeight(oneLine));
        focusField(form.other);
        QCOMPARE(settledHeight(field), settledHeight(oneLine));
    }

    void minimumEditedLinesAreCappedByTotalLines()
    {
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        ExpandingTextEdit *twoLines = form.addField();
        ExpandingTextEdit *oneLine = form.addField();
        twoLines->setPlainText(QStringLiteral("a\nb"));
        // The two settings conflict and the total wins: the smaller of 3 and 2 gives 2 lines while
        // editing. Without focus the minimum for editing does not apply, and 1 is left.
        field->setMinimumEditedLines(3);
        field->setMaximumTotalLines(2);
        form.show();
        focusField(field);
        QCOMPARE(field->minimumLines(), 2);
        QCOMPARE(settledHeight(field), settledHeight(twoLines));
        focusField(form.other);
        QCOMPARE(field->minimumLines(), 1);
        QCOMPARE(settledHeight(field), settledHeight(oneLine));
    }

    void returnAndEnterStopAtTheTotalLines_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("totalLines");
        QTest::addColumn<QString>("expected");
        // Return and Enter are different key codes, so each has its own rows. With a total of 2
        // the first press opens line two and the second is ignored. With 0 there is no cap, and
        // the second press leaves an empty third line.
        QTest::newRow("Return, capped") << int(Qt::Key_Return) << 2 << "one\ntwo";
        QTest::newRow("Enter, capped") << int(Qt::Key_Enter) << 2 << "one\ntwo";
        QTest::newRow("Return, no cap") << int(Qt::Key_Return) << 0 << "one\ntwo\n";
        QTest::newRow("Enter, no cap") << int(Qt::Key_Enter) << 0 << "one\ntwo\n";
    }

    void returnAndEnterStopAtTheTotalLines()
    {
        QFETCH(int, key);
        QFETCH(int, totalLines);
        QFETCH(QString, expected);
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        field->setMaximumTotalLines(totalLines);
        form.show();
        focusField(field);
        QTest::keyClicks(field, QStringLiteral("one"));
        QTest::keyClick(field, Qt::Key(key));
        QTest::keyClicks(field, QStringLiteral("two"));
        QTest::keyClick(field, Qt::Key(key));
        QCOMPARE(field->text(), expected);
    }

    void pastedTextIsReflowed_data()
    {
        QTest::addColumn<bool>("reflow");
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("expected");
        const QString pasted = QStringLiteral("one\ntwo\n\nthree");
        // A single break becomes a space, as between one and two. Of two in a row the first
        // becomes a space and the second stays, so the blank line before three shrinks to one
        // break.
        QTest::newRow("reflow on") << true << pasted << "one two \nthree";
        QTest::newRow("reflow off") << false << pasted << pasted;
        // Carriage returns count as breaks too: in the pair the first character turns into the
        // space and the newline stays, while the lone one before three becomes a space.
        QTest::newRow("carriage returns") << true << "one\r\ntwo\rthree"
                                          << "one \ntwo three";
        QTest::newRow("leading break") << true << "\none"
                                       << " one";
    }

    void pastedTextIsReflowed()
    {
        QFETCH(bool, reflow);
        QFETCH(QString, pasted);
        QFETCH(QString, expected);
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        field->setReflowPastedText(reflow);
        form.show();
        focusField(field);
        pasteText(field, pasted);
        // The document keeps a carriage return as a line break of its own.
        QCOMPARE(field->text(), QString(expected).replace(QLatin1Char('\r'), QLatin1Char('\n')));
        // Each break is kept or replaced by one character, so the length stays the same: 14 in the
        // first row, which is where the cursor must end.
        QCOMPARE(field->textCursor().position(), expected.size());
    }

    void maximumLengthLimitsPastingAndTyping()
    {
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        field->setMaxLength(10);
        form.show();
        focusField(field);
        QSignalSpy plainTextChanged(field, &ExpandingTextEdit::plainTextChanged);

        pasteText(field, QStringLiteral("abcdefghijklmno"));
        QCOMPARE(field->text(), QStringLiteral("abcdefghij"));
        QVERIFY(field->textCursor().position() <= 10);
        // The signal carries the text. The last one sent must hold the shortened form, or a
        // listener would be left with text the field no longer has.
        QCOMPARE(plainTextChanged.last().first().toString(), QStringLiteral("abcdefghij"));

        QTest::keyClick(field, Qt::Key_End);
        // At ten characters a typed letter is dropped, with the cursor at the end or at the start;
        // it must not push the last character out.
        QTest::keyClick(field, Qt::Key_X);
        QCOMPARE(field->text(), QStringLiteral("abcdefghij"));
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Z);
        QCOMPARE(field->text(), QStringLiteral("abcdefghij"));

        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QStringLiteral("abcdefghi"));
        QTest::keyClick(field, Qt::Key_X);
        QCOMPARE(field->text(), QStringLiteral("abcdefghix"));
        QTest::keyClick(field, Qt::Key_Home);
        QTest::keyClick(field, Qt::Key_Delete);
        QCOMPARE(field->text(), QStringLiteral("bcdefghix"));

        // Typing over a selection replaces it, even at the limit.
        QTest::keyClick(field, Qt::Key_Y);
        QCOMPARE(field->text(), QStringLiteral("ybcdefghix"));
        // The cursor stands after the y, so this selects the b. One character replaces another and
        // the length stays at ten.
        QTest::keyClick(field, Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(field, Qt::Key_Q);
        QCOMPARE(field->text(), QStringLiteral("yqcdefghix"));
    }

    void formattingAloneIsNoPlainTextChange()
    {
        ExpandingTextEditForm form;
        ExpandingTextEdit *field = form.addField();
        field->setPlainText(QStringLiteral("Deep learning"));
        form.show();
        QSignalSpy textChanged(field, &QTextEdit::textChanged);
        QSignalSpy plainTextChanged(field, &ExpandingTextEdit::plainTextChanged);

        // Making the whole text bold leaves its characters alone: textChanged shows that the
        // document did report an edit, while plainTextChanged must stay silent.
        QTextCursor cursor(field->document());
        cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
        QVERIFY(textChanged.count() > 0);
        QCOMPARE(plainTextChanged.count(), 0);

        focusField(field);
        QTest::keyClick(field, Qt::Key_End);
        QTest::keyClick(field, Qt::Key_S);
        QCOMPARE(plainTextChanged.count(), 1);
        QCOMPARE(plainTextChanged.first().first().toString(), QStringLiteral("Deep learnings"));
    }

    void wheelScrollsThePaneUnlessTheFieldHasFocus()
    {
        QScrollArea area;
        auto *pane = new QWidget;
        auto *layout = new QVBoxLayout(pane);
        auto *field = new ExpandingTextEdit(pane);
        auto *other = new QLineEdit(pane);
        layout->addWidget(other);
        layout->addWidget(field);
        layout->addSpacing(2000);
        area.setWidget(pane);
        area.setWidgetResizable(true);
        area.resize(300, 200);
        field->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10"));
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area, TestTime::scaled(5000)));
        QCOMPARE(area.verticalScrollBar()->value(), 0);

        focusField(other);
        // A negative delta scrolls down. Both turns go to the field's viewport, so it is the focus
        // that decides whether the pane or the field moves.
        turnWheelSpontaneously(field->viewport(), -120);
        QVERIFY(area.verticalScrollBar()->value() > 0);
        QCOMPARE(field->verticalScrollBar()->value(), 0);

        // Puts the pane back at the top, and Ctrl+Home below takes the field to its first line, so
        // the second turn starts with room to scroll down in both.
        area.verticalScrollBar()->setValue(0);
        focusField(field);
        QTest::keyClick(field, Qt::Key_Home, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(area.verticalScrollBar()->value(), 0);
        turnWheelSpontaneously(field->viewport(), -120);
        QVERIFY(field->verticalScrollBar()->value() > 0);
        QCOMPARE(area.verticalScrollBar()->value(), 0);
    }
};

CORVANTA_TEST_CLASS(ExpandingTextEditTest)
#include "tst_ExpandingTextEdit.moc"
