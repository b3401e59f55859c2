/*
 * Exercises the note editor as a user and its owner would: typing, deleting, colouring, saving,
 * growing and being moved into view. Inner widgets are reached by object name, and saves,
 * deletions and text changes are watched through the editor's signals. The tests keep apart
 * filling the editor from code, which must not count as an edit, and typing or choosing a colour,
 * which must. The stored colour and the colour painted are also separate, so some tests compare
 * pixels as well as values. The coloured annotations setting is shared by the whole program and is
 * reset after each test.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "localData/Annotation.h"
#include "shared/settings/Settings.h"
#include "ui/details/NoteEditor.h"
#include "ui/widgets/ColorMenuSelector.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

class NoteEditorTest : public QObject
{
    Q_OBJECT

    static QPlainTextEdit *text(NoteEditor *editor)
    {
        // The object name is what ties the tests to the editor's inner widgets: renaming one there
        // makes this null, and the callers use the result unchecked.
        return editor->findChild<QPlainTextEdit *>(QStringLiteral("note"));
    }
    // Gives null when no child has both this name and this type, so asking for the wrong class
    // fails like a wrong name.
    template<typename T>
    static T *part(NoteEditor *editor, const char *name)
    {
        return editor->findChild<T *>(QLatin1String(name));
    }
    // The point in the editor at the centre of one of its bar's widgets.
    static QPoint barPoint(NoteEditor *editor, const char *name)
    {
        // mapTo() walks up through the parents in between, so the widget may be nested at any
        // depth inside the editor.
        QWidget *widget = part<QWidget>(editor, name);
        return widget->mapTo(editor, widget->rect().center());
    }
    // Sends the help event itself instead of hovering, which would take a delay. It goes to the
    // deepest child under the point; where that widget ignores it, Qt passes it on to its parents,
    // so the editor can answer for its parts. Gives a null string when no tip shows.
    static QString toolTipAt(NoteEditor *editor, const QPoint &pos)
    {
        // Takes down a tip left by an earlier call, whose text could otherwise be read as the
        // answer to this one.
        QToolTip::hideText();
        QWidget *target = editor->childAt(pos);
        if (!target)
            target = editor;
        // The event carries the position twice: in the receiving widget's coordinates and on the
        // screen.
        QHelpEvent help(QEvent::ToolTip, target->mapFrom(editor, pos), editor->mapToGlobal(pos));
        QApplication::sendEvent(target, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
    static void setColoredAnnotations(bool on)
    {
        Settings::global()->setValue(Settings::Feature_ColoredAnnotations, on);
    }

private slots:
    // Qt Test runs this after each test and each data row, failed ones included, so a test that
    // switches the setting on need not undo it on every way out.
    void cleanup()
    {
        setColoredAnnotations(false);
        QToolTip::hideText();
    }

    // Checks the yellow both as a value and as painted, then looks for the placeholder in the
    // pixels of the text area, since note() holds no placeholder text to compare.
    void newEditorShowsPlaceholderAndDefaultColour()
    {
        QWidget window;
        auto *editor = new NoteEditor(NoteEditor::Embedded | NoteEditor::GrowWithText, &window);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(editor);
        layout->addStretch();
        window.resize(340, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        QCOMPARE(editor->noteColor(), QColor(251, 235, 97));
        // The first paint fits the editor to its one empty line.
        QTRY_VERIFY(editor->height() < 255);
        // Grabbed once, after the height has settled, so that the positions worked out below match
        // the picture.
        const QImage shot = editor->grab().toImage();
        const QPoint barCentre = part<QWidget>(editor, "barFrame")->geometry().center();
        QCOMPARE(shot.pixelColor(barCentre + QPoint(40, 0)), QColor(251, 235, 97));

        // The placeholder is drawn in the author line's grey, nowhere darker.
        const QColor grey
                = part<QLabel>(editor, "authorLabel")->palette().color(QPalette::WindowText);
        QCOMPARE(grey, QColor(144, 144, 144));
        QWidget *viewport = text(editor)->viewport();
        // Right of the text cursor, which is drawn in black.
        const int cursorRight = text(editor)->cursorRect().right() + 3;
        const QRect area(viewport->mapTo(editor, QPoint(cursorRight, 0)),
                         viewport->size() - QSize(cursorRight, 0));
        // Counts the pixels with a grey value below 230 and keeps the darkest. More than 30 of
        // them show that something is drawn, and the darkest must lie from 121 to 167, around the
        // label's 144. The bar's yellow has a grey value of 218 and would count as ink, so the
        // area must stay within the text viewport.
        int ink = 0;
        int darkest = 255;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const int gray = qGray(shot.pixel(x, y));
                if (gray < 230) {
                    ++ink;
                    darkest = qMin(darkest, gray);
                }
            }
        }
        QVERIFY2(ink > 30, qPrintable(QString::number(ink)));
        QVERIFY2(qAbs(darkest - 144) < 24, qPrintable(QString::number(darkest)));

        // Typed text replaces it, in the text colour.
        text(editor)->setFocus();
        QTest::keyClicks(text(editor), QStringLiteral("Hi"));
        QCOMPARE(editor->note(), QStringLiteral("Hi"));
    }

    // The editor asks before it deletes only when there is text to lose. It merely signals the
    // deletion and stays usable, which is why the same editor can go through all the rounds:
    // empty, refused, confirmed.
    void trashDeletesEmptyNoteAtOnceElseAsks()
    {
        NoteEditor editor(NoteEditor::Embedded);
        editor.resize(325, 115);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestTime::scaled(5000)));
        QSignalSpy deleted(&editor, &NoteEditor::deleteThisNote);
        auto *trash = part<QPushButton>(&editor, "trashButton");
        auto *confirm = part<QLabel>(&editor, "confirmLabel");
        auto *yes = part<QPushButton>(&editor, "yesButton");
        auto *no = part<QPushButton>(&editor, "noButton");

        QTest::mouseClick(trash, Qt::LeftButton);
        QTRY_COMPARE(deleted.count(), 1);
        QVERIFY(trash->isVisible());
        QVERIFY(!confirm->isVisible());

        // From here on there is text, so the same button leads to the question.
        editor.setNote(QStringLiteral("Keep me"));
        QTest::mouseClick(trash, Qt::LeftButton);
        QTRY_VERIFY(confirm->isVisible());
        QCOMPARE(confirm->text(), QStringLiteral("Delete this Note?"));
        QVERIFY(yes->isVisible() && no->isVisible());
        QVERIFY(!trash->isVisible());
        // Still 1 from the empty note: asking the question must not send the signal.
        QCOMPARE(deleted.count(), 1);
        // The label is painted by the editor, in its bar.
        QCOMPARE(toolTipAt(&editor, barPoint(&editor, "yesButton")),
                 QStringLiteral("This is your note"));

        QTest::mouseClick(no, Qt::LeftButton);
        QTRY_VERIFY(trash->isVisible());
        QVERIFY(!confirm->isVisible());
        QCOMPARE(deleted.count(), 1);

        QTest::mouseClick(trash, Qt::LeftButton);
        QTRY_VERIFY(yes->isVisible());
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_COMPARE(deleted.count(), 2);
        // Confirming also restores the bar, so an owner that keeps the editor finds it ready for
        // use.
        QVERIFY(trash->isVisible());
    }

    void toolTips_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("expected");
        const QString only = QStringLiteral("Only Ada Lovelace can edit this note");
        QTest::newRow("read-only bar") << true << "colorButton" << only;
        QTest::newRow("read-only author") << true << "authorLabel" << only;
        QTest::newRow("read-only text") << true << "note" << only;
        QTest::newRow("editable trash") << false << "trashButton"
                                        << "Delete this note";
        QTest::newRow("editable bar") << false << "colorButton"
                                      << "This is your note";
        // Editable text has no tip of its own and must not show the bar's either; the helper gives
        // an empty string for that.
        QTest::newRow("editable text") << false << "note" << QString();
    }

    // The points are taken from the widgets' real places, so the editor must be laid out and shown
    // first. The author is set for the editable rows too, where the tips must not mention the
    // name.
    void toolTips()
    {
        QFETCH(bool, readOnly);
        QFETCH(QString, where);
        QFETCH(QString, expected);
        // The single flag is wrapped in Options so that both branches of the choice have the same
        // type.
        NoteEditor editor(readOnly ? NoteEditor::Embedded | NoteEditor::ReadOnly
                                   : NoteEditor::Options(NoteEditor::Embedded));
        editor.setAuthor(QStringLiteral("Ada Lovelace"));
        editor.resize(325, 115);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestTime::scaled(5000)));
        QCOMPARE(toolTipAt(&editor, barPoint(&editor, where.toLatin1().constData())), expected);
    }

    // Tries typing, then each way a save could start: save(), Escape and closing. An editable
    // empty note does send a save each time, see emptyNoteIsSavedEachTime(), so the count of 0
    // comes from the read-only option and not from the missing text.
    void readOnlyNeverSaves()
    {
        NoteEditor editor(NoteEditor::Embedded | NoteEditor::ReadOnly);
        editor.resize(325, 115);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestTime::scaled(5000)));
        QSignalSpy edited(&editor, &NoteEditor::edited);
        QVERIFY(!part<QPushButton>(&editor, "trashButton")->isEnabled());
        QVERIFY(editor.isReadOnly());

        text(&editor)->setFocus();
        QTest::keyClicks(text(&editor), QStringLiteral("typed"));
        QVERIFY(editor.note().isEmpty());
        editor.save();
        QTest::keyClick(text(&editor), Qt::Key_Escape);
        editor.close();
        QCOMPARE(edited.count(), 0);
    }

    // An empty note counts as unsaved at every save(), while a text is compared with what was last
    // stored. The signal carries the text, the identifier and the colour, in that order.
    void emptyNoteIsSavedEachTime()
    {
        NoteEditor editor(NoteEditor::Embedded);
        editor.setUuid(QStringLiteral("{note-1}"));
        QSignalSpy edited(&editor, &NoteEditor::edited);
        editor.save();
        editor.save();
        QCOMPARE(edited.count(), 2);
        QCOMPARE(edited.at(1).at(0).toString(), QString());
        QCOMPARE(edited.at(1).at(1).toString(), QStringLiteral("{note-1}"));
        QCOMPARE(edited.at(1).at(2).value<QColor>(), QColor(251, 235, 97));

        // A saved text is not saved again until it changes.
        editor.setNote(QStringLiteral("Text"));
        editor.save();
        QCOMPARE(edited.count(), 2);
    }

    // Escape must save and give up the focus while the embedded editor stays on screen.
    void escapeInEmbeddedEditorSaves()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new NoteEditor(NoteEditor::Embedded | NoteEditor::GrowWithText);
        layout->addWidget(editor);
        window.show();
        // A widget has the focus only in the active window, so without this the focus checks below
        // would not hold.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window, TestTime::scaled(5000)));
        editor->setNote(QStringLiteral("Stored"));
        QSignalSpy edited(editor, &NoteEditor::edited);

        text(editor)->setFocus();
        QTRY_VERIFY(text(editor)->hasFocus());
        // Puts the cursor behind the stored text, so that the typed words are appended to it.
        text(editor)->moveCursor(QTextCursor::End);
        QTest::keyClicks(text(editor), QStringLiteral(" and more"));
        QTest::keyClick(text(editor), Qt::Key_Escape);
        QVERIFY(!text(editor)->hasFocus());
        QVERIFY(editor->isVisible());
        // Escape and the loss of focus come together and must still give a single save.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("Stored and more"));
    }

    // With the setting off, pressing the colour mark does nothing; with it on, the press opens the
    // menu, and choosing a colour saves at once, without a call to save().
    void colourMenuFollowsTheSetting()
    {
        NoteEditor editor(NoteEditor::Embedded);
        editor.resize(325, 115);
        editor.show();
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor, TestTime::scaled(5000)));
        QSignalSpy edited(&editor, &NoteEditor::edited);
        auto *mark = part<QComboBox>(&editor, "colorButton");

        setColoredAnnotations(false);
        // Press and release are sent apart because a combo box opens its popup on the press, and
        // the check is for a popup that must not appear.
        QTest::mousePress(mark, Qt::LeftButton);
        QTest::mouseRelease(mark, Qt::LeftButton);
        QVERIFY(!QApplication::activePopupWidget());
        QVERIFY(!editor.isColorMenuVisible());
        QCOMPARE(edited.count(), 0);

        setColoredAnnotations(true);
        const QDateTime before = editor.contentChangeTimeUTC();
        // The change time is compared with a strict "greater than", so the clock has to move on by
        // at least a millisecond before the colour changes.
        QTest::qWait(5);
        QTest::mousePress(mark, Qt::LeftButton);
        // The cast gives null for any other kind of popup, so the check below covers both that one
        // opened and that it is the right one.
        auto *menu = qobject_cast<ColorMenuSelector *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QVERIFY(editor.isColorMenuVisible());
        QAction *green = nullptr;
        for (QAction *action : menu->actions()) {
            if (action->text() == QStringLiteral("Green"))
                green = action;
        }
        QVERIFY(green);
        // Clicks where the menu has drawn the entry, so the choice takes the same path as a
        // user's.
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(green).center());
        QTRY_VERIFY(!menu->isVisible());

        const QColor chosen = Annotation::defaultColorValue(Annotation::GreenColor);
        QCOMPARE(editor.noteColor(), chosen);
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(2).value<QColor>(), chosen);
        QVERIFY(editor.contentChangeTimeUTC() > before);
        // Painted in the lighter form coloured notes are shown in.
        const QImage shot = editor.grab().toImage();
        const QPoint barCentre = part<QWidget>(&editor, "barFrame")->geometry().center();
        // Compared as rgb() because QColor's own comparison also looks at how the colour is
        // specified, which can differ for equal pixels.
        QCOMPARE(shot.pixelColor(barCentre + QPoint(40, 0)).rgb(),
                 Annotation::convertToLighterColor(chosen).rgb());
    }

    // Text, colour, author and time set from code must send no signal, leave the change time alone
    // and give save() nothing to do. Typing one character afterwards must do all three.
    void fillingIsNoEdit()
    {
        NoteEditor editor(NoteEditor::Embedded);
        editor.resize(325, 115);
        editor.show();
        QVERIFY(QTest::qWaitForWindowExposed(&editor, TestTime::scaled(5000)));
        QSignalSpy edited(&editor, &NoteEditor::edited);
        // The signal has overloads, so the one with two strings has to be picked by its
        // parameters.
        QSignalSpy typed(&editor,
                         qOverload<const QString &, const QString &>(&NoteEditor::textChanged));
        const QDateTime stamped = editor.contentChangeTimeUTC();
        // Without the pause, a wrong new stamp could fall into the same millisecond and pass as
        // unchanged.
        QTest::qWait(5);

        const QColor stored(Qt::blue);
        const QColor shown = Annotation::convertToLighterColor(stored);
        editor.setNote(QStringLiteral("A note from the library"));
        // The first colour belongs to the note and is what a save reports; the second is what the
        // editor paints.
        editor.setNoteColor(stored, shown);
        editor.setAuthor(QStringLiteral("Ada Lovelace"));
        editor.setModifiedTime(QDateTime::currentDateTime().addSecs(-7200));
        // Gives signals that arrive through the event loop the chance to do so before the counts
        // are compared with 0.
        QCoreApplication::processEvents();
        editor.save();
        QCOMPARE(edited.count(), 0);
        QCOMPARE(typed.count(), 0);
        QCOMPARE(editor.contentChangeTimeUTC(), stamped);
        QCOMPARE(editor.grab()
                         .toImage()
                         .pixelColor(part<QWidget>(&editor, "barFrame")->geometry().center()
                                     + QPoint(40, 0))
                         .rgb(),
                 shown.rgb());

        // A typed change is saved with the colour the note has, not the one shown.
        text(&editor)->setFocus();
        text(&editor)->moveCursor(QTextCursor::End);
        QTest::keyClicks(text(&editor), QStringLiteral("!"));
        QTRY_COMPARE(typed.count(), 1);
        QVERIFY(editor.contentChangeTimeUTC() > stamped);
        editor.save();
        QCOMPARE(edited.count(), 1);
        QCOMPARE(edited.at(0).at(0).toString(), QStringLiteral("A note from the library!"));
        // Reporting the painted colour here would make the note lighter with each edit and save.
        QCOMPARE(edited.at(0).at(2).value<QColor>(), stored);
    }

    // Each added line must raise the size hint, and the layout must give the editor exactly that
    // height. All the text then fits, so no scroll bar appears.
    void embeddedEditorGrowsLineByLine()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new NoteEditor(NoteEditor::Embedded | NoteEditor::GrowWithText);
        layout->addWidget(editor);
        layout->addStretch();
        // Tall enough for all 16 lines, so a lack of room in the window cannot stop the growth;
        // the stretch takes what is left over.
        window.resize(340, 1200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
        text(editor)->setFocus();
        QTest::keyClicks(text(editor), QStringLiteral("one"));
        QCoreApplication::processEvents();

        int previous = editor->sizeHint().height();
        for (int line = 0; line < 15; ++line) {
            QTest::keyClick(text(editor), Qt::Key_Return);
            QTest::keyClicks(text(editor), QStringLiteral("line"));
            // Compared with the height after the previous line, so a single line that adds nothing
            // fails, and the message names it.
            QTRY_VERIFY2(editor->sizeHint().height() > previous,
                         qPrintable(QStringLiteral("line %1").arg(line)));
            QTRY_COMPARE(editor->height(), editor->sizeHint().height());
            previous = editor->sizeHint().height();
        }
        // Confirms that the growth went past 255, the height the empty editor stays below.
        QVERIFY(previous > 255);
        QVERIFY(!part<QScrollArea>(editor, "scrollArea")->verticalScrollBar()->isVisible());
    }

    // Without the two options of the embedded form, the editor lies freely on its parent and grows
    // to 275 pixels at most. After that the 26 lines scroll, and the view has to follow the text
    // cursor.
    void floatingEditorStopsGrowingAndScrolls()
    {
        QWidget viewport;
        viewport.resize(600, 800);
        auto *editor = new NoteEditor(NoteEditor::Options(), &viewport);
        viewport.show();
        QVERIFY(QTest::qWaitForWindowExposed(&viewport, TestTime::scaled(5000)));
        editor->move(10, 10);
        editor->show();
        QCOMPARE(editor->maximumHeight(), 275);
        text(editor)->setFocus();
        QTest::keyClicks(text(editor), QStringLiteral("first"));
        for (int line = 0; line < 25; ++line) {
            QTest::keyClick(text(editor), Qt::Key_Return);
            QTest::keyClicks(text(editor), QStringLiteral("line"));
            // Lets the resizing and scrolling for this line happen before the next one is typed,
            // as they would for a user.
            QCoreApplication::processEvents();
        }
        QTRY_COMPARE(editor->height(), 275);
        QScrollBar *bar = part<QScrollArea>(editor, "scrollArea")->verticalScrollBar();
        // A maximum above 0 means that the text is taller than the view; without it the comparison
        // below would hold trivially as 0 with 0.
        QTRY_VERIFY(bar->maximum() > 0);
        // Following the cursor at the end of the text.
        QTRY_COMPARE(bar->value(), bar->maximum());
    }

    void moveAdjustToFit_data()
    {
        QTest::addColumn<QPoint>("from");
        QTest::addColumn<QPoint>("to");
        // A 100 pixel editor in a 200 pixel area can start at 100 at the latest, so 150 becomes
        // 100 on both axes.
        QTest::newRow("out at the bottom right") << QPoint(150, 150) << QPoint(100, 100);
        QTest::newRow("inside") << QPoint(20, 30) << QPoint(20, 30);
        // The axes are handled separately: x goes from 180 to 100, while y = 40 already fits and
        // stays.
        QTest::newRow("out to the right only") << QPoint(180, 40) << QPoint(100, 40);
        // Positions are only ever lowered, so one beyond the left or top edge is left as it is.
        QTest::newRow("never moved right or down") << QPoint(-20, -10) << QPoint(-20, -10);
    }

    // The limits come from the size passed in; the parent has no matching size and is not shown,
    // as moving needs no painting.
    void moveAdjustToFit()
    {
        QFETCH(QPoint, from);
        QFETCH(QPoint, to);
        QWidget area;
        NoteEditor editor(NoteEditor::Embedded, &area);
        // The editor's own minimum size would otherwise enlarge the 100 by 100 geometry and shift
        // the expected positions.
        editor.setMinimumSize(0, 0);
        editor.setGeometry(QRect(from, QSize(100, 100)));
        editor.moveAdjustToFit(QSize(200, 200));
        QCOMPARE(editor.pos(), to);
        QCOMPARE(editor.size(), QSize(100, 100));
    }
};

CORVANTA_TEST_CLASS(NoteEditorTest)
#include "tst_NoteEditor.moc"
