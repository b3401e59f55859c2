/*
 * Fills a small library with documents, groups and notes, puts a notes widget over it and checks
 * which sections and editors come up, in what order, and what their use writes back. The tests
 * read the result through a few static helpers that find the list's frame and take the editors,
 * titles and texts out of it, whether the list stands alone or sits inside a page. Editors are
 * added and removed in steps as the view is painted, so the view must be on screen before a count
 * is worth checking. Checks after a repaint() or a direct setter expect the effect at once, while
 * the QTRY ones wait for work that ends later.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "ui/NotesLibrary.h"

#include "localData/NoteCollection.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "ui/details/NoteEditor.h"
#include "ui/details/NoteTabs.h"
#include "ui/details/NotesListView.h"
#include "ui/details/NotesWidget.h"

#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// The sticky notes under a document's general note, over a real library.
class NotesListViewTest : public QObject
{
    Q_OBJECT

    static QFrame *frame(QWidget *view)
    {
        // Accepts the list itself or a widget that holds one, such as a NotesWidget; a view with
        // neither must not be passed in.
        auto *list = qobject_cast<NotesListView *>(view);
        if (!list)
            list = view->findChild<NotesListView *>();
        // Frames nested deeper, such as those inside an editor, must not be taken for the list's
        // own, so only direct children count. The result is null while the list has no frame, and
        // the callers turn that into an empty answer.
        return list->findChild<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
    }
    static QList<NoteEditor *> editors(QWidget *view)
    {
        // The order is that of the frame's child objects, not of its layout. A test that cares
        // where a row stands among the titles uses rows(), which walks the layout.
        QFrame *shown = frame(view);
        return shown ? shown->findChildren<NoteEditor *>(QString(), Qt::FindDirectChildrenOnly)
                     : QList<NoteEditor *>();
    }
    // The list top to bottom: section titles in brackets, then note texts.
    static QStringList rows(QWidget *view)
    {
        QStringList rows;
        QFrame *shown = frame(view);
        if (!shown)
            return rows;
        // Layout items without a widget, such as spacers, give null here; both casts then fail and
        // the item is skipped, so only titles and notes are counted.
        for (int i = 0; i < shown->layout()->count(); ++i) {
            QWidget *widget = shown->layout()->itemAt(i)->widget();
            if (auto *label = qobject_cast<QLabel *>(widget))
                rows.append(QLatin1Char('[') + label->text() + QLatin1Char(']'));
            else if (auto *editor = qobject_cast<NoteEditor *>(widget))
                rows.append(editor->note());
        }
        return rows;
    }
    static QStringList texts(const QList<NoteEditor *> &shown)
    {
        QStringList texts;
        for (NoteEditor *editor : shown)
            texts.append(editor->note());
        return texts;
    }
    static QPoint barCentre(NoteEditor *editor)
    {
        // geometry() is relative to the bar's parent, and the callers click on the editor at this
        // point. The two agree as long as the bar lies directly in the editor.
        return editor->findChild<QWidget *>(QStringLiteral("barFrame"))->geometry().center();
    }
    // The notes page of the document's file, shown until it lists count notes.
    static bool showNotes(NotesWidget *widget, const NotesLibrary &library,
                          const Document::Pointer &document, const QString &hash, int count)
    {
        // The service is set and the widget is on screen before the document arrives, as a long
        // list only completes while it is painted. The result is false when the window does not
        // show or the count is not reached in time, so callers wrap the call in QVERIFY.
        widget->setAnnotationService(library.service());
        if (!showList(widget))
            return false;
        widget->setDocument(document, hash, 1);
        return TestTime::waitFor([widget, count] { return editors(widget).count() == count; });
    }
    static bool showList(QWidget *view)
    {
        // A hidden widget ignores repaint(), so the tests that step through a list by repainting
        // need the window exposed first.
        view->resize(340, 700);
        view->show();
        return QTest::qWaitForWindowExposed(view, TestTime::scaled(5000));
    }

private slots:
    void initTestCase()
    {
        // Runs once, before the other tests. The signal spies store arguments as QVariant and can
        // only do so for registered types, so pointers and lists of them are registered under the
        // names the signals use.
        Document::initClass();
        qRegisterMetaType<Annotation::Pointer>("Annotation::Pointer");
        qRegisterMetaType<QList<Annotation::Pointer>>("QList<Annotation::Pointer>");
    }

    void sectionsFollowGroupsAndPages_data()
    {
        QTest::addColumn<bool>("secondGroup");
        QTest::addColumn<QStringList>("expected");

        // Within a section the higher y comes first on a page, so "y 700" stands above "y 100".
        // The group's note is on page 1 and the private ones on page 2, yet the private section
        // leads.
        QTest::newRow("one group") << false
                                   << QStringList {"[PRIVATE ANNOTATIONS]", "y 700", "y 100",
                                                   "[GROUP: LAB NOTES]", "group"};
        // Same name, other uuid: a section of its own with the same title.
        QTest::newRow("two groups of one name") << true << QStringList {"[PRIVATE ANNOTATIONS]",
                                                                        "y 700",
                                                                        "y 100",
                                                                        "[GROUP: LAB NOTES]",
                                                                        "group",
                                                                        "[GROUP: LAB NOTES]",
                                                                        "other group"};
    }

    void sectionsFollowGroupsAndPages()
    {
        QFETCH(bool, secondGroup);
        QFETCH(QStringList, expected);

        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        // The documents all hold the same file, so a widget given only this one also lists the
        // notes the groups' documents have on it.
        const Document::Pointer mine = library.document(library.library(), "Mine", {hash});
        SharedGroup *lab = library.group(QStringLiteral("Lab notes"), QStringLiteral("aaa-1"));
        const Document::Pointer shared = library.document(lab, "Shared", {hash});
        // Notes are written out of their expected order, 100 before 700 with the group's in
        // between, so a list that kept the order of creation would fail.
        library.note(mine, hash, 2, 100, QStringLiteral("y 100"));
        library.note(shared, hash, 1, 300, QStringLiteral("group"), QStringLiteral("colleague"));
        library.note(mine, hash, 2, 700, QStringLiteral("y 700"));
        if (secondGroup) {
            SharedGroup *twin = library.group(QStringLiteral("Lab notes"), QStringLiteral("bbb-2"));
            const Document::Pointer copy = library.document(twin, "Copy", {hash});
            // At y 500 on page 1 this note lies above the first group's at y 300, but it must
            // still come last: the section decides before the position does.
            library.note(copy, hash, 1, 500, QStringLiteral("other group"),
                         QStringLiteral("colleague"));
        }

        NotesWidget widget;
        widget.setAnnotationService(library.service());
        QVERIFY(showList(&widget));
        widget.setDocument(mine, hash, 1);
        QTRY_COMPARE(rows(&widget), expected);
        // Another member's note cannot be edited here, the user's own can.
        QVERIFY(!editors(&widget).at(0)->isReadOnly());
        // Titles are not editors, so indexes 0 and 1 are the two private notes and 2 is the
        // colleague's note in the first group.
        QVERIFY(editors(&widget).at(2)->isReadOnly());
    }

    void batchAddsTwentyFiveEditorsAtATime()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer document = library.document(library.library(), "Doc", {hash});
        // The y falls from 700 to 661, which makes the expected order note 0 to note 39.
        for (int i = 0; i < 40; ++i)
            library.note(document, hash, 1, 700 - i, QStringLiteral("note %1").arg(i));

        NoteCollection collection;
        // The service is held back until the view is visible and still empty, so that the notes
        // reach a list that is already on screen.
        collection.setDocument(document);
        NotesListView view;
        view.setNoteCollection(&collection);
        QVERIFY(showList(&view));
        QVERIFY(editors(&view).isEmpty());

        // The service brings all 40 in one batch.
        collection.setAnnotationService(library.service());
        // There is no wait in between: the first 25 editors exist when the setter returns, and the
        // one repaint below brings the other 15.
        QCOMPARE(editors(&view).count(), 25);
        view.repaint();
        QCOMPARE(editors(&view).count(), 40);
        QCOMPARE(texts(editors(&view)).first(), QStringLiteral("note 0"));
        QCOMPARE(texts(editors(&view)).last(), QStringLiteral("note 39"));
        QCOMPARE(rows(&view).first(), QStringLiteral("[PRIVATE ANNOTATIONS]"));
        // 40 notes and the one section title.
        QCOMPARE(rows(&view).count(), 41);
    }

    void shrinkingRemovesAHundredAtATime()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer mine = library.document(library.library(), "Mine", {hash});
        const Document::Pointer other = library.document(library.library(), "Other", {hash});
        // Notes 0 to 19 go to the first document and the other 130 to the second. Pages hold 60
        // each with y falling from 700: n59 is on page 1 at 641, n60 on page 2 at 700, n149 on
        // page 3 at 671. The list order is therefore the number order.
        for (int i = 0; i < 150; ++i)
            library.note(i < 20 ? mine : other, hash, 1 + i / 60, 700 - i % 60,
                         QStringLiteral("n%1").arg(i));

        NoteCollection collection;
        collection.setAnnotationService(library.service());
        // Both documents hold this file, and the collection is expected to give the notes of both,
        // not just those of the document set next.
        collection.setFileHash(hash);
        collection.setDocument(mine);
        NotesListView view;
        QVERIFY(showList(&view));
        view.setNoteCollection(&collection);
        // At 25 editors a step, 150 take six steps. Six repaints are enough whether or not the
        // first step already ran when the collection was set.
        for (int i = 0; i < 6; ++i)
            view.repaint();
        QCOMPARE(editors(&view).count(), 150);

        // The other document goes to the Trash: its 130 notes leave in one batch.
        other->setFieldValue(DocumentEnums::DeletionPendingField, true);
        collection.update();
        QCOMPARE(collection.allAnnotations().count(), 20);
        // The collection is down to 20 at once, but the list drops only 100 of its 150 editors in
        // the first step. Until the repaint removes the last 30 there are more editors than notes,
        // so code in the view must not assume the two counts match.
        QCOMPARE(editors(&view).count(), 50);
        view.repaint();
        QCOMPARE(editors(&view).count(), 20);
        // The editors that stay must show n0 to n19 in order, so it matters which ones go and not
        // just how many.
        QCOMPARE(texts(editors(&view)), [] {
            QStringList expected;
            for (int i = 0; i < 20; ++i)
                expected.append(QStringLiteral("n%1").arg(i));
            return expected;
        }());

        // No notes at all: the frame goes with every editor at once.
        collection.setDocument(Document::Pointer());
        QVERIFY(!frame(&view));
        // This looks through the whole view at any depth, so an editor moved out of the frame, or
        // one still waiting for a deferred delete, would be found.
        QVERIFY(view.findChildren<NoteEditor *>().isEmpty());
    }

    void movedNoteKeepsItsPlaceUntilTheCountChanges()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer document = library.document(library.library(), "Doc", {hash});
        const Annotation::Pointer first = library.note(document, hash, 1, 500, "first");
        library.note(document, hash, 2, 500, "second");

        NoteCollection collection;
        collection.setAnnotationService(library.service());
        collection.setDocument(document);
        NotesListView view;
        view.setNoteCollection(&collection);
        QVERIFY(showList(&view));
        QCOMPARE(texts(editors(&view)), QStringList({"first", "second"}));

        // The note moves from page 1 to page 3, past "second" on page 2. The count stays at 2, so
        // the rows keep their order even after a repaint.
        static_cast<PdfNote *>(first.data())->setPageNumber(3);
        view.repaint();
        QCOMPARE(texts(editors(&view)), QStringList({"first", "second"}));
        // A text change still reaches its editor in place.
        first->setNote(QStringLiteral("first, moved"));
        QCOMPARE(texts(editors(&view)), QStringList({"first, moved", "second"}));

        // The count goes from 2 to 3 and the list is sorted anew: page 2 at y 500, page 2 at y
        // 100, then the moved note on page 3.
        library.note(document, hash, 2, 100, "third");
        QCOMPARE(texts(editors(&view)), QStringList({"second", "third", "first, moved"}));
    }

    void authorsComeFromProfiles_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<QString>("author");

        QTest::newRow("profile found") << true << QStringLiteral("Ann Colleague");
        QTest::newRow("profile request failed") << false << QStringLiteral("Deleted User");
    }

    void authorsComeFromProfiles()
    {
        QFETCH(bool, answered);
        QFETCH(QString, author);

        NotesLibrary library;
        // The answer, good or failed, is in place before the widget exists. It is keyed by the
        // same id the colleague's notes carry as their author.
        if (answered) {
            CorvantaWebProfile::Pointer profile = CorvantaWebProfile::create();
            profile->setId(QStringLiteral("colleague"));
            profile->setDisplayName(QStringLiteral("Ann Colleague"));
            library.profiles->profiles.insert(profile->id(), profile);
        } else {
            library.profiles->failures.insert(QStringLiteral("colleague"), ApiError());
        }
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer document = library.document(library.library(), "Doc", {hash});
        library.note(document, hash, 1, 500, "mine");
        library.note(document, hash, 1, 400, "theirs", QStringLiteral("colleague"));
        library.note(document, hash, 1, 300, "theirs again", QStringLiteral("colleague"));

        NotesWidget widget;
        QVERIFY(showNotes(&widget, library, document, hash, 3));
        // Before any answer, the user's own note names the user.
        QCOMPARE(editors(&widget).at(0)->author(), QStringLiteral("me"));
        // Only the first of the colleague's notes is waited for. The second must have its name by
        // then too, so one answer has to reach every editor of that author.
        QTRY_COMPARE(editors(&widget).at(1)->author(), author);
        QCOMPARE(editors(&widget).at(2)->author(), author);
        QCOMPARE(editors(&widget).at(0)->author(), QStringLiteral("me"));
        QVERIFY(library.profiles->requested.contains(QStringLiteral("colleague")));
    }

    void colourBarSelectsTheNoteAlone()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer document = library.document(library.library(), "Doc", {hash});
        const Annotation::Pointer upper = library.note(document, hash, 1, 500, "upper");
        const Annotation::Pointer lower = library.note(document, hash, 1, 100, "lower");

        NotesWidget widget;
        QSharedPointer<AnnotationSelectionModel> selection(new AnnotationSelectionModel);
        // Both notes start out selected. Had only "upper" been chosen, a click that adds to the
        // selection could not be told from one that leaves out the rest.
        selection->select({upper, lower});
        widget.setSelectionModel(selection);
        QVERIFY(showNotes(&widget, library, document, hash, 2));
        // The spies are set up once the list is filled, so signals sent while loading do not count
        // towards the single one expected of the click.
        QSignalSpy jumped(widget.findChild<NotesListView *>(), &NotesListView::jumpToNote);
        QSignalSpy selected(&widget, &NotesWidget::annotationsSelected);

        NoteEditor *editor = editors(&widget).at(1);
        QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, barCentre(editor));
        QCOMPARE(selection->selection(), QList<Annotation::Pointer>({lower}));
        QCOMPARE(jumped.count(), 1);
        QCOMPARE(jumped.at(0).at(0).value<Annotation::Pointer>(), lower);
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<QList<Annotation::Pointer>>(),
                 QList<Annotation::Pointer>({lower}));
    }

    void deletingFromTheEditorUnlinksTheNote()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer document = library.document(library.library(), "Doc", {hash});
        const Annotation::Pointer kept = library.note(document, hash, 1, 500, "kept");
        const Annotation::Pointer gone = library.note(document, hash, 1, 100, "gone");

        NotesWidget widget;
        QVERIFY(showNotes(&widget, library, document, hash, 2));

        NoteEditor *editor = editors(&widget).at(1);
        QTest::mouseClick(editor->findChild<QPushButton *>(QStringLiteral("trashButton")),
                          Qt::LeftButton);
        auto *yes = editor->findChild<QPushButton *>(QStringLiteral("yesButton"));
        // The first click deletes nothing by itself; it brings up a question, and the button can
        // be clicked only once it is visible.
        QTRY_VERIFY(yes->isVisible());
        QTest::mouseClick(yes, Qt::LeftButton);
        QTRY_VERIFY(gone->isUnlinked());
        QVERIFY(!kept->isUnlinked());
        QTRY_COMPARE(texts(editors(&widget)), QStringList({"kept"}));
        // Checks the stored row as well as the object in memory, since a note could be unlinked
        // and still be left in the table.
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM FileNotes WHERE uuid = '%1'")
                                     .arg(gone->uuid()))
                         .toInt(),
                 0);
        library.reopen();
        // The service is fetched from the library again after the reopen instead of being kept
        // from before it. The note left alone has to survive as well.
        QVERIFY(!library.service()->fetch(gone->uuid()));
        QVERIFY(library.service()->fetch(kept->uuid()));
    }

    void editorsStayWithTheirNotesAcrossDocuments()
    {
        NotesLibrary library;
        // Each document needs a file of its own here, because documents with the same file list
        // each other's notes.
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const QString otherHash = library.writePdf(QStringLiteral("other"));
        const Document::Pointer first = library.document(library.library(), "First", {hash});
        const Document::Pointer second = library.document(library.library(), "Second", {otherHash});
        const Annotation::Pointer firstUpper = library.note(first, hash, 1, 500, "first upper");
        const Annotation::Pointer firstLower = library.note(first, hash, 1, 100, "first lower");
        const Annotation::Pointer secondUpper
                = library.note(second, otherHash, 1, 500, "second upper");
        const Annotation::Pointer secondLower
                = library.note(second, otherHash, 1, 100, "second lower");

        NotesWidget widget;
        widget.setAnnotationService(library.service());
        QVERIFY(showList(&widget));
        widget.setDocument(first, hash, 1);
        QTRY_COMPARE(texts(editors(&widget)), QStringList({"first upper", "first lower"}));

        // Another tab is in front while the page moves on to a document
        // with as many notes.
        widget.hide();
        // Both documents have two notes, so the count does not change. A list that renewed its
        // editors only when the count differs would go on showing, and editing, the first
        // document's notes.
        widget.setDocument(second, otherHash, 1);
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget, TestTime::scaled(5000)));
        QTRY_COMPARE(texts(editors(&widget)), QStringList({"second upper", "second lower"}));

        // What the user types goes into the note shown.
        QApplication::setActiveWindow(&widget);
        // A widget gets keyboard focus only in the active window; without it the focus calls below
        // would not take effect.
        QVERIFY(QTest::qWaitForWindowActive(&widget, TestTime::scaled(5000)));
        auto *text = editors(&widget).at(0)->findChild<QPlainTextEdit *>(QStringLiteral("note"));
        text->setFocus();
        // Moves the cursor to the end of the text, so that the typed words are appended to it.
        QTest::keyClick(text, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(text, QStringLiteral(" edited"));
        // The note is checked after the field has lost focus, so the test does not depend on
        // whether text is stored at each key or on leaving.
        text->clearFocus();
        // The upper note of the first document stood in this same place earlier, which makes it
        // the likeliest to receive the text by mistake.
        QCOMPARE(secondUpper->note(), QStringLiteral("second upper edited"));
        QCOMPARE(firstUpper->note(), QStringLiteral("first upper"));
        QCOMPARE(firstLower->note(), QStringLiteral("first lower"));
        QCOMPARE(secondLower->note(), QStringLiteral("second lower"));
    }

    void showingTheListWritesNothing()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const Document::Pointer document = library.document(library.library(), "Doc", {hash});
        const Annotation::Pointer note
                = library.note(document, hash, 1, 500, "without profile", QString());
        const Annotation::Pointer other
                = library.note(document, hash, 1, 100, "also without", QString());
        // COALESCE makes a NULL profile read as an empty string, so the checks treat an unset and
        // an empty one alike.
        const QString storedProfile = QStringLiteral(
                "SELECT COALESCE(profileUuid, '') FROM FileNotes WHERE uuid = '%1'");

        NotesWidget widget;
        QVERIFY(showNotes(&widget, library, document, hash, 2));
        // Shown as the user's own, yet left as it is.
        QCOMPARE(editors(&widget).at(0)->author(), QStringLiteral("me"));
        QVERIFY(!editors(&widget).at(0)->isReadOnly());
        QVERIFY(note->profileUuid().isEmpty());
        // A change made elsewhere saves the note without a profile still.
        other->setNote(QStringLiteral("changed elsewhere"));
        // This save comes from outside the editor while the note is on show under the user's name.
        // The name shown must not find its way into the stored row.
        QCOMPARE(library.one(storedProfile.arg(other->uuid())).toString(), QString());
        QVERIFY(other->profileUuid().isEmpty());

        // Writing in it makes it the user's.
        QApplication::setActiveWindow(&widget);
        QVERIFY(QTest::qWaitForWindowActive(&widget, TestTime::scaled(5000)));
        auto *text = editors(&widget).at(0)->findChild<QPlainTextEdit *>(QStringLiteral("note"));
        text->setFocus();
        // The text itself is not checked, so it does not matter where the cursor stands; any
        // change typed by the user is enough to claim the note.
        QTest::keyClicks(text, QStringLiteral("!"));
        text->clearFocus();
        QCOMPARE(note->profileUuid(), QStringLiteral("me"));
        QCOMPARE(library.one(storedProfile.arg(note->uuid())).toString(), QStringLiteral("me"));
        library.reopen();
        QCOMPARE(library.service()->fetch(note->uuid())->profileUuid(), QStringLiteral("me"));
        // Only the note that was written in has gained an owner; the other is still without one
        // when read back.
        QCOMPARE(library.service()->fetch(other->uuid())->profileUuid(), QString());
    }

    void noteTabsPickTheFileOfTheLastTab_data()
    {
        QTest::addColumn<QString>("lastOpened");
        QTest::addColumn<QString>("shown");

        // The document holds files A and B. A last tab on B picks B; a last tab on C, which is not
        // among its files, falls back to the first file, as does having no other tab at all.
        QTest::newRow("last tab showed B") << QStringLiteral("B") << QStringLiteral("on B");
        QTest::newRow("last tab showed another file")
                << QStringLiteral("C") << QStringLiteral("on A");
        QTest::newRow("only the library tab") << QString() << QStringLiteral("on A");
    }

    void noteTabsPickTheFileOfTheLastTab()
    {
        QFETCH(QString, lastOpened);
        QFETCH(QString, shown);

        NotesLibrary library;
        QHash<QString, QString> hashes;
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")})
            hashes.insert(name, library.writePdf(name));
        const Document::Pointer document = library.document(library.library(), "Two files",
                                                            {hashes.value("A"), hashes.value("B")});
        const Document::Pointer third
                = library.document(library.library(), "Third", {hashes.value("C")});
        library.note(document, hashes.value("A"), 1, 500, "on A");
        library.note(document, hashes.value("B"), 1, 500, "on B");
        library.note(third, hashes.value("C"), 1, 500, "on C");

        NoteTabs tabs;
        tabs.setAnnotationService(library.service());
        QVERIFY(showList(&tabs));
        if (!lastOpened.isEmpty()) {
            // The tab is opened before the document is set, as the choice of file depends on which
            // tab was opened last.
            tabs.tabOpened(1, nullptr, lastOpened == "B" ? document : third,
                           library.file(hashes.value(lastOpened)));
        }
        tabs.setDocument(document, 1);
        // Opening tab 1 did not select it, so the document lands on tab 0.
        QCOMPARE(tabs.document(0), document);
        QTRY_COMPARE(texts(editors(tabs.widgetForTab(0))), QStringList({shown}));
    }

    void noteTabsForwardTheCurrentPageOnly()
    {
        NotesLibrary library;
        const QString hash = library.writePdf(QStringLiteral("paper"));
        const QString otherHash = library.writePdf(QStringLiteral("other"));
        const Document::Pointer first = library.document(library.library(), "First", {hash});
        const Document::Pointer second = library.document(library.library(), "Second", {otherHash});
        const Annotation::Pointer onFirst = library.note(first, hash, 1, 500, "on first");
        const Annotation::Pointer onSecond = library.note(second, otherHash, 1, 500, "on second");

        NoteTabs tabs;
        tabs.setAnnotationService(library.service());
        QVERIFY(showList(&tabs));
        tabs.setDocument(first, 1);
        QTRY_COMPARE(editors(tabs.widgetForTab(0)).count(), 1);
        tabs.tabOpened(1, nullptr, second, library.file(otherHash));
        // setDocument() goes to the selected tab, so the tab is selected first. In the other order
        // the second document would replace the first on tab 0.
        tabs.tabSelected(1);
        tabs.setDocument(second, 1);
        QTRY_COMPARE(editors(tabs.widgetForTab(1)).count(), 1);
        QCOMPARE(tabs.currentTab(), tabs.widgetForTab(1));
        QCOMPARE(tabs.document(0), first);
        QCOMPARE(tabs.document(1), second);

        QSignalSpy selected(&tabs, &NotesWidgetBase::annotationsSelected);
        // Clicks the first note's bar on the given page directly, whether or not that page is the
        // current one.
        auto clickBar = [](NotesWidget *page) {
            NoteEditor *editor = editors(page).at(0);
            QTest::mouseClick(editor, Qt::LeftButton, Qt::NoModifier, barCentre(editor));
        };
        // Tab 1 is current, so the same click is swallowed on page 0 and forwarded from page 1.
        clickBar(tabs.widgetForTab(0));
        QCOMPARE(selected.count(), 0);
        clickBar(tabs.widgetForTab(1));
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<QList<Annotation::Pointer>>(),
                 QList<Annotation::Pointer>({onSecond}));

        // The mirror case: with tab 0 current, page 1 falls silent and the count stays at 1 until
        // page 0 is clicked. A page's connection must therefore follow the selection both ways.
        tabs.tabSelected(0);
        clickBar(tabs.widgetForTab(1));
        QCOMPARE(selected.count(), 1);
        clickBar(tabs.widgetForTab(0));
        QCOMPARE(selected.count(), 2);
        QCOMPARE(selected.at(1).at(0).value<QList<Annotation::Pointer>>(),
                 QList<Annotation::Pointer>({onFirst}));

        // Typing in a page's note names that page.
        QSignalSpy noteChanged(&tabs, &NotesWidgetBase::noteTextChanged);
        // Tab 0 is still the current one. Unlike selections, text changes are passed on from a
        // page in the background, with its index as the first argument so the receiver can tell
        // which it was.
        tabs.widgetForTab(1)->setNote(QStringLiteral("changed"));
        QVERIFY(!noteChanged.isEmpty());
        QCOMPARE(noteChanged.last().at(0).toInt(), 1);
        QCOMPARE(tabs.note(1), QStringLiteral("changed"));

        // Closing the tab removes its page, so widgetForTab() gives null for it, while tab 0 keeps
        // its document.
        tabs.tabClosed(1);
        QVERIFY(!tabs.widgetForTab(1));
        QCOMPARE(tabs.document(0), first);
    }
};

CORVANTA_TEST_CLASS(NotesListViewTest)
#include "tst_NotesListView.moc"
