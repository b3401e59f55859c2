/*
 * Drives the details pane with simulated typing and clipboard pastes, then checks what reached the
 * documents, the undo stack and the library. Each test function builds its own DetailsPaneFixture,
 * so no documents, undo steps or tabs carry over between tests or data rows. The usual path is to
 * add documents, hand them to the mapper for a tab, edit a field or the note, and let a save come
 * from the timer, from saveChanges() or from a change of document or tab. The undo stack's count
 * is the sign of a save: one more step when something changed, none otherwise.
 */
#include "common/TestRegistry.h"
#include "ui/DetailsPaneFixture.h"

#include "shared/text/NoteFormatter.h"
#include "ui/details/RichNoteEdit.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>

// The mapper between the main window's tabs and the details pane: what it
// shows, when and how it writes the user's edits back, and its viewer tabs.
class PropertiesContextMapperTest : public QObject
{
    Q_OBJECT

private:
    // Milliseconds from now until the undo stack takes its next step.
    static qint64 msUntilSaved(QUndoStack &stack, const QElapsedTimer &since, int timeoutMs = 8000)
    {
        // Steps already on the stack do not count, so a save that came before this call goes
        // unseen and the wait runs on for another one.
        const int before = stack.count();
        // A timeout gives -1, which fails the lower bound the callers check, so they need no
        // separate test for it.
        if (!TestTime::waitFor([&] { return stack.count() > before; }, timeoutMs))
            return -1;
        // The time is read from the caller's clock, which started before the typing; the result
        // therefore includes the time spent typing before this call.
        return since.elapsed();
    }

    // Gives the modification time as text with milliseconds. Without them a rewrite within the
    // same second would compare equal and pass unnoticed.
    static QString modified(const Document::Pointer &document)
    {
        return document->fieldValue<QDateTime>(Document::ModifiedField).toString(Qt::ISODateWithMs);
    }

    // Shows the pane, active, on the notes of the first of two new books.
    static bool showNoteOfTheFirstOfTwoBooks(DetailsPaneFixture &f, Document::Pointer *noted,
                                             Document::Pointer *other, RichNoteEdit **editor)
    {
        // Failures come back as false because QVERIFY returns without a value and cannot be used
        // in a function that returns one. Callers wrap the whole call in QVERIFY and use the three
        // results only after it gave true.
        if (!f.show())
            return false;
        // Key presses and setFocus() need an active window, and activation comes from the window
        // system with a delay, hence the wait that follows.
        QApplication::setActiveWindow(&f.pane);
        if (!QTest::qWaitForWindowActive(&f.pane, TestTime::scaled(5000)))
            return false;
        *noted = f.add(Document::Book);
        *other = f.add(Document::Book);
        // The document goes in before the notes view is opened, so the note editor found below
        // belongs to a pane that already shows the first book. The second book stays out of the
        // pane until a test switches to it.
        f.mapper.setDocuments(0, {*noted});
        f.pane.setCurrentView(DetailsNotesPane::NotesView);
        QTextEdit *note = f.noteText();
        if (!note)
            return false;
        *editor = qobject_cast<RichNoteEdit *>(note->parentWidget()->parentWidget());
        // The cast above gives null if the text edit no longer sits exactly two levels below its
        // RichNoteEdit. A change to that widget nesting shows up here as a failed setup rather
        // than as a crash in the tests.
        return *editor != nullptr;
    }

private slots:
    // QtTest runs this once before the first test function, so the class setup is done before a
    // fixture adds its first document.
    void initTestCase() { Document::initClass(); }

    // The save is timed from the first key and does not restart with later keys, so a burst of
    // typing ends up in one undo step.
    void fieldEditIsSavedOnceAfterTheFirstKey()
    {
        // The fixture is a local variable: a failing check returns from the function at once, and
        // the pane, the mapper and the store are still taken down.
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer document = f.add(Document::Book);
        f.mapper.setDocuments(0, {document});

        // Started just before the first key, since the expected save time counts from there and
        // not from the end of the burst.
        QElapsedTimer clock;
        clock.start();
        // A burst of typing over a second and a half.
        for (const QString &word : {QStringLiteral(" of"), QStringLiteral(" mine")}) {
            // The field is looked up again for each word. The two words land at about 0 and 700
            // ms, and the loop ends near 1400 ms, before the earliest look of the timer, so the
            // save is still to come when the wait below begins.
            DetailsPaneFixture::typeInto(f.field(Document::TitleField), word);
            QTest::qWait(700);
        }
        // With a scale of 1 the accepted span is 1900 to 4150 ms. A look at 2000 ms falls near its
        // start; if a look comes slightly early and finds the edit not yet due, the next one,
        // about 2000 ms later, still falls inside.
        const qint64 savedAt = msUntilSaved(f.undoStack, clock);
        // The timer looks every 2000 ms (coarse timers may look a little
        // early, and then wait for the next look; on a busy machine late).
        QVERIFY2(savedAt >= 1900 && savedAt <= 1900 + TestTime::scaled(2250),
                 qPrintable(QString::number(savedAt)));
        QCOMPARE(document->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("A paper of mine"));
        // Longer than one period of the timer, so a second save of the same burst would have shown
        // up as a count of 2.
        QTest::qWait(2500);
        QCOMPARE(f.undoStack.count(), 1);

        // One step, and it reaches the library file.
        QCOMPARE(f.store.one(QStringLiteral("SELECT COUNT(*) FROM Documents"
                                            " WHERE title = 'A paper of mine'"))
                         .toInt(),
                 1);
        // Undoing the single step must bring back the title from before both words; a save per
        // word would leave "A paper of" here.
        f.undoStack.undo();
        QCOMPARE(document->fieldValue<QString>(Document::TitleField), QStringLiteral("A paper"));
    }

    // QtTest pairs this with the test of the same name and runs that once per row. The names and
    // types given to QFETCH there must match these columns.
    void noteEditsAreSavedAfterQuietOrAtTheLatest_data()
    {
        QTest::addColumn<int>("typingMs");
        QTest::addColumn<int>("earliest");
        QTest::addColumn<int>("latest");
        // From the first key; the timer looks every 2000 ms, and coarse
        // timers may fire up to 5 % early.
        QTest::newRow("typing on") << 7000 << 4700 << 5600;
        // Typing goes on for 1000 ms and then stops, so this row tests the save that follows a
        // pause. In the row above, typing lasts 7000 ms but the save is due by 5600 ms, so it has
        // to come while keys are still arriving.
        QTest::newRow("stopping early") << 1000 << 2900 << 4300;
    }

    // Notes have two limits: a save waits for a pause in the typing, yet typing without a pause
    // cannot put it off for good. The rows give the accepted span for either case.
    void noteEditsAreSavedAfterQuietOrAtTheLatest()
    {
        QFETCH(int, typingMs);
        QFETCH(int, earliest);
        QFETCH(int, latest);
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer document = f.add(Document::Book);
        f.mapper.setDocuments(0, {document});
        f.pane.setCurrentView(DetailsNotesPane::NotesView);
        QTextEdit *note = f.noteText();
        QVERIFY(note);

        QElapsedTimer clock;
        clock.start();
        qint64 savedAt = -1;
        // The loop ends at the first save or when the typing time is up. A save is noticed after
        // the 250 ms wait that follows a key, so the measured time can be up to about 250 ms late,
        // and the upper bounds have to leave room for that.
        while (clock.elapsed() < typingMs && savedAt < 0) {
            DetailsPaneFixture::typeInto(note, QStringLiteral("w"));
            QTest::qWait(250);
            if (f.undoStack.count() > 0)
                savedAt = clock.elapsed();
        }
        // Reached without a save when typing stopped first. The stack is still empty then, so the
        // helper's count starts from zero and the save it waits for is the first one.
        if (savedAt < 0)
            savedAt = msUntilSaved(f.undoStack, clock);
        // The upper end has more room on a busy machine.
        QVERIFY2(savedAt >= earliest && savedAt <= earliest + TestTime::scaled(latest - earliest),
                 qPrintable(QString::number(savedAt)));
        // Two letters side by side show that separate key presses reached the document as one run
        // of text, with no markup or break between them.
        QVERIFY(document->fieldValue<QString>(Document::NoteField).contains(QLatin1String("ww")));
    }

    // What a paste shows is what the note keeps: the text after another
    // document and back is the text seen right after the paste, and what
    // was changed to get there is said at once.
    void pastedNoteShowsWhatItKeeps_data()
    {
        // The columns are the clipboard's HTML, the lines expected both on screen and in the
        // library, and phrases the notice must contain. An empty list in the last column means
        // that no notice may appear.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("table of three rows")
                << QStringLiteral("<p><b>Plots:</b></p><table><tr><th>Plot</th><th>Depth</th></tr>"
                                  "<tr><td>A1</td><td>10 cm</td></tr>"
                                  "<tr><td>B2</td><td><i>25</i> cm</td></tr></table>")
                << QStringList {QStringLiteral("Plots:"), QStringLiteral("Plot | Depth"),
                                QStringLiteral("A1 | 10 cm"), QStringLiteral("B2 | 25 cm")}
                << QStringList {QStringLiteral("table rows")};
        // Bullets become plain characters at the start of a line. The underline inside an item is
        // dropped without being listed here, as this row looks only for the words about list
        // items.
        QTest::newRow("bulleted list")
                << QStringLiteral("<p>Sites</p><ul><li>Dry pine</li><li>Moist <u>spruce</u></li>"
                                  "</ul>")
                << QStringList {QStringLiteral("Sites"), QStringLiteral("\u2022 Dry pine"),
                                QStringLiteral("\u2022 Moist spruce")}
                << QStringList {QStringLiteral("list items")};
        QTest::newRow("numbered list")
                << QStringLiteral("<ol><li>Sample</li><li>Dry</li><li>Weigh</li></ol>")
                << QStringList {QStringLiteral("1. Sample"), QStringLiteral("2. Dry"),
                                QStringLiteral("3. Weigh")}
                << QStringList {QStringLiteral("list items")};
        // One paste can lose several things at once, so two phrases are looked for in the same
        // notice. The link's text stays while its address does not show, and the sentence remains
        // a single line without the picture.
        QTest::newRow("coloured link and picture")
                << QStringLiteral("<p>See <a href=\"http://127.0.0.1/x\">the plot map</a>"
                                  "<img src=\"map.png\"/> and <span style=\"color:red\">"
                                  "<b>notes</b></span></p>")
                << QStringList {QStringLiteral("See the plot map and notes")}
                << QStringList {QStringLiteral("pictures"), QStringLiteral("formatting other")};
        QTest::newRow("bold and italic only")
                << QStringLiteral("<p><b>Bold</b> and <i>italic</i></p><p>Second</p>")
                << QStringList {QStringLiteral("Bold and italic"), QStringLiteral("Second")}
                << QStringList();
    }

    // Compares three states of one note: right after the paste, after a change of document and
    // back, and after the store was reopened. The first two must be equal character for character,
    // the third in its lines.
    void pastedNoteShowsWhatItKeeps()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, said);
        DetailsPaneFixture f;
        Document::Pointer noted;
        Document::Pointer other;
        RichNoteEdit *editor = nullptr;
        QVERIFY(showNoteOfTheFirstOfTwoBooks(f, &noted, &other, &editor));
        QTextEdit *note = f.noteText();

        // The clipboard takes ownership of the object, so it is created with new and not deleted
        // here.
        auto *mime = new QMimeData;
        mime->setHtml(html);
        QApplication::clipboard()->setMimeData(mime);
        note->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
        // Text and HTML are read before the document is switched, while the editor still holds the
        // direct result of the paste.
        const QString seen = note->toPlainText();
        const QString seenHtml = note->toHtml();
        // Splits at newlines as well as at Unicode line and paragraph separators, so the check
        // does not depend on which of them ends a line.
        QCOMPARE(seen.split(QRegularExpression(QStringLiteral("[\\n\\x{2028}\\x{2029}]"))),
                 lines);
        // Nothing the note cannot keep shows: no list or table, no picture.
        QVERIFY(!seenHtml.contains(QLatin1String("<table")));
        // Numbers and bullets have to be part of the text itself. An item still held as a list
        // would look right on screen, but its marker would be missing from the plain text.
        QVERIFY(!seenHtml.contains(QLatin1String("<li")));
        QVERIFY(!seenHtml.contains(QLatin1String("<img")));
        if (said.isEmpty()) {
            QVERIFY2(editor->notice().isEmpty(), qPrintable(editor->notice()));
        } else {
            for (const QString &words : said)
                QVERIFY2(editor->notice().contains(words), qPrintable(editor->notice()));
        }
        // Takes a picture for people to look at when the variable names a folder; the outcome of
        // the save is not checked, so it cannot fail the test.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES")
            && QByteArray(QTest::currentDataTag()) == "table of three rows")
            editor->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/note-table-pasted.png"));

        // Nothing calls saveChanges() here: giving the tab another document has to write the
        // pending note first. Going back then fills the editor from what the document kept.
        f.mapper.setDocuments(0, {other});
        f.mapper.setDocuments(0, {noted});
        QCOMPARE(f.noteText()->toPlainText(), seen);
        f.store.reopen();
        const QString stored = f.store->documentFromUuid(noted->fieldValue<QString>(
                                                                 Document::UuidField))
                                       ->fieldValue<QString>(Document::NoteField);
        // The stored note is markup, so it is turned into plain text before its lines are compared
        // with the expected ones.
        QCOMPARE(NoteFormatter::noteToPlainText(stored).split(QLatin1Char('\n')), lines);
    }

    // An edit still waiting for the timer belongs to the tab it was typed in. A save made after
    // the switch could put that text into the document of the new tab.
    void switchingTabsWritesThePendingSaveToTheTabLeft()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer left = f.add(Document::Book);
        const Document::Pointer viewed
                = f.add(Document::Book, {{Document::TitleField, QStringLiteral("Viewed")}});
        f.mapper.setDocuments(0, {left});
        // Fills the second tab without making it current, so the typing that follows still goes to
        // the first tab's document.
        f.mapper.setDocument(1, viewed);
        DetailsPaneFixture::typeInto(f.field(Document::TitleField), QStringLiteral(" left"));
        QTest::qWait(300);
        // Confirms that the edit is still pending. If it had been saved by now, the step counted
        // after the switch would prove nothing about the switch.
        QCOMPARE(f.undoStack.count(), 0);

        // The count is checked straight after this call with no wait between, so the save has to
        // happen within the switch itself.
        f.mapper.setCurrentTabIndex(1);
        QCOMPARE(f.undoStack.count(), 1);
        QCOMPARE(left->fieldValue<QString>(Document::TitleField), QStringLiteral("A paper left"));
        QCOMPARE(viewed->fieldValue<QString>(Document::TitleField), QStringLiteral("Viewed"));
        QCOMPARE(f.editor()->document(), viewed);
        QCOMPARE(f.mapper.currentDocument(), viewed);
        // Nothing more is pending.
        QTest::qWait(2500);
        QCOMPARE(f.undoStack.count(), 1);
        QCOMPARE(viewed->fieldValue<QString>(Document::TitleField), QStringLiteral("Viewed"));
    }

    void aSaveThatChangesNothingLeavesNoTrace()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer document = f.add(Document::Book);
        const Document::Pointer other = f.add(Document::Book);
        // Taken before the mapper gets the document, so a write caused merely by showing it would
        // be noticed as well.
        const QString before = modified(document);
        f.mapper.setDocuments(0, {document});
        // Moves the clock on by some milliseconds, so a new modification time would differ from
        // the one noted above.
        QTest::qWait(20);
        // Typed and taken back within the burst.
        DetailsPaneFixture::typeInto(f.field(Document::TitleField), QStringLiteral("x"));
        QTest::keyClick(f.field(Document::TitleField), Qt::Key_Backspace);
        // Covers two periods of 2000 ms with some room, so the timer has had its chance to save
        // before saveChanges() is called directly.
        QTest::qWait(4500);
        f.mapper.saveChanges();
        QCOMPARE(f.undoStack.count(), 0);
        QCOMPARE(modified(document), before);

        // Nor does a selection of several saved without edits.
        f.mapper.setDocuments(0, {document, other});
        f.mapper.saveChanges();
        QCOMPARE(f.undoStack.count(), 0);
        QCOMPARE(modified(document), before);
    }

    // Covers three kinds of field in one save: a shared value replaced, a shared value cleared,
    // and differing values left alone. The first two are written to both documents, while the
    // third must not be overwritten.
    void severalDocumentsShareOneUndoStep()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const QString oslo = QStringLiteral("Oslo");
        const Document::Pointer a
                = f.add(Document::Book,
                        {{Document::CityField, oslo},
                         {Document::PublisherField, QStringLiteral("First House")},
                         {Document::EditionField, QStringLiteral("2nd")}});
        const Document::Pointer b
                = f.add(Document::Book,
                        {{Document::CityField, oslo},
                         {Document::PublisherField, QStringLiteral("Second House")},
                         {Document::EditionField, QStringLiteral("2nd")}});
        // Shows that the flag starts out false, so finding it true after the save is a result of
        // the save.
        QVERIFY(!a->fieldValue<bool>(Document::ConfirmedField));
        f.mapper.setDocuments(0, {a, b});
        auto *city = qobject_cast<QLineEdit *>(f.field(Document::CityField));
        auto *publisher = f.field(Document::PublisherField);
        auto *edition = f.field(Document::EditionField);
        QVERIFY(city && publisher && edition);
        QCOMPARE(city->text(), oslo);

        // Both documents hold Oslo, so the field starts with that text and the edit replaces it as
        // a whole.
        DetailsPaneFixture::replaceIn(city, QStringLiteral("Bergen"));
        // The shared edition is cleared by the user.
        DetailsPaneFixture::replaceIn(edition, QString());
        // An empty field can mean two things here: the edition was emptied by the user and has to
        // be written, while the publisher was not touched and has to be kept. The save must go by
        // what was edited, not by what is empty.
        f.mapper.saveChanges();

        QCOMPARE(f.undoStack.count(), 1);
        for (const Document::Pointer &document : {a, b}) {
            QCOMPARE(document->fieldValue<QString>(Document::CityField), QStringLiteral("Bergen"));
            QVERIFY(document->fieldValue<QString>(Document::EditionField).isEmpty());
            QVERIFY(document->fieldValue<bool>(Document::ConfirmedField));
        }
        QCOMPARE(a->fieldValue<QString>(Document::PublisherField), QStringLiteral("First House"));
        QCOMPARE(b->fieldValue<QString>(Document::PublisherField), QStringLiteral("Second House"));

        // One undo has to restore both documents, including the flag that the save set along with
        // the edited fields.
        f.undoStack.undo();
        for (const Document::Pointer &document : {a, b}) {
            QCOMPARE(document->fieldValue<QString>(Document::CityField), oslo);
            QCOMPARE(document->fieldValue<QString>(Document::EditionField), QStringLiteral("2nd"));
            QVERIFY(!document->fieldValue<bool>(Document::ConfirmedField));
        }
    }

    // The differing value stands in the middle, at the end, or is missing, because a comparison
    // that stops early or looks at neighbours only could pass some of these rows and fail others.
    void aValueShowsForSeveralDocumentsOnlyWhereEveryOneHoldsIt_data()
    {
        QTest::addColumn<QStringList>("cities");
        QTest::addColumn<QString>("shown");
        const QString oslo = QStringLiteral("Oslo");
        const QString bergen = QStringLiteral("Bergen");
        QTest::newRow("all the same") << QStringList {oslo, oslo, oslo, oslo} << oslo;
        QTest::newRow("the second differs") << QStringList {oslo, bergen, oslo, oslo} << QString();
        QTest::newRow("the last differs") << QStringList {oslo, oslo, oslo, bergen} << QString();
        QTest::newRow("the last has none") << QStringList {oslo, oslo, oslo, QString()}
                                           << QString();
        QTest::newRow("only the first has one")
                << QStringList {oslo, QString(), QString(), QString()} << QString();
    }

    // The pane shows, for a selection of several documents, the values all
    // of them hold; a value one of them lacks or holds otherwise, wherever
    // it stands in the selection, stays empty.
    void aValueShowsForSeveralDocumentsOnlyWhereEveryOneHoldsIt()
    {
        QFETCH(QStringList, cities);
        QFETCH(QString, shown);
        DetailsPaneFixture f;
        QVERIFY(f.show());
        QList<Document::Pointer> documents;
        for (const QString &city : qAsConst(cities)) {
            QHash<DocumentEnums::Field, QVariant> fields {
                    {Document::PublisherField, QStringLiteral("Shared House")}};
            // An empty name leaves the field out of the new document altogether, which is how the
            // rows describe a document without a city.
            if (!city.isEmpty())
                fields.insert(Document::CityField, city);
            documents << f.add(Document::Book, fields);
        }
        f.mapper.setDocuments(0, documents);
        auto *city = qobject_cast<QLineEdit *>(f.field(Document::CityField));
        // The publisher is the same in all four documents and acts as a control. Without it, a
        // pane that showed nothing at all would pass the rows that expect an empty city.
        auto *publisher = qobject_cast<QLineEdit *>(f.field(Document::PublisherField));
        QVERIFY(city && publisher);
        QCOMPARE(city->text(), shown);
        QCOMPARE(publisher->text(), QStringLiteral("Shared House"));
    }

    // The editor shows the tags common to the selection, and an edit changes that common part
    // only. From {a, b} and {a, c} it shows a; replacing that with d gives {b, d} and {c, d}, so b
    // and c survive though they were not shown.
    void sharedTagsAreEditedInEveryDocument()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer first = f.add(Document::Book);
        first->setTags({QStringLiteral("a"), QStringLiteral("b")});
        const Document::Pointer second = f.add(Document::Book);
        second->setTags({QStringLiteral("a"), QStringLiteral("c")});
        f.mapper.setDocuments(0, {first, second});
        auto *tags = qobject_cast<QTextEdit *>(f.field(Document::TagsField));
        QVERIFY(tags);
        QCOMPARE(tags->toPlainText(), QStringLiteral("a"));

        DetailsPaneFixture::replaceIn(tags, QStringLiteral("d"));
        f.mapper.saveChanges();
        // Lists are compared in order: the document's own tag comes first and the new one after
        // it.
        QCOMPARE(first->tags(), (QStringList {QStringLiteral("b"), QStringLiteral("d")}));
        QCOMPARE(second->tags(), (QStringList {QStringLiteral("c"), QStringLiteral("d")}));
        QCOMPARE(f.undoStack.count(), 1);
        f.undoStack.undo();
        QCOMPARE(first->tags(), (QStringList {QStringLiteral("a"), QStringLiteral("b")}));
    }

    // For several documents the editor starts empty and its text is added to each document's own
    // note. Saving again while the same text is being typed must replace the part added before,
    // not add a second copy.
    void aNoteTypedOnSeveralDocumentsIsAppendedOnce()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer first
                = f.add(Document::Book, {{Document::NoteField, QStringLiteral("Old")}});
        const Document::Pointer second = f.add(Document::Book);
        f.mapper.setDocuments(0, {first, second});
        f.pane.setCurrentView(DetailsNotesPane::NotesView);
        QTextEdit *note = f.noteText();
        QVERIFY(note);
        QVERIFY(note->toPlainText().isEmpty());

        DetailsPaneFixture::typeInto(note, QStringLiteral("typed"));
        f.mapper.saveChanges();
        const QString firstNote = first->fieldValue<QString>(Document::NoteField);
        // The old note stays in front, set apart by two line breaks. The second document had no
        // note, so nothing of the first one's text may turn up in it.
        QVERIFY2(firstNote.startsWith(QLatin1String("Old<br/><br/>")), qPrintable(firstNote));
        QVERIFY(firstNote.contains(QLatin1String("typed")));
        QVERIFY(!second->fieldValue<QString>(Document::NoteField).contains(QLatin1String("Old")));
        QVERIFY(second->fieldValue<QString>(Document::NoteField).contains(QLatin1String("typed")));

        // Continues in the same editor with the selection unchanged. The mapper now has to turn
        // "typed" into "typed more" behind the old text, which the counts of 1 below confirm.
        DetailsPaneFixture::typeInto(note, QStringLiteral(" more"));
        f.mapper.saveChanges();
        const QString again = first->fieldValue<QString>(Document::NoteField);
        QVERIFY2(again.startsWith(QLatin1String("Old<br/><br/>")), qPrintable(again));
        QCOMPARE(again.count(QLatin1String("typed")), 1);
        QCOMPARE(again.count(QLatin1String("Old")), 1);
        QVERIFY(again.contains(QLatin1String("typed more")));
        QCOMPARE(second->fieldValue<QString>(Document::NoteField).count(QLatin1String("typed")), 1);
        // Two separate saves with a change in each give two steps, even though the second rewrites
        // what the first had added.
        QCOMPARE(f.undoStack.count(), 2);
    }

    // Styled text as a word processor puts it on the clipboard: paragraphs
    // with a bold head, some 200 KB in all.
    static QString styledParagraphs(int count)
    {
        // Paragraphs are numbered from 1, so a test can look for the first and last number to tell
        // whether a paste arrived whole. One paragraph takes about 326 characters, 288 of them the
        // phrase repeated eight times.
        QString html = QStringLiteral("<html><body>");
        for (int i = 1; i <= count; ++i) {
            html += QStringLiteral("<p style=\"margin:0\"><b>Para %1</b> ").arg(i)
                    + QStringLiteral("tidal gardens of the southern coast ").repeated(8)
                    + QStringLiteral("</p>");
        }
        return html + QStringLiteral("</body></html>");
    }

    void aPasteBeyondTheNoteIsRefusedAndTypingKeptWhole_data()
    {
        // A row fills either html or text, and the empty one tells the test which clipboard format
        // to use. The limit of 21,844 applies to the stored markup: 6000 times "sea " is 24,000
        // characters of plain text, and 2500 bold runs of 9 characters make 22,500 although their
        // text is just 5000.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("fits");
        QTest::newRow("200 KB of styled text") << styledParagraphs(644) << QString() << false;
        QTest::newRow("plain text over the length")
                << QString() << QStringLiteral("sea ").repeated(6000) << false;
        // Its text fits, its formatting counted does not.
        QTest::newRow("bold runs over the length")
                << QStringLiteral("<b>x</b> ").repeated(2500) << QString() << false;
        // About 6,500 characters of HTML, well below the limit, to show that styled text as such
        // is not refused.
        QTest::newRow("a paste that fits") << styledParagraphs(20) << QString() << true;
    }

    // What the user pastes is kept whole or refused whole, with the reason
    // shown, and what they type after it reaches the library.
    void aPasteBeyondTheNoteIsRefusedAndTypingKeptWhole()
    {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QFETCH(bool, fits);
        DetailsPaneFixture f;
        Document::Pointer noted;
        Document::Pointer other;
        RichNoteEdit *editor = nullptr;
        QVERIFY(showNoteOfTheFirstOfTwoBooks(f, &noted, &other, &editor));
        QTextEdit *note = f.noteText();
        auto *notice = editor->findChild<QLabel *>(QStringLiteral("noteLimitNotice"));
        QVERIFY(notice);
        // The notice has to be hidden at the start, or its later appearance would say nothing
        // about the paste.
        QVERIFY(!notice->isVisible());

        auto *mime = new QMimeData;
        if (!html.isEmpty())
            mime->setHtml(html);
        else
            mime->setText(text);
        QApplication::clipboard()->setMimeData(mime);
        note->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
        // The leading space separates the sentence from pasted text. The checks below use the
        // trimmed form, since in an otherwise empty note that space need not be kept.
        const QString typed = QStringLiteral(" A sentence typed after the paste.");
        DetailsPaneFixture::typeInto(note, typed);

        // Leaving the document saves the note, and coming back shows it again, so the checks that
        // follow cover the document, the library and the editor.
        f.mapper.setDocuments(0, {other});
        f.mapper.setDocuments(0, {noted});
        const QString stored = noted->fieldValue<QString>(Document::NoteField);
        QVERIFY2(stored.endsWith(typed.trimmed()), qPrintable(stored.right(80)));
        QVERIFY(stored.size() <= 21844);
        // The pattern has no wildcard at its end, so the sentence must close the stored note; a
        // note cut off at the limit would not match.
        QCOMPARE(f.store.one(QStringLiteral("SELECT count(*) FROM Documents WHERE note LIKE "
                                            "'%A sentence typed after the paste.'"))
                         .toInt(),
                 1);
        QVERIFY(f.noteText()->toPlainText().endsWith(typed.trimmed()));
        if (fits) {
            // The first and last numbered paragraphs are both there with their bold heads, so the
            // paste was kept from start to end. This row has no refusal to check and stops here.
            QVERIFY(stored.startsWith(QLatin1String("<b>Para 1</b>")));
            QVERIFY(stored.contains(QLatin1String("<b>Para 20</b>")));
            return;
        }
        // Nothing of the paste went in; the user was told why, before the
        // note changed.
        QCOMPARE(NoteFormatter::noteToPlainText(stored).trimmed(), typed.trimmed());
        // The clipboard owns the earlier object, so the second paste needs a new one. It repeats
        // the paste on a note that already has text, which must come through unchanged.
        QApplication::clipboard()->setMimeData(mime = new QMimeData);
        if (!html.isEmpty())
            mime->setHtml(html);
        else
            mime->setText(text);
        note = f.noteText();
        note->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(note, Qt::Key_V, Qt::ControlModifier);
        QTRY_VERIFY(notice->isVisible());
        QVERIFY2(notice->text().startsWith(QLatin1String("Nothing was pasted"))
                         && notice->text().contains(QLatin1String("21,844"))
                         && notice->text().contains(QLatin1String("clipboard")),
                 qPrintable(notice->text()));
        QVERIFY(note->toPlainText().endsWith(typed.trimmed()));
        QVERIFY(!note->toPlainText().contains(QLatin1String("Para 1")));
        // The sentence has 33 characters. This bound catches a partial paste in the rows whose
        // text does not contain "Para 1".
        QVERIFY(note->toPlainText().size() < 100);
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES"))
            editor->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                                + QStringLiteral("/note-paste-refused.png"));
    }

    // Four tabs are numbered 0 to 3. Closing tab 1 leaves old tabs 0, 2 and 3 at indexes 0, 1 and
    // 2, so an expected index of 2 means old tab 3. When the current tab itself is closed, the
    // rows expect the last remaining tab.
    void closingATabSettlesTheCurrentOne_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("shownTab"); // the tab's index before the close
        QTest::newRow("the current tab") << 1 << 1 << 2 << 3;
        QTest::newRow("a tab after the current") << 1 << 3 << 1 << 1;
        // The same document stays in view, but its index drops from 3 to 2 because a tab in front
        // of it went away.
        QTest::newRow("a tab before the current") << 3 << 1 << 2 << 3;
        QTest::newRow("the last and current tab") << 3 << 3 << 2 << 2;
    }

    void closingATabSettlesTheCurrentOne()
    {
        QFETCH(int, current);
        QFETCH(int, closed);
        QFETCH(int, expected);
        QFETCH(int, shownTab);
        DetailsPaneFixture f;
        QList<Document::Pointer> shown;
        for (int tab = 0; tab < 4; ++tab) {
            shown.append(f.add(Document::Book,
                               {{Document::TitleField, QStringLiteral("Tab %1").arg(tab)}}));
            f.mapper.setDocument(tab, shown.last());
        }
        f.mapper.setCurrentTabIndex(current);
        f.mapper.removeAt(closed);
        QCOMPARE(f.mapper.currentTabIndex(), expected);
        // An index of -1 stands for the current tab. Index and documents are both checked, since a
        // right index over a list that was not shifted would show the wrong document.
        QCOMPARE(f.mapper.documents(-1), QList<Document::Pointer> {shown.at(shownTab)});
        QCOMPARE(f.editor()->document(), shown.at(shownTab));
        // After the close just three tabs remain, so the old last index has to give an empty list.
        QVERIFY(f.mapper.documents(3).isEmpty());
    }

    void retitlingRetitlesEveryTabOfTheDocument()
    {
        DetailsPaneFixture f;
        const Document::Pointer retitled = f.add(Document::Book);
        const Document::Pointer other = f.add(Document::Book);
        const int firstTab = f.openViewer(retitled, QStringLiteral("A paper"));
        // Another document with the same title tells matching by document from matching by title:
        // its tab must keep its text when the first one is renamed.
        const int otherTab = f.openViewer(other, QStringLiteral("A paper"));
        const int secondTab = f.openViewer(retitled, QStringLiteral("A paper"));
        // The library tab also has the retitled document selected, yet its own name must stay as
        // it is.
        f.mapper.setDocuments(0, {retitled});

        const QString title = QStringLiteral("A much longer title than the tab bar can show");
        retitled->setFieldValue(Document::TitleField, title);
        const QString expected = f.controller.shortTabTitle(title);
        // Makes sure the title is long enough to be shortened; otherwise tabs given the full title
        // would pass too.
        QVERIFY(expected != title);
        QCOMPARE(f.tabBar.tabText(firstTab), expected);
        QCOMPARE(f.tabBar.tabText(secondTab), expected);
        QCOMPARE(f.tabBar.tabText(otherTab), QStringLiteral("A paper"));
        QCOMPARE(f.tabBar.tabText(0), QStringLiteral("My Library"));
    }

    void annotationCommandIdsStartAtOne()
    {
        DetailsPaneFixture f;
        PropertiesContextMapper::UndoContext::Pointer context = f.mapper.undoContext();
        QCOMPARE(context->getNextAnnotationCommandLocId(), 1);
        // The mapper is asked for the context anew, and the number still moves on to 2, so the
        // count is not started afresh with a further request.
        QCOMPARE(f.mapper.undoContext()->getNextAnnotationCommandLocId(), 2);
        QCOMPARE(context->getTabViewController().data(), &f.controller);
    }
};

// Q_OBJECT is used in a source file here, so the generated moc code is included after the class,
// whose full definition it needs.
CORVANTA_TEST_CLASS(PropertiesContextMapperTest)
#include "tst_PropertiesContextMapper.moc"
