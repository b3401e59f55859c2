/*
 * Drives a real PdfViewer in a small main window and checks what its actions leave in the library,
 * the undo stack, the reading positions and the event log. Each test builds its own
 * PdfViewerFixture, adds a document whose file is known by a hash, and opens it in a tab. Edits go
 * through the viewer or through signals its widget emits; results are read from the services and
 * also straight from the database tables. Reading positions and page events arrive with a delay,
 * so those tests have to run the event loop or wait before they look.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "pdfnet/TestPdfWriter.h"

#include "data/AnnotationService.h"
#include "data/TestLibraryStore.h"
#include "data/sync/RecentlyReadServiceImpl.h"
#include "localData/FakeEventLog.h"
#include "localData/PdfNote.h"
#include "localData/PdfViewStateMapperImpl.h"
#include "pdfViewer/AnnotationCommandBase.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfViewerEventUtils.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"
#include "services/annotations/AnnotationsService.h"
#include "services/database/IDatabaseService.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// The hashes are fixed keys and are not computed from the files. The fixture uses them to find the
// PDF it has written for a document.
const QString pdfViewerHashA = QStringLiteral("a0a1a2a3a4a5a6a7a8a9b0b1b2b3b4b5b6b7b8b9");
const QString pdfViewerHashB = QStringLiteral("c0c1c2c3c4c5c6c7c8c9d0d1d2d3d4d5d6d7d8d9");

// A PDF of blank Letter pages.
void writePdfViewerTestFile(const QString &path, int pages)
{
    TestPdfWriter writer;
    for (int page = 0; page < pages; ++page)
        writer.addPage();
    writer.save(path);
}

// Passes on what another filter of the same object let through.
class PdfViewerKeySpy : public QObject
{
public:
    // Returning false lets the event go on to the widget, so the spy watches without changing the
    // outcome. Close and deactivation events are added up in one counter.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            keys.append(static_cast<QKeyEvent *>(event)->key());
        else if (event->type() == QEvent::Close || event->type() == QEvent::WindowDeactivate)
            ++others;
        return false;
    }
    QList<int> keys;
    int others = 0;
};

// The main window as far as viewer tabs go: the tab bar over a stack whose
// first page is the library, the tab controller, the application's undo
// stack and the undo context, over a real library store with the
// reading-position service on its last-read table. A request to open a
// document's file opens a viewer tab on the PDF written for that hash,
// unless that PDF is gone.
struct PdfViewerFixture
{
    PdfViewerFixture()
    {
        // The service pointer made on the next line holds the object. The member is kept to read
        // its counters, and the destructor does not delete it.
        profiles = new ProfileServiceSubstitute(QStringLiteral("me"));
        IProfileService::setOverwritten(IProfileService::Pointer(profiles));
        // The upload queue forgets removed annotations in the open library.
        IDatabaseService::instance()->setDatabase(database());
        // The order matters: the position service is built on the mapper, and the mapper on the
        // open store and its database.
        viewStates.reset(new PdfViewStateMapperImpl(database(), library.store.data()));
        recentlyRead.reset(
                new RecentlyReadServiceImpl({}, viewStates.data(), library.store.data()));

        auto *layout = new QVBoxLayout(&window);
        tabBar = new MainTabBar(&window);
        stack = new QStackedWidget(&window);
        // Takes index 0 for the library page, so a viewer tab has an index above 0.
        stack->addWidget(new QWidget);
        layout->addWidget(tabBar);
        layout->addWidget(stack);
        controller = new MainWindowTabViewController(tabBar, stack, nullptr, nullptr, nullptr,
                                                     &window);
        undoContext.reset(new PropertiesContextMapper::UndoContext(controller));
        // The request is counted before the file is looked for, so a test can tell a request that
        // could not be met from one that was never made. The controller is also the connection's
        // context, which ends the connection with it.
        QObject::connect(controller, &MainWindowTabViewController::requestForOpeningTabSignal,
                         controller,
                         [this](const DocumentFile &file, const Document::Pointer &doc) {
                             ++openRequests;
                             if (QFile::exists(paths.value(file.hash())))
                                 open(doc, file.hash());
                         });
        paths.insert(pdfViewerHashA, dir.filePath(QStringLiteral("a.pdf")));
        paths.insert(pdfViewerHashB, dir.filePath(QStringLiteral("b.pdf")));
        writePdfViewerTestFile(paths.value(pdfViewerHashA), 6);
        writePdfViewerTestFile(paths.value(pdfViewerHashB), 3);

        // The view is much lower than a Letter page at full size, so moving to another page has to
        // scroll.
        window.resize(500, 450);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));
    }

    ~PdfViewerFixture()
    {
        // The viewers hold plain pointers to the services of this fixture, so their tabs are
        // closed while those still exist. A test may have closed the store already, and then it
        // has closed the tabs itself.
        if (library.store)
            controller->closeAllViewerTabs();
        // Both services are global; clearing them keeps the next fixture from meeting this one's
        // database or profile.
        IDatabaseService::instance()->setDatabase({});
        IProfileService::setOverwritten({});
    }

    SqliteDatabase::Pointer database() const
    {
        // Asks the store each time, so after a reopen it gives the current database and not a
        // remembered one.
        return TestLibraryStoreInternals::database(library.store.data());
    }
    AnnotationService *service() const { return library->annotationService(); }

    Document::Pointer addDocument(const QString &title, const QString &hash)
    {
        Document::Pointer document = Document::create();
        // The title becomes the tab's text. The file is attached by its hash alone, and open()
        // looks the path up in paths.
        document->setFieldValue(DocumentEnums::TitleField, title);
        document->setFiles({DocumentFile(hash)});
        library->groupFromId(0)->addDocuments({document});
        return document;
    }

    // Adds the tab without selecting it.
    PdfViewer *open(const Document::Pointer &document, const QString &hash)
    {
        auto *viewer = new PdfViewer(document, undoContext, &undoStack, hash, paths.value(hash),
                                     viewStates.data(), service(), recentlyRead);
        // Without an animated scroll, goToPage has reached its place when it returns, and the
        // tests can read positions and scroll bars directly.
        viewer->pdfWidget()->setScrollMode(PdfWidget::InstantScroll);
        viewer->setEventLog(&events);
        controller->addViewerTab(document->fieldValue<QString>(DocumentEnums::TitleField), viewer);
        return viewer;
    }

    PdfViewer *openAndSelect(const Document::Pointer &document, const QString &hash)
    {
        PdfViewer *viewer = open(document, hash);
        // Selecting is a separate step because open() leaves the current tab as it was. The
        // firstRestoreFitsTheWidth test depends on that to look at the very first selection.
        controller->selectViewerTab(document, hash);
        settle();
        return viewer;
    }

    // What the widget reports once the user typed into a note.
    static void editNote(PdfViewer *viewer, const Annotation::Pointer &note, const QString &text)
    {
        // The text is changed before the signal goes out, as the receiver finds the new text in
        // the note and gets the old one as an argument for undo.
        const QString oldText = note->note();
        note->setNote(text);
        emit viewer->pdfWidget()->noteTextChanged(note, oldText);
    }

    // What the widget reports once the user dragged a note.
    static void moveNote(PdfViewer *viewer, const Annotation::Pointer &note, const PdfPoint &to)
    {
        // As in editNote, the note already has its new place when the signal is sent. The cast is
        // unchecked, so the annotation passed in must be a note and not a highlight.
        const PdfPoint from = note->position();
        note->setPosition(to);
        emit viewer->pdfWidget()->noteMoved(PdfNote::Pointer(static_cast<PdfNote *>(note.data())),
                                            from);
    }

    int tabOf(const Document::Pointer &document, const QString &hash) const
    {
        return controller->viewerTabForDocument(document, hash);
    }

    // Layouts and scroll bars settle in queued calls.
    static void settle()
    {
        // An event handled in one pass can post another, so a single pass may not be enough.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    int rows(const char *table) const
    {
        // Counts in the database itself, so a change that reached the objects in memory but not
        // the table is noticed. The name goes into the SQL text as it is and must be a plain table
        // name.
        return library.one(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table)))
                .toInt();
    }

    // Members are destroyed in reverse order, so the window and the controller in it go before the
    // undo stack, the event log, the services and the library they work on. Keep that in mind when
    // adding or moving a member.
    QTemporaryDir dir;
    TestLibraryStore library;
    QScopedPointer<PdfViewStateMapperImpl> viewStates;
    QSharedPointer<RecentlyReadServiceImpl> recentlyRead;
    FakeEventLog events;
    QUndoStack undoStack;
    QWidget window;
    MainTabBar *tabBar = nullptr;
    QStackedWidget *stack = nullptr;
    MainWindowTabViewController *controller = nullptr;
    PropertiesContextMapper::UndoContext::Pointer undoContext;
    QHash<QString, QString> paths;
    int openRequests = 0;
    ProfileServiceSubstitute *profiles = nullptr;
};

QList<PdfRect> pdfViewerRegion(int page, double y = 700)
{
    // The height is negative because y grows upwards on a page: with y = 700 the box reaches from
    // 700 down to 686, and from x = 72 to 192.
    return {PdfRect(quint16(page), QRectF(72, y, 120, -14))};
}

bool pdfViewerSamePoint(const PdfPoint &a, const PdfPoint &b)
{
    return a.pageNumber() == b.pageNumber() && a.point() == b.point();
}

// Whether the page point is in the viewer's visible area.
bool pdfViewerShows(PdfViewer *viewer, const PdfPoint &point)
{
    // The mapping gives viewport coordinates, so the point is compared with the viewport's
    // rectangle rather than the widget's, which also holds the scroll bars. The cast relies on the
    // viewer's widget being a PdfWidgetImpl.
    auto *widget = static_cast<PdfWidgetImpl *>(viewer->pdfWidget());
    return widget->viewport()->rect().contains(widget->renderer()->mapPageToViewport(point));
}

} // namespace

// The PDF tab as the user meets it: annotations made through the tab are
// undoable library edits that find their tab again, the reading place is
// kept per file, full screen is asked for by key, and the tab's usage events
// are recorded.
class PdfViewerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void highlightIsStoredAsOneUndoableEdit()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        // The colour for new annotations is shared and not a property of this viewer, so the
        // earlier one is put back as soon as the highlight exists.
        const QColor previousColor = PdfViewerTools::NoteEditTool::colorForNewAnnotations();
        PdfViewerTools::NoteEditTool::setColorForNewAnnotations(
                Annotation::defaultColorValue(Annotation::BlueColor));
        QSignalSpy queued(AnnotationsService::instance().data(),
                          &AnnotationsService::annotationCreated);
        QSignalSpy removed(
                f.service(),
                QOverload<Annotation::Pointer>::of(&AnnotationService::annotationRemoved));

        // Opening the tab has asked for the user's own profile once by now. The uuid it gave,
        // "me", must end up on the annotation.
        QCOMPARE(f.profiles->selfRequests, 1);
        QVERIFY(viewer->canAnnotateDocument());
        const Annotation::Pointer stored = viewer->createHighlight(pdfViewerRegion(1));
        PdfViewerTools::NoteEditTool::setColorForNewAnnotations(previousColor);

        QVERIFY(stored);
        QCOMPARE(f.service()->fetch(stored->uuid()), stored);
        QCOMPARE(stored->color(false), Annotation::defaultColorValue(Annotation::BlueColor));
        QCOMPARE(stored->profileUuid(), QStringLiteral("me"));
        QCOMPARE(stored->region(), pdfViewerRegion(1));
        // Storing the highlight announces it once by its uuid, which is how it gets in line for
        // upload.
        QCOMPARE(queued.count(), 1);
        QCOMPARE(queued.at(0).at(0).toString(), stored->uuid());
        QCOMPARE(f.undoStack.count(), 1);
        QCOMPARE(f.undoStack.undoText(), QStringLiteral("Add Highlight"));
        QCOMPARE(f.rows("FileHighlights"), 1);

        // Undo has to take the highlight out everywhere: the object is unlinked, the service no
        // longer finds it, the removal is signalled once and the row is gone.
        f.undoStack.undo();
        QVERIFY(stored->isUnlinked());
        QVERIFY(!f.service()->fetch(stored->uuid()));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(f.rows("FileHighlights"), 0);

        f.undoStack.redo();
        const QSet<Annotation::Pointer> again = f.service()->annotationsForFile(pdfViewerHashA);
        QCOMPARE(again.size(), 1);
        const Annotation::Pointer copy = *again.begin();
        // Redo stores a new annotation under a new uuid and announces it again. A command further
        // up the stack can therefore not rely on the uuid it first saw, which several tests below
        // build on.
        QVERIFY(copy->uuid() != stored->uuid());
        QCOMPARE(copy->region(), pdfViewerRegion(1));
        QCOMPARE(copy->profileUuid(), QStringLiteral("me"));
        QCOMPARE(queued.count(), 2);
        QCOMPARE(f.rows("FileHighlights"), 1);
    }

    void commandTexts_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("add highlight") << "add highlight"
                                       << "Add Highlight";
        QTest::newRow("add note") << "add note"
                                  << "Add Note";
        QTest::newRow("remove highlight") << "remove highlight"
                                          << "Remove Highlight";
        QTest::newRow("remove note") << "remove note"
                                     << "Remove Note";
        // The texts are compared letter by letter, including the small n that sets this one apart
        // from "Add Note" and "Move Note".
        QTest::newRow("edit note") << "edit note"
                                   << "Edit note";
        QTest::newRow("move note") << "move note"
                                   << "Move Note";
    }

    void commandTexts()
    {
        QFETCH(QString, edit);
        QFETCH(QString, text);
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        // Both annotations are made for every row, so the stack already holds two entries before
        // the edit under test.
        const Annotation::Pointer highlight = viewer->createHighlight(pdfViewerRegion(1));
        const Annotation::Pointer note
                = viewer->createNote(PdfPoint(1, QPointF(100, 600)), QStringLiteral("first"));
        QCOMPARE(f.undoStack.count(), 2);

        if (edit == QLatin1String("remove highlight")) {
            viewer->removeAnnotation(highlight);
        } else if (edit == QLatin1String("remove note")) {
            viewer->removeAnnotation(note);
        } else if (edit == QLatin1String("edit note")) {
            PdfViewerFixture::editNote(viewer, note, QStringLiteral("second"));
        } else if (edit == QLatin1String("move note")) {
            PdfViewerFixture::moveNote(viewer, note, PdfPoint(1, QPointF(200, 500)));
        }
        // The two add rows make no further edit and stay at 2 entries; the others push a third.
        // "Add Highlight" is entry 0, "Add Note" entry 1, and a later edit entry 2, so apart from
        // the first row the last entry is the one to look at.
        const int expectedCount = edit.startsWith(QLatin1String("add")) ? 2 : 3;
        QCOMPARE(f.undoStack.count(), expectedCount);
        const int index = edit == QLatin1String("add highlight") ? 0 : expectedCount - 1;
        QCOMPARE(f.undoStack.text(index), text);
    }

    void noteEditIsUndoneOnTheStoredNote_data()
    {
        QTest::addColumn<bool>("storedAgain");
        QTest::newRow("the edited note") << false;
        // Removed, and the removal undone: the edit belongs to the copy
        // stored under a new uuid.
        QTest::newRow("the note stored again") << true;
    }

    void noteEditIsUndoneOnTheStoredNote()
    {
        QFETCH(bool, storedAgain);
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        const Annotation::Pointer note
                = viewer->createNote(PdfPoint(1, QPointF(100, 600)), QStringLiteral("first"));
        PdfViewerFixture::editNote(viewer, note, QStringLiteral("second"));
        // The stack now reads add, edit, remove. Undoing the remove stores the note under a new
        // uuid and leaves the edit as the next command to undo, although that edit was made on the
        // earlier object.
        if (storedAgain) {
            viewer->removeAnnotation(note);
            f.undoStack.undo(); // the remove
        }
        const QSet<Annotation::Pointer> stored = f.service()->annotationsForFile(pdfViewerHashA);
        QCOMPARE(stored.size(), 1);
        const Annotation::Pointer shown = *stored.begin();
        // Makes sure the row tests what it says: the stored object is the edited note itself in
        // one case and another object in the other.
        QCOMPARE(shown != note, storedAgain);
        QCOMPARE(shown->note(), QStringLiteral("second"));

        f.undoStack.undo(); // the edit
        // The text is read from the stored object, so an undo that still changed the old, unlinked
        // note would fail here.
        QCOMPARE(shown->note(), QStringLiteral("first"));
        f.undoStack.redo();
        QCOMPARE(shown->note(), QStringLiteral("second"));
    }

    void removingAnUnlinkedAnnotationPushesNothing()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        const Annotation::Pointer stored = viewer->createHighlight(pdfViewerRegion(1));
        f.undoStack.undo();
        QVERIFY(stored->isUnlinked());

        viewer->removeAnnotation(stored);
        QCOMPARE(f.undoStack.count(), 1);
        // The count alone would not show an unwanted push: a push throws away the undone entry and
        // takes its place, so the count would still be 1. That a redo is still possible proves
        // nothing was pushed.
        QVERIFY(f.undoStack.canRedo());
    }

    void movedNoteFollowsItsNewUuid()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        // The move crosses a page boundary, so the page number has to be undone and redone along
        // with the point.
        const PdfPoint from(1, QPointF(100, 600));
        const PdfPoint to(2, QPointF(300, 400));
        const Annotation::Pointer note = viewer->createNote(from, QStringLiteral("moving"));
        PdfViewerFixture::moveNote(viewer, note, to);
        QCOMPARE(f.undoStack.count(), 2);
        QVERIFY(pdfViewerSamePoint(note->position(), to));

        f.undoStack.undo(); // the move
        QVERIFY(pdfViewerSamePoint(note->position(), from));
        f.undoStack.undo(); // the add
        QVERIFY(f.service()->annotationsForFile(pdfViewerHashA).isEmpty());
        f.undoStack.redo(); // the add, a new copy
        f.undoStack.redo(); // the move, on that copy

        const QSet<Annotation::Pointer> stored = f.service()->annotationsForFile(pdfViewerHashA);
        QCOMPARE(stored.size(), 1);
        const Annotation::Pointer copy = *stored.begin();
        // The move was recorded for the first note, while the one now stored has another uuid. The
        // second redo must have found it through the first, and the single row in the table shows
        // that no extra note was made on the way.
        QVERIFY(copy->uuid() != note->uuid());
        QCOMPARE(copy->note(), QStringLiteral("moving"));
        QVERIFY(pdfViewerSamePoint(copy->position(), to));
        QCOMPARE(f.rows("FileNotes"), 1);
    }

    void undoingAnAddFindsTheCopyARemoveStoredAgain()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        // Two commands now refer to the same highlight. When the remove is undone, the uuid
        // changes underneath the add, which must still find its annotation.
        const Annotation::Pointer stored = viewer->createHighlight(pdfViewerRegion(1));
        viewer->removeAnnotation(stored);
        QVERIFY(f.service()->annotationsForFile(pdfViewerHashA).isEmpty());

        f.undoStack.undo(); // the remove: stored again under a new uuid
        QCOMPARE(f.service()->annotationsForFile(pdfViewerHashA).size(), 1);
        f.undoStack.undo(); // the add: takes that copy away
        QVERIFY(f.service()->annotationsForFile(pdfViewerHashA).isEmpty());
        QCOMPARE(f.rows("FileHighlights"), 0);
    }

    void undoBringsTheAnnotationTabForward_data()
    {
        QTest::addColumn<int>("annotationPage");
        QTest::addColumn<bool>("scrolls");
        // The view stands on page 2. A highlight there needs no scrolling when its tab comes back,
        // while one on page 5 has to be brought into view.
        QTest::newRow("in view") << 2 << false;
        QTest::newRow("outside the view") << 5 << true;
    }

    void undoBringsTheAnnotationTabForward()
    {
        QFETCH(int, annotationPage);
        QFETCH(bool, scrolls);
        PdfViewerFixture f;
        const Document::Pointer a = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        const Document::Pointer b = f.addDocument(QStringLiteral("B"), pdfViewerHashB);
        PdfViewer *viewer = f.openAndSelect(a, pdfViewerHashA);
        viewer->pdfWidget()->goToPage(2);
        // The place read is recorded: entering the tab again restores it.
        const DocumentFile::Id id(int(a->id()), pdfViewerHashA);
        // The place is recorded with a delay. Until then findByFileId has no value, and the
        // default state stands in for it so that the comparison can simply be repeated.
        QTRY_COMPARE(
                f.recentlyRead->findByFileId(id).valueOr(PdfViewState()).position().pageNumber(),
                quint16(2));
        const Annotation::Pointer stored
                = viewer->createHighlight(pdfViewerRegion(annotationPage, 600));
        // The middle of the highlighted box: 72 + 120 / 2 = 132 across and 600 - 14 / 2 = 593 up.
        const PdfPoint centre(quint16(annotationPage), QPointF(132, 593));
        QCOMPARE(pdfViewerShows(viewer, centre), !scrolls);
        QScrollBar *scrollBar = viewer->pdfWidget()->verticalScrollBar();
        const int before = scrollBar->value();
        // Puts another document in front, so undo has to select the first tab again before the
        // annotation can be seen.
        f.openAndSelect(b, pdfViewerHashB);
        QCOMPARE(f.tabBar->currentIndex(), f.tabOf(b, pdfViewerHashB));

        f.undoStack.undo();
        QCOMPARE(f.tabBar->currentIndex(), f.tabOf(a, pdfViewerHashA));
        QVERIFY(stored->isUnlinked());
        QVERIFY(pdfViewerShows(viewer, centre));
        // Page 5 lies below page 2, so the scroll value must have grown. If the highlight was in
        // view already, undo must leave the reader's place alone, give or take a pixel of
        // rounding.
        if (scrolls)
            QVERIFY(scrollBar->value() > before);
        else
            QVERIFY(qAbs(scrollBar->value() - before) <= 1);
    }

    void undoReopensAClosedTabFirst()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        const Annotation::Pointer stored = viewer->createHighlight(pdfViewerRegion(3));
        // The viewer pointer must not be used after this line, as its tab is closed.
        f.controller->closeViewerTab(f.tabOf(document, pdfViewerHashA));
        QCOMPARE(f.controller->pdfTabCount(), 0);

        // The command asks for the file to be opened, and the fixture answers by adding a tab
        // without selecting it. That the tab is current afterwards is therefore the command's
        // doing.
        f.undoStack.undo();
        QCOMPARE(f.openRequests, 1);
        const int reopened = f.tabOf(document, pdfViewerHashA);
        QVERIFY(reopened > 0);
        QCOMPARE(f.tabBar->currentIndex(), reopened);
        QVERIFY(stored->isUnlinked());
        QVERIFY(f.service()->annotationsForFile(pdfViewerHashA).isEmpty());
        // The command did its work this time, so it stays on the stack and can be redone.
        QCOMPARE(f.undoStack.count(), 1);
    }

    void commandThatCannotActIsDropped_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::addColumn<bool>("storeClosed");
        QTest::newRow("add, file gone") << "add" << false;
        QTest::newRow("remove, file gone") << "remove" << false;
        QTest::newRow("add, store gone") << "add" << true;
        QTest::newRow("remove, store gone") << "remove" << true;
    }

    // The command can neither show nor store its annotation: undoing it
    // changes nothing and leaves no entry that would undo or redo nothing.
    void commandThatCannotActIsDropped()
    {
        QFETCH(QString, edit);
        QFETCH(bool, storeClosed);
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        const Annotation::Pointer stored = viewer->createHighlight(pdfViewerRegion(1));
        if (edit == QLatin1String("remove"))
            viewer->removeAnnotation(stored);
        const int before = f.undoStack.count();
        f.controller->closeAllViewerTabs();
        // With the PDF gone, the fixture counts the request to open it but adds no tab, so the
        // command finds no viewer to work with.
        QFile::remove(f.paths.value(pdfViewerHashA));
        if (storeClosed)
            f.library.close();
        // Taken before undo, so the check at the end does not depend on what undo might do to the
        // annotation.
        const QString uuidsBefore = edit == QLatin1String("add") ? stored->uuid() : QString();

        f.undoStack.undo();
        // One entry disappears altogether instead of moving to the redo side: the add row goes
        // from 1 entry to 0, the remove row from 2 to 1.
        QCOMPARE(f.undoStack.count(), before - 1);
        QCOMPARE(f.undoStack.index(), before - 1);
        QVERIFY(!f.undoStack.canRedo());
        // With the store closed the command gives up before it even asks for the file.
        QCOMPARE(f.openRequests, storeClosed ? 0 : 1);
        if (storeClosed)
            return;
        // Undoing the add must have left the very same annotation in the store, and undoing the
        // remove must not have brought one back.
        if (edit == QLatin1String("add"))
            QCOMPARE(f.service()->fetch(uuidsBefore), stored);
        else
            QVERIFY(f.service()->annotationsForFile(pdfViewerHashA).isEmpty());
    }

    void deletedDocumentTakesNoAnnotations()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        viewer->createHighlight(pdfViewerRegion(2));
        f.library->removeDocument(document);
        // The tab outlives its document: the viewer drops its reference and stops offering
        // annotations, and the stored highlights go along with the document.
        QVERIFY(!viewer->document());
        QVERIFY(!viewer->canAnnotateDocument());
        QCOMPARE(f.rows("FileHighlights"), 0);

        const Annotation::Pointer highlight = viewer->createHighlight(pdfViewerRegion(1));
        // The caller still gets an annotation with the region it asked for, but it is in neither
        // the service nor the table, and no command was pushed for it. The single entry on the
        // stack is the highlight made before the removal.
        QVERIFY(highlight);
        QCOMPARE(highlight->region(), pdfViewerRegion(1));
        QVERIFY(!f.service()->fetch(highlight->uuid()));
        QVERIFY(f.service()->annotationsForFile(pdfViewerHashA).isEmpty());
        QCOMPARE(f.undoStack.count(), 1);
        QCOMPARE(f.undoStack.index(), 1);
        QCOMPARE(f.rows("FileHighlights"), 0);
        // The page stays readable.
        viewer->pdfWidget()->goToPage(3);
        QCOMPARE(viewer->pdfWidget()->pageNumber(), 3);
    }

    void leavingAnUnreadFileWritesNothingAndScrollingRecords()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        f.openAndSelect(document, pdfViewerHashA);
        // The document was shown but never scrolled. Leaving it must not create a position, or
        // merely opening a file would count as reading it.
        f.controller->selectLibraryTab();
        QCOMPARE(f.rows("LastReadStates"), 0);
        const DocumentFile::Id id(int(document->id()), pdfViewerHashA);
        QVERIFY(!f.recentlyRead->findByFileId(id));

        f.controller->selectViewerTab(document, pdfViewerHashA);
        PdfViewer *viewer = f.controller->currentViewerTab();
        viewer->pdfWidget()->goToPage(3);
        // Scrolling is recorded later from the event loop, so this polls, first for any record and
        // then for the right page.
        QTRY_VERIFY(f.recentlyRead->findByFileId(id).hasValue());
        QTRY_COMPARE(f.recentlyRead->findByFileId(id).value().position().pageNumber(), quint16(3));
        QCOMPARE(f.rows("LastReadStates"), 1);
        // Reads the stored row through the mapper, so the place is known to have reached the table
        // and not just the service.
        QCOMPARE(f.viewStates->fetch(id).value().position().pageNumber(), quint16(3));
    }

    void leavingWritesOnlyAMovedPlace()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        const DocumentFile::Id id(int(document->id()), pdfViewerHashA);
        viewer->pdfWidget()->goToPage(2);
        QTRY_COMPARE(
                f.recentlyRead->findByFileId(id).valueOr(PdfViewState()).position().pageNumber(),
                quint16(2));
        QSignalSpy recorded(f.recentlyRead.data(), &RecentlyReadService::updated);
        const QDateTime recordedAt = f.viewStates->fetch(id).value().timestamp();
        // Lets the clock move on, so a row written again without need would carry a different
        // timestamp.
        QTest::qWait(20);

        // Nothing moved since the place was recorded: the row stays as it is.
        f.controller->selectLibraryTab();
        QCOMPARE(recorded.count(), 0);
        QCOMPARE(f.viewStates->fetch(id).value().timestamp(), recordedAt);

        // Moved, and left before the view reported it.
        f.controller->selectViewerTab(document, pdfViewerHashA);
        viewer->pdfWidget()->goToPage(4);
        // Paints at once without running the event loop. The view knows its new place, but the
        // delayed report has not gone out, so leaving the tab has to record page 4 itself.
        viewer->pdfWidget()->viewport()->repaint();
        f.controller->selectLibraryTab();
        // One update for the place that moved, and none for the earlier leave or for coming back
        // to the tab.
        QCOMPARE(recorded.count(), 1);
        QCOMPARE(f.recentlyRead->findByFileId(id).value().position().pageNumber(), quint16(4));
        QCOMPARE(f.viewStates->fetch(id).value().position().pageNumber(), quint16(4));
    }

    void firstRestoreFitsTheWidth()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        // A place on page 3 at zoom 2. Zoom and position are told apart below: the first restore
        // takes over the position but not the zoom.
        PdfViewState stored(QPointF(50, 400), 3, PdfViewState::CustomZoom, 2.0f, 0);
        stored.setFileId(DocumentFile::Id(int(document->id()), pdfViewerHashA));
        stored.setTimestamp(QDateTime::currentDateTimeUtc());
        f.recentlyRead->record(stored);

        // Opened without selecting, so that the first selection, which restores the state, happens
        // after the widget is at hand.
        PdfViewer *viewer = f.open(document, pdfViewerHashA);
        PdfWidget *widget = viewer->pdfWidget();
        f.controller->selectViewerTab(document, pdfViewerHashA);
        QCOMPARE(widget->zoomMode(), PdfViewState::FitWidth);
        // The window is 500 wide and the page 612 points, so fitting the width gives a zoom below
        // 1, far from the stored 2.
        QVERIFY(widget->zoom() < 1.5);
        QCOMPARE(widget->horizontalScrollBar()->value(), 0);
        // A forced repaint brings the view up to date, so the position can be read without waiting
        // for events.
        widget->viewport()->repaint();
        QCOMPARE(widget->viewState().position().pageNumber(), quint16(3));
        QVERIFY(qAbs(widget->viewState().position().point().y() - 400) < 2);

        // An explicit restore, unlike the first one, also brings back the stored zoom and its
        // mode.
        viewer->restoreViewState();
        QCOMPARE(widget->zoomMode(), PdfViewState::CustomZoom);
        QCOMPARE(widget->zoom(), 2.0);
        widget->viewport()->repaint();
        QCOMPARE(widget->viewState().position().pageNumber(), quint16(3));
    }

    void markingAsReadReachesTheStore()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        QVERIFY(!document->fieldValue<bool>(DocumentEnums::ReadField));

        emit viewer->pdfWidget()->markDocumentAsRead();
        QVERIFY(document->fieldValue<bool>(DocumentEnums::ReadField));
        // The uuid is copied because the document belongs to the store that is about to be closed.
        // The tabs go first, as the viewers point to services of that store.
        const QString uuid = document->fieldValue<QString>(DocumentEnums::UuidField);
        f.controller->closeAllViewerTabs();
        LocalDataStore *reopened = f.library.reopen();
        QVERIFY(reopened->documentFromUuid(uuid)->fieldValue<bool>(DocumentEnums::ReadField));
    }

    void fullScreenKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<int>("requests");
        // The last column is the number of requests to toggle full screen. Escape makes one in
        // full screen and without modifiers; F11 and Ctrl+Return make one in either state, so they
        // lead in as well as out.
        QTest::newRow("Escape in full screen") << int(Qt::Key_Escape) << 0 << true << 1;
        QTest::newRow("Escape in a window") << int(Qt::Key_Escape) << 0 << false << 0;
        QTest::newRow("Ctrl+Escape in full screen")
                << int(Qt::Key_Escape) << int(Qt::ControlModifier) << true << 0;
        for (bool full : {true, false}) {
            const char *where = full ? "in full screen" : "in a window";
            QTest::addRow("F11 %s", where) << int(Qt::Key_F11) << 0 << full << 1;
            // Ctrl+F belongs to the window's Find.
            QTest::addRow("Ctrl+F %s", where)
                    << int(Qt::Key_F) << int(Qt::ControlModifier) << full << 0;
            QTest::addRow("Ctrl+Return %s", where)
                    << int(Qt::Key_Return) << int(Qt::ControlModifier) << full << 1;
        }
        QTest::newRow("F without Ctrl") << int(Qt::Key_F) << 0 << true << 0;
    }

    void fullScreenKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, fullScreen);
        QFETCH(int, requests);
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        if (fullScreen)
            f.window.showFullScreen();
        PdfViewerFixture::settle();
        QCOMPARE(f.window.isFullScreen(), fullScreen);
        QWidget *widget = viewer->pdfWidget();
        // Behind the tab's filter: sees what the tab lets through.
        PdfViewerKeySpy spy;
        // Qt calls the filter installed last first. Taking the viewer's filter off and putting it
        // back after the spy's makes the viewer decide before the spy sees anything.
        widget->removeEventFilter(viewer);
        widget->installEventFilter(&spy);
        widget->installEventFilter(viewer);
        QSignalSpy toggled(viewer, &PdfViewer::toggleFullScreenRequested);

        QTest::keyClick(widget, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(toggled.count(), requests);
        // The key passes on in every row, even where it asked for a toggle. The one key is counted
        // rather than the whole list because keyClick also sends a press of Ctrl when that
        // modifier is set.
        QCOMPARE(spy.keys.count(key), 1);
    }

    // A full-screen viewer stays open through window deactivation and close
    // requests that reach its widget.
    void fullScreenKeepsTheWidget_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::newRow("full screen") << true;
        QTest::newRow("window") << false;
    }

    void fullScreenKeepsTheWidget()
    {
        QFETCH(bool, fullScreen);
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        if (fullScreen)
            f.window.showFullScreen();
        PdfViewerFixture::settle();
        QWidget *widget = viewer->pdfWidget();
        PdfViewerKeySpy spy;
        // The same reordering as in fullScreenKeys: an event the viewer holds back never reaches
        // the spy.
        widget->removeEventFilter(viewer);
        widget->installEventFilter(&spy);
        widget->installEventFilter(viewer);

        QCloseEvent close;
        QCoreApplication::sendEvent(widget, &close);
        // A close event starts out accepted. In full screen the viewer has to refuse it as well as
        // stop it, while in a window it goes through untouched.
        QCOMPARE(close.isAccepted(), !fullScreen);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(widget, &deactivate);
        // The two events sent above are either both held back or both seen.
        QCOMPARE(spy.others, fullScreen ? 0 : 2);
    }

    void pageBurstRecordsOnePageEvent()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        // Opening the tab may have recorded events of its own, and only those of the burst are of
        // interest.
        f.events.clear();
        QElapsedTimer burst;
        burst.start();
        for (int i = 0; i < 10; ++i) {
            // Ten changes about 50 ms apart alternate between pages 4 and 5. The last one, i = 9,
            // is odd and ends on page 5.
            viewer->pdfWidget()->goToPage(i % 2 ? 5 : 4);
            QTest::qWait(50);
        }
        // Guards the test itself: on a machine so slow that the burst drags on, an event might
        // rightly be recorded in the middle of it.
        QVERIFY(burst.elapsed() < TestTime::scaled(1500));
        QVERIFY(f.events.eventsOfType(Event::PdfPageChanged).isEmpty());

        QTRY_COMPARE_WITH_TIMEOUT(f.events.eventsOfType(Event::PdfPageChanged).size(), 1, 5000);
        // Waits on after the first event, so that a second one from the same burst would be
        // caught.
        QTest::qWait(2200);
        const QVector<Event> pages = f.events.eventsOfType(Event::PdfPageChanged);
        QCOMPARE(pages.size(), 1);
        QCOMPARE(pages.first().get(Event::Page).toInt(), 5);
        QCOMPARE(pages.first().get(Event::DocumentId).toString(),
                 document->fieldValue<QString>(DocumentEnums::UuidField));
        QCOMPARE(pages.first().get(Event::FileHash).toString(), pdfViewerHashA);
    }

    void closingSoonAfterAPageChangeRecordsNone()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        f.events.clear();
        viewer->pdfWidget()->goToPage(3);
        // Long enough for the page change to be noticed, but too short for its event to be
        // recorded. The longer wait after closing then shows that the pending event went away with
        // the tab.
        QTest::qWait(500);
        f.controller->closeViewerTab(f.tabOf(document, pdfViewerHashA));
        QTest::qWait(2500);
        QVERIFY(f.events.eventsOfType(Event::PdfPageChanged).isEmpty());
    }

    void openEventsNameTheViewer()
    {
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        const DocumentFile file = document->files().first();
        PdfViewerEventUtils::recordOpenPdf(&f.events, document, &file,
                                           DocumentFileFetcher::InternalViewer);
        PdfViewerEventUtils::recordOpenPdf(&f.events, document, &file,
                                           DocumentFileFetcher::ExternalViewer);
        // Without a document there is nothing to name in the event, so this third call records
        // none and the count stays at 2.
        PdfViewerEventUtils::recordOpenPdf(&f.events, Document::Pointer(), &file,
                                           DocumentFileFetcher::ExternalViewer);
        QCOMPARE(f.events.count(), 2);
        const Event internal = f.events.fetchEvent(0);
        const Event external = f.events.fetchEvent(1);
        QCOMPARE(internal.type(), Event::OpenPdfInInternalViewer);
        QCOMPARE(external.type(), Event::OpenFileInExternalViewer);
        // The two kinds of viewer differ in the event's type and in nothing else.
        QCOMPARE(external.attributes(), internal.attributes());
        QCOMPARE(internal.get(Event::DocumentId).toString(),
                 document->fieldValue<QString>(DocumentEnums::UuidField));
        QCOMPARE(internal.get(Event::FileHash).toString(), pdfViewerHashA);
    }

    void tabEventsOfARemovedDocument_data()
    {
        QTest::addColumn<int>("type");
        QTest::newRow("close") << int(Event::ClosePdfInternalViewer);
        QTest::newRow("switch") << int(Event::SwitchToPdfInternalViewer);
        QTest::newRow("full screen in") << int(Event::FullScreenIn);
        QTest::newRow("full screen out") << int(Event::FullScreenOut);
    }

    void tabEventsOfARemovedDocument()
    {
        QFETCH(int, type);
        PdfViewerFixture f;
        const Document::Pointer document = f.addDocument(QStringLiteral("A"), pdfViewerHashA);
        PdfViewer *viewer = f.openAndSelect(document, pdfViewerHashA);
        // Calls the function that belongs to the row's type, with full screen out as the default
        // branch. It returns the event when the call recorded exactly one, and a default event
        // otherwise.
        const auto record = [&] {
            f.events.clear();
            switch (Event::Type(type)) {
            case Event::ClosePdfInternalViewer:
                PdfViewerEventUtils::recordCloseViewEvent(&f.events, viewer);
                break;
            case Event::SwitchToPdfInternalViewer:
                PdfViewerEventUtils::recordSwitchViewEvent(&f.events, viewer);
                break;
            case Event::FullScreenIn:
                PdfViewerEventUtils::recordFullScreenIn(&f.events, viewer);
                break;
            default:
                PdfViewerEventUtils::recordFullScreenOut(&f.events, viewer);
                break;
            }
            return f.events.count() == 1 ? f.events.fetchEvent(0) : Event();
        };

        const Event shown = record();
        QCOMPARE(int(shown.type()), type);
        QCOMPARE(shown.get(Event::DocumentId).toString(),
                 document->fieldValue<QString>(DocumentEnums::UuidField));
        QCOMPARE(shown.get(Event::FileHash).toString(), pdfViewerHashA);

        // The viewer and its tab remain, but the viewer no longer has a document. The event must
        // still be recorded with its type, and leave out the document and file instead of naming
        // ones that are gone.
        f.library->removeDocument(document);
        const Event removed = record();
        QCOMPARE(int(removed.type()), type);
        QVERIFY(!removed.has(Event::DocumentId));
        QVERIFY(!removed.has(Event::FileHash));
    }
};

CORVANTA_TEST_CLASS(PdfViewerTest)
#include "tst_PdfViewer.moc"
