/*
 * Drives NotesWidget with key presses, shortcuts, a paste and drops, and checks what the note
 * holds, shows and stores. Each test builds its own widget, shows it in an active window and hands
 * it a document through setDocument. The result is then read from the inner QTextEdit as plain
 * text, from RichNoteEdit as markup or from the widget as the stored note. Focus decides much of
 * it: the hint and outside changes show while the text is unfocused, and the user's typing is kept
 * while it has focus. Long markup is converted on a worker, so those tests poll with a timeout
 * before they compare.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "data/Document.h"
#include "shared/text/NoteFormatter.h"
#include "shared/text/SafeTextDocument.h"
#include "ui/GreyTextProbe.h"
#include "ui/details/NotesListView.h"
#include "ui/details/NotesWidget.h"
#include "ui/details/RichNoteEdit.h"

#include <QAction>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>
#include <QToolBar>
#include <QtTest>

// Notes the presses of letter keys that reach the object it filters.
class KeyPressRecorder : public QObject
{
public:
    QList<int> keys;

protected:
    // Only looks on: the result is false for every event, so the filtered object still gets each
    // one and behaves as it would without the recorder.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            // QTest sends Control and Shift as presses of their own for a click with modifiers.
            // The range A to Z leaves them out, so Ctrl+Shift+B adds just Key_B.
            if (key >= Qt::Key_A && key <= Qt::Key_Z)
                keys.append(key);
        }
        return false;
    }
};

// The general note of the Notes tab, typed into as a user does.
class NotesWidgetTest : public QObject
{
    Q_OBJECT

    static RichNoteEdit *edit(NotesWidget *widget)
    {
        // Children are found by object name, so the helpers here and the widget must agree on
        // names such as "notesEdit" and "textEdit"; a child that is not found comes back as null.
        return widget->findChild<RichNoteEdit *>(QStringLiteral("notesEdit"));
    }
    static QTextEdit *text(NotesWidget *widget)
    {
        return widget->findChild<QTextEdit *>(QStringLiteral("textEdit"));
    }
    static QAction *action(NotesWidget *widget, const QString &name)
    {
        const QToolBar *bar = widget->findChild<QToolBar *>(QStringLiteral("noteToolbar"));
        for (QAction *action : bar->actions()) {
            if (action->text() == name)
                return action;
        }
        return nullptr;
    }
    // Whether the hint shows where the text goes, not elsewhere on the editor.
    static bool hintInTextArea(NotesWidget *widget)
    {
        RichNoteEdit *field = edit(widget);
        const QString hint = field->greyText();
        // Takes one picture with the hint and one with the hint emptied: a difference means the
        // hint was painted inside the text area. With no hint set both pictures are the same and
        // the result is false.
        const QImage withHint = text(widget)->grab().toImage();
        field->setGreyText(QString());
        const QImage withoutHint = text(widget)->grab().toImage();
        // Puts the hint back, since a test may go on with the same editor.
        field->setGreyText(hint);
        return withHint != withoutHint;
    }
    static Document::Pointer noted(const QString &note)
    {
        Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::NoteField, note);
        return document;
    }
    // Shows the page in an active window, so the note's text can take focus.
    static bool showActive(NotesWidget *widget)
    {
        widget->resize(320, 520);
        widget->show();
        // Qt gives keyboard focus only within the active window, so without this step focusText()
        // could time out on a window that is merely visible.
        QApplication::setActiveWindow(widget);
        return QTest::qWaitForWindowActive(widget, TestTime::scaled(5000));
    }
    static bool focusText(NotesWidget *widget)
    {
        text(widget)->setFocus();
        // Focus is given to the inner text edit but awaited on the RichNoteEdit, so a test goes on
        // only when the editor as a whole reports focus.
        return TestTime::waitFor([widget] { return edit(widget)->hasFocus(); }, 1000);
    }

private slots:
    // Qt Test runs this once before the first test, so the class is set up before noted() creates
    // a document.
    void initTestCase() { Document::initClass(); }

    void placeholderAndListFollowTheSelection_data()
    {
        QTest::addColumn<int>("selectionCount");
        QTest::addColumn<QString>("placeholder");
        QTest::addColumn<bool>("listShown");

        // The document is the same kind in each row, so the count alone decides: 0 gives no hint,
        // 1 the plain prompt, and 3 the prompt for several documents, which also hides the list.
        QTest::newRow("none") << 0 << QString() << true;
        QTest::newRow("one") << 1 << QStringLiteral("Enter your notes here") << true;
        QTest::newRow("three") << 3 << QStringLiteral("Add notes to selected documents here")
                               << false;
    }

    void placeholderAndListFollowTheSelection()
    {
        QFETCH(int, selectionCount);
        QFETCH(QString, placeholder);
        QFETCH(bool, listShown);

        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QString()), QString(), selectionCount);
        QCOMPARE(edit(&widget)->greyText(), placeholder);
        // An empty note without focus paints the hint, when there is one.
        QCOMPARE(greyTextIsShown(edit(&widget)), !placeholder.isEmpty());
        // The hint's text can be right while it is painted in the wrong place; this compares
        // pixels of the text area itself.
        QCOMPARE(hintInTextArea(&widget), !placeholder.isEmpty());
        // No document has annotations here: the hint label shows unless
        // several documents are selected.
        QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("noAnnotationsLabel"))->isVisible(),
                 listShown);
        QCOMPARE(widget.findChild<NotesListView *>(QStringLiteral("notesListView"))->isVisible(),
                 listShown);
    }

    void placeholderHidesWhileTheTextHasFocus()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QString()), QString(), 1);
        QVERIFY(greyTextIsShown(edit(&widget)));
        QVERIFY(hintInTextArea(&widget));
        QVERIFY(focusText(&widget));
        QVERIFY(!greyTextIsShown(edit(&widget)));
        QVERIFY(!hintInTextArea(&widget));
    }

    void theSameDocumentOnlyUpdatesTheCount()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        const Document::Pointer document = noted(QStringLiteral("kept"));
        widget.setDocument(document, QString(), 1);
        QVERIFY(focusText(&widget));
        QTest::keyClick(text(&widget), Qt::Key_End);
        QTest::keyClicks(text(&widget), QStringLiteral(" typed"));
        auto *list = widget.findChild<NotesListView *>(QStringLiteral("notesListView"));

        // The same pointer comes with a new count, 3 instead of 1. Reloading the note here could
        // cost the user what was just typed.
        widget.setDocument(document, QString(), 3);
        // Neither the text nor what depends on the count changes yet.
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("kept typed"));
        QCOMPARE(edit(&widget)->greyText(), QStringLiteral("Enter your notes here"));
        QVERIFY(list->isVisible());

        // The next document shows the count given with it.
        widget.setDocument(noted(QString()), QString(), 3);
        QCOMPARE(edit(&widget)->greyText(), QStringLiteral("Add notes to selected documents here"));
        QVERIFY(!list->isVisible());
    }

    void noteIsCutToWhatTheFieldHolds_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("stored");

        // Of 30,000 characters the first 21,844 stay and the other 8,156 are dropped.
        QTest::newRow("30000 characters")
                << QString(30000, QLatin1Char('x')) << QString(21844, QLatin1Char('x'));
        // The emoji is one code point but two UTF-16 units in a QString. It comes out as a single
        // question mark, so the four units of the input are stored as three.
        QTest::newRow("outside the BMP")
                << QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b")
                << QStringLiteral("a?b");
    }

    void noteIsCutToWhatTheFieldHolds()
    {
        QFETCH(QString, note);
        QFETCH(QString, stored);

        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QString()), QString(), 1);
        widget.setNote(note);
        QCOMPARE(widget.note(), stored);
        // Without focus the editor then shows what is stored.
        QCOMPARE(text(&widget)->toPlainText(), stored);

        // While the user types, the editor keeps their text.
        widget.setNote(note);
        // This time focus comes before note() is read. The stored form is cut just the same, but
        // the editor still holds all 30,000 characters, so nothing vanishes under the user's
        // cursor.
        QVERIFY(focusText(&widget));
        QCOMPARE(widget.note(), stored);
        QCOMPARE(text(&widget)->toPlainText(), note);
    }

    // Keys past what the note holds are refused one by one, said so above
    // the text, and what was typed before them stays.
    void typingPastTheNoteIsRefusedAndSaid()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        // Four short of the 21,844 characters the note holds, so of the eight keys typed below a
        // to d go in and e to h are refused.
        const QString full(21840, QLatin1Char('x'));
        widget.setDocument(noted(full), QString(), 1);
        QCOMPARE(text(&widget)->toPlainText(), full);
        auto *notice = widget.findChild<QLabel *>(QStringLiteral("noteLimitNotice"));
        QVERIFY(notice);
        QVERIFY(!notice->isVisible());
        QVERIFY(focusText(&widget));
        text(&widget)->moveCursor(QTextCursor::End);

        QTest::keyClicks(text(&widget), QStringLiteral("abcdefgh"));
        QCOMPARE(text(&widget)->toPlainText(), full + QStringLiteral("abcd"));
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith(QLatin1String("The note is full"))
                         && notice->text().contains(QLatin1String("21,844")),
                 qPrintable(notice->text()));
        QCOMPARE(widget.note(), full + QStringLiteral("abcd"));

        // Room made, the next key goes in; bold counts its tags.
        QTest::keyClick(text(&widget), Qt::Key_Backspace);
        QTest::keyClick(text(&widget), Qt::Key_Z);
        QCOMPARE(widget.note(), full + QStringLiteral("abcz"));
        QTest::keyClick(text(&widget), Qt::Key_Backspace);
        QTest::keyClick(text(&widget), Qt::Key_B, Qt::ControlModifier);
        // A bold y would be stored as <b>y</b>, eight characters on top of 21,843. That makes
        // 21,851, so the key is refused although one plain letter would still fit.
        QTest::keyClick(text(&widget), Qt::Key_Y);
        QCOMPARE(widget.note(), full + QStringLiteral("abc"));
        // A line break is stored once text follows it.
        QTest::keyClick(text(&widget), Qt::Key_B, Qt::ControlModifier);
        QTest::keyClick(text(&widget), Qt::Key_Return);
        // A break and a letter, <br/>q, would add six characters; 21,849 is over the limit too, so
        // the stored note stays as it was.
        QTest::keyClick(text(&widget), Qt::Key_Q);
        QCOMPARE(widget.note(), full + QStringLiteral("abc"));
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            widget.grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                               + QStringLiteral("/note-full.png"));

        // The next note shown clears the word.
        widget.setDocument(noted(QStringLiteral("short")), QString(), 1);
        QVERIFY(!notice->isVisible());

        // A note set longer than that stays editable, and says what of it
        // is kept.
        widget.setDocument(noted(QString(30000, QLatin1Char('x'))), QString(), 1);
        QVERIFY(focusText(&widget));
        text(&widget)->moveCursor(QTextCursor::Start);
        // The note is already 30,000 characters long, so refusing each key past the limit would
        // lock it. Here the z goes in at the front, and the notice tells the user about the cut
        // instead.
        QTest::keyClick(text(&widget), Qt::Key_Z);
        QVERIFY(text(&widget)->toPlainText().startsWith(QLatin1String("zx")));
        QVERIFY2(notice->isVisible()
                         && notice->text().startsWith(QLatin1String("This note is longer"))
                         && notice->text().contains(QLatin1String("first 21,844")),
                 qPrintable(notice->text()));
    }

    // Text dropped from elsewhere is refused whole past what the note
    // holds, and said so; a drop that fits goes in.
    void dropsPastTheNoteAreRefused()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QStringLiteral("kept")), QString(), 1);
        auto *notice = widget.findChild<QLabel *>(QStringLiteral("noteLimitNotice"));
        QVERIFY(notice);
        // A scroll area takes its drag and drop events at the viewport, not at the outer widget.
        QWidget *area = text(&widget)->viewport();
        // Sends enter, move and drop in the order of a real drag. The events merely point to the
        // mime data, a local here, so it has to outlive all three; sendEvent() delivers before it
        // returns, which keeps that true.
        const auto drop = [area](const QString &dropped) {
            QMimeData data;
            data.setText(dropped);
            const QPoint pos = area->rect().center();
            QDragEnterEvent enter(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &enter);
            QDragMoveEvent move(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &move);
            QDropEvent event(pos, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(area, &event);
        };

        // The 30,000 dropped characters and the 4 of "kept" make the 30,004 named in the notice.
        // Nothing of the drop goes in, not even the part that would have fitted.
        drop(QString(30000, QLatin1Char('d')));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("kept"));
        QVERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith(QLatin1String("Nothing was dropped"))
                         && notice->text().contains(QLatin1String("30,004")),
                 qPrintable(notice->text()));

        drop(QStringLiteral(" dropped"));
        // Where the drop lands depends on the layout, so the test asks only that both words are
        // there, not in which order.
        QVERIFY2(text(&widget)->toPlainText().contains(QLatin1String("dropped")),
                 qPrintable(text(&widget)->toPlainText()));
        QVERIFY(text(&widget)->toPlainText().contains(QLatin1String("kept")));
    }

    void shortcutsToggleFormatting_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("actionName");
        QTest::addColumn<QString>("markup");

        QTest::newRow("bold") << int(Qt::Key_B) << QStringLiteral("Bold")
                              << QStringLiteral("<b>word</b>");
        QTest::newRow("italic") << int(Qt::Key_I) << QStringLiteral("Italic")
                                << QStringLiteral("<i>word</i>");
        QTest::newRow("underline")
                << int(Qt::Key_U) << QStringLiteral("Underline") << QStringLiteral("<u>word</u>");
    }

    void shortcutsToggleFormatting()
    {
        QFETCH(int, key);
        QFETCH(QString, actionName);
        QFETCH(QString, markup);

        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QStringLiteral("word")), QString(), 1);
        QVERIFY(focusText(&widget));
        QTextEdit *textEdit = text(&widget);
        // With the word selected a shortcut formats existing text, so its effect shows in the
        // markup at once and not just with the next typed letter.
        textEdit->selectAll();

        // With Shift as well the shortcut is not taken.
        QTest::keyClick(textEdit, Qt::Key(key), Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(!action(&widget, actionName)->isChecked());
        QCOMPARE(edit(&widget)->noteMarkup(), QStringLiteral("word"));

        QTest::keyClick(textEdit, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(action(&widget, actionName)->isChecked());
        QCOMPARE(edit(&widget)->noteMarkup(), markup);
        // The word is still selected: a shortcut let through as a plain letter would have replaced
        // it.
        QCOMPARE(textEdit->toPlainText(), QStringLiteral("word"));

        QTest::keyClick(textEdit, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(!action(&widget, actionName)->isChecked());
        QCOMPARE(edit(&widget)->noteMarkup(), QStringLiteral("word"));
    }

    void otherModifiersGoOnToTheTextEdit()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QString()), QString(), 1);
        QVERIFY(focusText(&widget));
        // A key press the text edit does not use travels up to its parents;
        // one the formatting shortcuts consumed never gets there.
        KeyPressRecorder recorder;
        widget.installEventFilter(&recorder);
        QTest::keyClick(text(&widget), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(recorder.keys, QList<int>({Qt::Key_B}));
        QTest::keyClick(text(&widget), Qt::Key_B, Qt::ControlModifier);
        // Still one entry, because the press was used up on its way. A second Key_B would mean the
        // shortcut had acted and passed the key on as well.
        QCOMPARE(recorder.keys, QList<int>({Qt::Key_B}));
        QVERIFY(action(&widget, QStringLiteral("Bold"))->isChecked());
    }

    void outsideChangesWaitForTheUser()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        const Document::Pointer document = noted(QStringLiteral("first"));
        widget.setDocument(document, QString(), 1);
        // Made after setDocument(), so signals from loading the note are not counted.
        QSignalSpy changed(&widget, &NotesWidget::noteTextChanged);

        document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("from sync"));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("from sync"));
        QVERIFY(!changed.isEmpty());

        QVERIFY(focusText(&widget));
        QTest::keyClick(text(&widget), Qt::Key_End);
        QTest::keyClicks(text(&widget), QStringLiteral(" mine"));
        // The text now has focus and fresh typing in it, so this value is held back; replacing the
        // text would lose " mine".
        document->setFieldValue(DocumentEnums::NoteField, QStringLiteral("elsewhere"));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("from sync mine"));
        // Another document's change never shows.
        noted(QStringLiteral("x"))->setFieldValue(DocumentEnums::NoteField, QStringLiteral("y"));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("from sync mine"));

        // The field value handed over by the mapper replaces it even now.
        widget.setFieldValue(DocumentEnums::NoteField, QStringLiteral("<b>set</b>"));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("set"));
        // Of the two fields handed over here only the note reaches the text; the title leaves it
        // as it is.
        widget.setFieldValue(DocumentEnums::TitleField, QStringLiteral("ignored"));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("set"));
    }

    void legacyMarkupReadsBackAsNoteMarkup()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QStringLiteral("<m:note><m:bold>x</m:bold><m:br/>y</m:note>")),
                           QString(), 1);
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("x\ny"));
        // The old tags that were loaded come back as the new ones, b for m:bold and br for m:br.
        // That difference alone does not count as unsaved, so opening an old note does not mark it
        // as edited.
        QCOMPARE(widget.note(), QStringLiteral("<b>x</b><br/>y"));
        QVERIFY(!edit(&widget)->hasUnsavedChanges());
        QTest::keyClicks(text(&widget), QStringLiteral("z"));
        QVERIFY(edit(&widget)->hasUnsavedChanges());
    }

    // Markup pasted into the note loads nothing it names: the sheet here
    // would make the pasted text bold.
    void pastedMarkupLoadsNothingItNames()
    {
        QTemporaryDir dir;
        // The sheet is a real, readable file: if the paste followed the link, the rule would take
        // effect and the markup would read <b>pasted</b>.
        QFile sheet(dir.filePath(QStringLiteral("bold.css")));
        QVERIFY(sheet.open(QIODevice::WriteOnly));
        sheet.write("p { font-weight: bold; }");
        sheet.close();

        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QString()), QString(), 1);
        QVERIFY(focusText(&widget));
        // Not deleted here, because the clipboard takes ownership in setMimeData().
        auto *mime = new QMimeData;
        mime->setHtml(QStringLiteral("<link rel=\"stylesheet\" type=\"text/css\" "
                                     "href=\"%1\"/><p>pasted</p>")
                              .arg(QUrl::fromLocalFile(sheet.fileName()).toString()));
        QApplication::clipboard()->setMimeData(mime);
        QTest::keyClick(text(&widget), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("pasted"));
        QCOMPARE(edit(&widget)->noteMarkup(), QStringLiteral("pasted"));
    }

    // Long HTML only the parser reads: 10,000 italic runs in divisions,
    // tens of milliseconds of the parser's.
    static QString longParsedNote()
    {
        // There are 100 runs in each of 100 divisions. A run is 11 characters and a division
        // 1,111, so the whole note is 111,100.
        return QStringLiteral("<div>%1</div>").arg(QStringLiteral("<i>x</i> y ").repeated(100))
                .repeated(100);
    }

    // Such a note is converted on a worker and shows when it is done; until
    // then the note reads as its conversion and nothing can be typed.
    void longParsedNoteShowsOnceConverted_data()
    {
        QTest::addColumn<bool>("askedAtOnce");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("shown when converted") << false << false;
        QTest::newRow("read before it shows") << true << false;
        QTest::newRow("read-only document") << false << true;
    }

    void longParsedNoteShowsOnceConverted()
    {
        QFETCH(bool, askedAtOnce);
        QFETCH(bool, readOnly);
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        const QString note = longParsedNote();
        // The expected markup comes from calling the formatter directly, so the comparisons below
        // hold the worker's result against the plain conversion.
        const QString stored = NoteFormatter::format(note);
        QVERIFY(stored.startsWith(QStringLiteral("<i>x</i> y <i>x</i>")));
        QSignalSpy changed(&widget, &NotesWidget::noteTextChanged);

        widget.setDocument(noted(note), QString(), 1);
        // Made read-only while the worker converts.
        if (readOnly)
            widget.setReadOnly(true);
        // Setting the document may emit the signal itself; counting from here keeps that apart
        // from what showing the converted note would emit.
        const int changesOnSetting = changed.count();
        // Holds in every row, also for an editable document: text typed now would be in the way of
        // the note still to arrive.
        QVERIFY(text(&widget)->isReadOnly());
        QVERIFY(!edit(&widget)->hasUnsavedChanges());
        if (askedAtOnce) {
            // What a save at this moment reads (the window converts it
            // unless the worker already is).
            QCOMPARE(edit(&widget)->noteMarkup(), stored);
        } else {
            QVERIFY(focusText(&widget));
            QTest::keyClicks(text(&widget), QStringLiteral("lost"));
            QVERIFY(!text(&widget)->toPlainText().contains(QStringLiteral("lost")));
        }
        // The text edit stays empty until the converted note is shown, so the first text in it
        // marks the end of the wait.
        QTRY_VERIFY_WITH_TIMEOUT(!text(&widget)->toPlainText().isEmpty(), TestTime::scaled(10000));

        SafeTextDocument shown;
        shown.setBoundedHtml(stored);
        QCOMPARE(text(&widget)->toPlainText(), shown.toPlainText());
        QCOMPARE(edit(&widget)->noteMarkup(), stored);
        QVERIFY(!edit(&widget)->hasUnsavedChanges());
        // Showing it is no change of the user's.
        QCOMPARE(changed.count(), changesOnSetting);
        // The lock that came with the conversion is gone, but the read-only state set during it
        // has stayed.
        QCOMPARE(text(&widget)->isReadOnly(), readOnly);

        QVERIFY(focusText(&widget));
        QTest::keyClick(text(&widget), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text(&widget), QStringLiteral("z"));
        QCOMPARE(edit(&widget)->hasUnsavedChanges(), !readOnly);
        QCOMPARE(changed.count() > changesOnSetting, !readOnly);
    }

    // A note set while another is converted is the one that shows.
    void laterNoteReplacesAConversion_data()
    {
        QTest::addColumn<QString>("later");
        QTest::newRow("a short note") << QStringLiteral("<b>short</b>");
        // As long as the first note, so it takes the same path, but with w for x, which tells
        // whose text is shown.
        QTest::newRow("another long one") << longParsedNote().replace(QLatin1Char('x'), 'w');
        // A null string, not an empty one: isNull() in the test picks no document at all for this
        // row.
        QTest::newRow("none") << QString();
    }

    void laterNoteReplacesAConversion()
    {
        QFETCH(QString, later);
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(longParsedNote()), QString(), 1);
        if (later.isNull())
            widget.setDocument(Document::Pointer(), QString(), 0);
        else
            widget.setDocument(noted(later), QString(), 1);

        const QString stored = NoteFormatter::format(later);
        SafeTextDocument shown;
        shown.setBoundedHtml(stored);
        QTRY_COMPARE_WITH_TIMEOUT(text(&widget)->toPlainText(), shown.toPlainText(),
                                  TestTime::scaled(10000));
        // Long enough for the first conversion to have come back.
        QTest::qWait(TestTime::scaled(500));
        QCOMPARE(text(&widget)->toPlainText(), shown.toPlainText());
        QCOMPARE(edit(&widget)->noteMarkup(), stored);
        // Neither the conversion that was replaced nor the one that took its place may leave the
        // text locked.
        QVERIFY(!text(&widget)->isReadOnly());
    }

    void readOnlyDocumentKeepsItsNote()
    {
        NotesWidget widget;
        QVERIFY(showActive(&widget));
        widget.setDocument(noted(QStringLiteral("fixed")), QString(), 1);
        widget.setReadOnly(true);
        // A read-only note can still take focus, so the keys do reach it and are ignored there.
        QVERIFY(focusText(&widget));
        QTest::keyClicks(text(&widget), QStringLiteral("abc"));
        QCOMPARE(text(&widget)->toPlainText(), QStringLiteral("fixed"));
    }
};

CORVANTA_TEST_CLASS(NotesWidgetTest)
#include "tst_NotesWidget.moc"
