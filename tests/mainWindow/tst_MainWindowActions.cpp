/*
 * Checks the main window's commands against a small library, both through the flags of its action
 * state manager and through what a user does: clicking collections and rows, triggering menu
 * entries, pressing keys. Each test fills a library first and opens the window over it afterwards;
 * only the rows of actionStatesFollowTheFlags share one window, which init() and cleanupTestCase()
 * drop. Tests that claim something about stored documents close the window and reopen the library,
 * so that they read what reached the file. Effects that arrive through the event loop are polled
 * with the QTRY macros, while a change of flags made by hand is checked at once.
 */
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "mainWindow/MainWindowFixture.h"

#include "data/CatalogSearchGroup.h"
#include "data/Folder.h"
#include "pdfViewer/PdfViewer.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/DocumentsTableView.h"
#include "ui/lists/DocumentsView.h"
#include "ui/lists/FiltersView.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/PropertiesContextMapper.h"
#include "ui/chrome/SearchField.h"
#include "ui/chrome/StatusBarController.h"
#include "ui/dialogs/DebugDialog.h"

#include <QLineEdit>
#include <QMenu>
#include <QUndoStack>
#include <QtTest>

#include <memory>

using WindowStates = ActionStateManager::States;
// Lets a view mode be stored in a test data column and fetched with QFETCH, which work through
// QVariant and need the type declared to the meta-type system.
Q_DECLARE_METATYPE(MainWindow::ViewMode)

// A library of three documents in the personal library, an empty folder and
// one document in the trash, shown in a window.
struct MainWindowActionsLibrary
{
    // Only fills the library; a test opens the window itself with show() or open(). That leaves
    // room to change the stored documents first, as the mark command tests do.
    MainWindowActionsLibrary()
    {
        // The documents go straight into the personal group, none into "Empty", so that folder is
        // the collection without documents that groupRegisteredForTwoStatesNeedsBoth() relies on.
        Group *personal = fixture.personal();
        fixture.addFolder(personal, QStringLiteral("Empty"));
        for (const char *title : {"Alpha", "Beta", "Gamma"})
            uuids.append(fixture.addDocument(personal, QLatin1String(title))
                                 ->fieldValue<QString>(DocumentEnums::UuidField));
        // Not added to uuids: "All Documents" shows three rows and uuids holds three entries,
        // while the trash shows this one row. Another document here would change the row counts
        // the tests wait for.
        fixture.addDocument(personal, QStringLiteral("Binned"), true);
    }

    bool clickCollection(const QString &label) { return fixture.clickCollection(label); }

    // This is the older table, found by its object name. In the EntryDocView mode the user sees
    // another widget, so tests that click rows first switch to TableView, and tests about the
    // visible list ask documentsView()->tableView() instead.
    DocumentsTableView *table() { return fixture.find<DocumentsTableView>("documentsTableView"); }

    // Clicks the table's rows, the first plainly and the others with Ctrl.
    void clickRows(int count) { MainWindowFixture::clickRows(table(), count); }

    MainWindowFixture fixture;
    // In the order Alpha, Beta, Gamma. Strings rather than documents, because the checks after
    // reopen() must look each document up again in the new store.
    QStringList uuids;
};

// What the window's commands show and do as the user moves between its
// views: the view modes, the action states, the menus and the mark commands.
class MainWindowActionsTest : public QObject
{
    Q_OBJECT

    static QStringList entries(const QMenu *menu)
    {
        // Names each entry by the first thing that fits: "-" for a separator, then the object
        // name, then a submenu's title, then the action's text. Object names are preferred so that
        // the order of a menu can be checked without depending on its labels.
        QStringList names;
        for (const QAction *action : menu->actions()) {
            if (action->isSeparator())
                names.append(QStringLiteral("-"));
            else if (!action->objectName().isEmpty())
                names.append(action->objectName());
            else
                names.append(action->menu() ? action->menu()->title() : action->text());
        }
        return names;
    }

    // Unlike entries(), this gives the labels, for menus whose wording is part of what is checked.
    // A submenu appears under the text of its action, as "Mark As" does in the document menu.
    static QStringList texts(const QMenu *menu)
    {
        QStringList names;
        for (const QAction *action : menu->actions())
            names.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return names;
    }

    // Exact match on the label, and the first one wins. Returns null when no entry has it; several
    // callers trigger the result directly, so a changed label must be changed in them as well.
    static QAction *byText(const QMenu *menu, const QString &text)
    {
        for (QAction *action : menu->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }

    // Counts how many of the four mode flags are set. The modes exclude one another, so 1 is the
    // only good answer: a flag left over from the previous mode gives 2, and a mode that set none
    // gives 0.
    static int modeFlagCount(MainWindow *window)
    {
        int count = 0;
        for (ActionStateManager::State flag :
             {ActionStateManager::LibraryView, ActionStateManager::PdfViewerView,
              ActionStateManager::TrashView, ActionStateManager::WebContentView})
            count += window->actionStateManager().stateEnabled(flag);
        return count;
    }

    // The window the rows of actionStatesFollowTheFlags share, and the
    // state it opened in.
    std::unique_ptr<MainWindowActionsLibrary> m_flagsLibrary;
    // Has a meaning only while m_flagsLibrary is set, since both are filled together by the first
    // row that runs.
    WindowStates m_flagsOpenedIn;

private slots:
    // The shared window goes before any other test builds one of its own.
    void init()
    {
        // Qt Test calls init() before each data row too, hence the check by name: without it every
        // row of the flags test would lose the shared window and build a new one. For other tests
        // the reset does nothing once the pointer is empty.
        if (QLatin1String(QTest::currentTestFunction()) != "actionStatesFollowTheFlags")
            m_flagsLibrary.reset();
    }
    // Needed when the flags test is the last one to run, for instance when it is chosen alone on
    // the command line; no later init() would then drop the window.
    void cleanupTestCase() { m_flagsLibrary.reset(); }

    void viewModeSetsOneFlagAndTheMergePermission_data()
    {
        // The flag travels as an int and is cast back to ActionStateManager::State in the test, so
        // only the view mode needs a meta-type of its own.
        QTest::addColumn<MainWindow::ViewMode>("mode");
        QTest::addColumn<int>("flag");
        QTest::addColumn<bool>("allowMerge");
        QTest::newRow("library") << MainWindow::LibraryMode << int(ActionStateManager::LibraryView)
                                 << true;
        QTest::newRow("viewer") << MainWindow::PdfViewerMode
                                << int(ActionStateManager::PdfViewerView) << true;
        // Merging in the details pane is allowed in the library and the viewer and refused in the
        // trash and on a web page.
        QTest::newRow("trash") << MainWindow::TrashMode << int(ActionStateManager::TrashView)
                               << false;
        QTest::newRow("web page") << MainWindow::WebPageMode
                                  << int(ActionStateManager::WebContentView) << false;
    }

    void viewModeSetsOneFlagAndTheMergePermission()
    {
        QFETCH(MainWindow::ViewMode, mode);
        QFETCH(int, flag);
        QFETCH(bool, allowMerge);
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);

        // From each other mode, so that the old flag must go.
        for (MainWindow::ViewMode before : {MainWindow::LibraryMode, MainWindow::TrashMode,
                                            MainWindow::WebPageMode, MainWindow::PdfViewerMode}) {
            // One of the four passes starts from the mode under test itself. For the "trash" row
            // the changes are library to trash, trash to trash, web page to trash and viewer to
            // trash, so the repeated call must also leave exactly one flag set.
            window->setViewMode(before);
            window->setViewMode(mode);
            QCOMPARE(window->viewMode(), mode);
            QCOMPARE(modeFlagCount(window), 1);
            // The count alone would accept the wrong flag, so the expected one is checked by
            // itself.
            QVERIFY(window->actionStateManager().stateEnabled(ActionStateManager::State(flag)));
            QCOMPARE(window->findChild<DetailsNotesPane *>()->allowMerge(), allowMerge);
        }
    }

    void viewerModeAgainUpdatesLiteratureSearchButNotTheModeFlags()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        auto *tabs = window->findChild<MainWindowTabViewController *>();
        QVERIFY(tabs);

        // Belongs to no library. The document gets this group through addDocuments(), and the
        // comparison below makes sure of it, because the CatalogSearchSelected flag expected later
        // depends on the group of the viewer's document.
        CatalogSearchGroup catalog(QStringLiteral("Search"), QString(), nullptr);
        Document::Pointer found = Document::create();
        catalog.addDocuments({found});
        QCOMPARE(found->group(), static_cast<Group *>(&catalog));
        // The path names no file: the test needs the viewer for the document it holds, not for
        // pages. The undo stack is a child of the window and goes with it.
        auto *viewer = new PdfViewer(found, window->propertiesContextMapper()->undoContext(),
                                     new QUndoStack(window), QString(40, QLatin1Char('1')),
                                     QStringLiteral("/nonexistent/found.pdf"), nullptr, nullptr,
                                     {});
        // The tab has to be current before the mode is set, since the flag for the literature
        // search is worked out from the document in the current viewer.
        tabs->selectTab(tabs->addViewerTab(QStringLiteral("Found"), viewer));
        QCOMPARE(tabs->currentViewerTab(), viewer);

        ActionStateManager &states = window->actionStateManager();
        window->setViewMode(MainWindow::PdfViewerMode);
        QVERIFY(states.stateEnabled(ActionStateManager::CatalogSearchSelected));
        QVERIFY(states.stateEnabled(ActionStateManager::PdfViewerView));

        // Taken away behind the window's back: a second call in the same mode
        // does not set the mode flags again, yet reads the document again.
        states.setStateEnabled(ActionStateManager::CatalogSearchSelected
                                       | ActionStateManager::PdfViewerView,
                               false);
        window->setViewMode(MainWindow::PdfViewerMode);
        QVERIFY(states.stateEnabled(ActionStateManager::CatalogSearchSelected));
        // The mode flag staying off is what proves that the second call took the short way.
        // Whoever clears a mode flag by hand cannot get it back by setting the same mode again;
        // another mode has to come in between.
        QVERIFY(!states.stateEnabled(ActionStateManager::PdfViewerView));
    }

    // The focus goes to the document list the user sees: the entry table in
    // its own view mode, the old table in the others.
    void libraryModeAgainMovesTheFocusToTheTable_data()
    {
        QTest::addColumn<int>("listMode");
        QTest::newRow("entry table") << int(DocumentsView::EntryDocView);
        QTest::newRow("citations table") << int(DocumentsView::CitationsView);
    }

    void libraryModeAgainMovesTheFocusToTheTable()
    {
        QFETCH(int, listMode);
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        // QApplication::focusWidget() returns null while no window of the program is active, so
        // without this wait the focus checks below could not succeed.
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        window->documentsView()->setViewMode(DocumentsView::ViewMode(listMode));
        QWidget *list = window->documentsView()->tableView();
        QTRY_VERIFY(list->isVisible());
        // Confirms that the row really tests the widget it names. For "entry table" both sides are
        // false, as the list is not the old table; for "citations table" both are true.
        QCOMPARE(list == library.table(), listMode != DocumentsView::EntryDocView);
        auto *folders = library.fixture.find<FiltersView>("foldersView");

        window->setViewMode(MainWindow::LibraryMode);
        QTRY_COMPARE(QApplication::focusWidget(), list);
        // Takes the focus away from the list, and the next line waits until it has gone. Otherwise
        // the last check would hold even if the repeated call did nothing.
        folders->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(folders));
        window->setViewMode(MainWindow::LibraryMode);
        QTRY_COMPARE(QApplication::focusWidget(), list);
    }

    // State flags in, visible and enabled actions out, over the window's groups.
    void actionStatesFollowTheFlags_data()
    {
        using S = ActionStateManager;
        // The columns must stay in the order in which the row helper below streams its values:
        // states, action, visible, enabled.
        QTest::addColumn<int>("states");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("enabled");
        const int writable = S::WritableGroupSelected;
        // The ordinary case of a library view over a group that can be changed. Rows about
        // read-only groups name S::LibraryView without the writable flag instead of using this
        // constant.
        const int library = S::LibraryView | writable;
        auto row = [](const char *name, int states, const char *action, bool visible,
                      bool enabled) {
            QTest::newRow(name) << states << QString::fromLatin1(action) << visible << enabled;
        };
        // Rows with the same leading number belong to one rule and mostly differ in a flag or two,
        // so that a failing row points at the flag that matters.
        row("1 viewer: close tab shown", S::PdfViewerView, "actionCloseViewerTab", true, true);
        row("1 library: close tab hidden", library, "actionCloseViewerTab", false, false);
        row("1 library: print hidden", library, "actionViewerPrint", false, false);
        row("2 library, no selection", library, "removeDocumentAction", true, false);
        // Removing needs both the selection and DocumentsRemovable. The row before has neither
        // flag and the row after only the selection; in both the command stays visible but
        // disabled.
        row("2 library, selection", library | S::DocumentsSelected | S::DocumentsRemovable,
            "removeDocumentAction", true, true);
        row("2 library, selection not removable", library | S::DocumentsSelected,
            "removeDocumentAction", true, false);
        row("2 web page", S::WebContentView | writable | S::DocumentsSelected,
            "removeDocumentAction", true, false);
        // Hidden rather than disabled, because the trash has its own command,
        // removeDocumentActionTrashContext, covered by a row of rule 9.
        row("2 trash", S::TrashView | writable, "removeDocumentAction", false, false);
        row("3 web page: new folder", S::WebContentView, "newFolderAction", true, true);
        row("3 viewer: new folder hidden", S::PdfViewerView, "newFolderAction", false, false);
        row("4 export without selection", library, "actionExport", true, false);
        row("4 export with selection", library | S::DocumentsSelected, "actionExport", true, true);
        row("6 merge of one", library | S::DocumentsSelected, "actionManualMerge", true, false);
        row("6 merge of several", library | S::DocumentsSelected | S::MultipleDocumentsSelected,
            "actionManualMerge", true, true);
        // Among duplicates one selected document is enough: DeduplicationShown enables the merge
        // without MultipleDocumentsSelected, which the ordinary library view requires.
        row("6 merge among duplicates",
            library | S::DocumentsSelected | S::DeduplicationShown, "actionManualMerge", true,
            true);
        row("7 rename fixed collection", library, "renameFolderAction", true, false);
        row("7 rename renamable", library | S::CollectionRenamable, "renameFolderAction", true,
            true);
        row("8 trash: empty trash", S::TrashView, "emptyTrashAction", true, true);
        row("8 library: empty trash hidden", library, "emptyTrashAction", false, false);
        // Two actions empty the trash, emptyTrashAction and actionEmptyTrash, and both have to be
        // hidden outside it.
        row("8 library: menu's empty trash hidden", library, "actionEmptyTrash", false, false);
        row("9 trash, no selection", S::TrashView, "restoreDocumentAction", true, false);
        row("9 trash, selection", S::TrashView | S::DocumentsSelected, "restoreDocumentAction",
            true, true);
        row("9 trash delete, selection", S::TrashView | S::DocumentsSelected,
            "removeDocumentActionTrashContext", true, true);
        row("10 trash: import hidden", S::TrashView | writable, "actionImportFile", false, false);
        row("10 viewer: import shown", S::PdfViewerView | writable, "actionImportFile", true,
            true);
        row("11 folder removal refused", library | S::DocumentsSelected,
            "removeFromFolderAction", true, false);
        row("11 folder removal allowed",
            library | S::DocumentsSelected | S::DocumentsRemovable | S::RemoveFromFolderAllowed, "removeFromFolderAction",
            true, true);
        row("12 read-only group", S::LibraryView, "actionImportFile", true, false);
        row("12 read-only group: details lookup", S::LibraryView, "lookupMetadataAction", true,
            false);
        row("13 empty collection", library, "recommendAction", true, false);
        row("13 collection with documents", library | S::CollectionNotEmpty, "recommendAction",
            true, true);
        // The view outranks the content: even with CollectionNotEmpty set, the command is hidden
        // in the trash.
        row("13 trash", S::TrashView | S::CollectionNotEmpty, "recommendAction", false, false);
        row("14 duplicates: add files", library | S::DeduplicationShown, "addFilesAction", true,
            false);
        row("14 no duplicates: add files", library, "addFilesAction", true, true);
        // On a web page the command is shown but disabled although the collection and group flags
        // are right. In rule 18 a missing writable flag hides it altogether, so the two refusals
        // look different to the user.
        row("15 web page: deduplication",
            S::WebContentView | S::LibraryCollectionSelected | writable, "actionDeduplication",
            true, false);
        row("16 no citation waiting", library, "sendCitationAction", false, false);
        row("16 citation waiting", library | S::PluginActionsVisible, "cancelCitationAction", true,
            true);
        // The group is writable here, and yet CatalogSearchSelected alone turns the lookup off;
        // the next row is the same without that flag.
        row("17 literature search", library | S::CatalogSearchSelected, "lookupMetadataAction",
            true, false);
        row("17 library", library, "lookupMetadataAction", true, true);
        row("18 read-only collection", S::LibraryView | S::LibraryCollectionSelected,
            "actionDeduplication", false, false);
        row("18 writable collection", library | S::LibraryCollectionSelected,
            "actionDeduplication", true, true);
    }

    void actionStatesFollowTheFlags()
    {
        QFETCH(int, states);
        QFETCH(QString, action);
        QFETCH(bool, visible);
        QFETCH(bool, enabled);
        // One window serves every row: each starts from the state the window
        // opened in, as a window of its own would, and sets the row's flags.
        if (!m_flagsLibrary) {
            // Runs for the first row only. The opening state has to be read here, before any row
            // has set flags, or later rows would start from the flags of an earlier one.
            m_flagsLibrary = std::make_unique<MainWindowActionsLibrary>();
            m_flagsOpenedIn = m_flagsLibrary->fixture.open()->actionStateManager().currentState();
        }
        MainWindow *window = m_flagsLibrary->fixture.window.data();
        QVERIFY(window);
        window->actionStateManager().setCurrentState(m_flagsOpenedIn);

        // The row gives the whole set of flags, not an addition to the opening state, so flags the
        // row does not name are off.
        window->actionStateManager().setCurrentState(WindowStates(states));
        QAction *found = window->windowAction(action);
        // A name the window does not know gives null; the message then shows which action was
        // asked for instead of failing in the next line.
        QVERIFY2(found, qPrintable(action));
        QCOMPARE(found->isVisible(), visible);
        // No row expects a hidden action to be enabled, since a hidden command must not be
        // reachable through its shortcut either.
        QCOMPARE(found->isEnabled(), enabled);
    }

    void tableViewStaysHiddenWithoutItsSwitch()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        QAction *table = library.fixture.find<QAction>("actionViewAsTable");
        QVERIFY(!table->isVisible());
        // A mode other than the table, so that an unwanted switch by the hidden action would show
        // in the comparison below.
        window->documentsView()->setViewMode(DocumentsView::CitationsView);
        table->trigger();
        // A switch comes through the event loop, so a check right after trigger() would pass even
        // with one on its way. The short wait gives it time to arrive.
        QTest::qWait(20);
        QCOMPARE(window->documentsView()->viewMode(), DocumentsView::CitationsView);

        // The other choices do switch, after the queued hand-over.
        library.fixture.find<QAction>("actionViewAsEntries")->trigger();
        QTRY_COMPARE(window->documentsView()->viewMode(), DocumentsView::EntryDocView);
    }

    void trashCommandsWaitForASelectedRow()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QVERIFY(library.clickCollection(QStringLiteral("Trash")));
        window->setViewMode(MainWindow::TrashMode);
        // The single row is "Binned". Waiting for it makes sure that the trash's list is loaded
        // before the commands are read.
        QTRY_COMPARE(library.table()->model()->rowCount(), 1);

        const QMenu *file = library.fixture.find<QMenu>("menuFile");
        QAction *restore = byText(file, QStringLiteral("Restore Documents"));
        QAction *empty = window->windowAction(QStringLiteral("emptyTrashAction"));
        QVERIFY(restore);
        QVERIFY(empty->isVisible());
        QVERIFY(restore->isVisible());
        QVERIFY(!restore->isEnabled());
        // The same object name can belong to separate actions in several menus, so a search by
        // name in the whole window could return another menu's copy. Going through the File menu's
        // own actions gives the right one.
        QAction *eraseInFile = nullptr;
        for (QAction *action : file->actions())
            if (action->objectName() == QLatin1String("removeDocumentActionTrashContext"))
                eraseInFile = action;
        QVERIFY(eraseInFile);
        QVERIFY(eraseInFile->isVisible());
        QVERIFY(!eraseInFile->isEnabled());

        library.clickRows(1);
        // Only the first command needs the polling: the click's selection sets the flag, and both
        // actions follow that same change.
        QTRY_VERIFY(restore->isEnabled());
        QVERIFY(eraseInFile->isEnabled());
    }

    void duplicatesViewEnablesMergeOfOneAndBlocksAdding()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        window->setViewMode(MainWindow::LibraryMode);
        QTRY_COMPARE(library.table()->model()->rowCount(), 3);
        ActionStateManager &states = window->actionStateManager();
        // Set by hand so that the group cannot be what blocks adding files: without this flag the
        // import commands are disabled anyway, as in the read-only rows of the flags test.
        states.setStateEnabled(ActionStateManager::WritableGroupSelected, true);

        library.clickRows(1);
        QAction *merge = library.fixture.find<QAction>("actionManualMerge");
        QAction *addFiles = window->windowAction(QStringLiteral("addFilesAction"));
        // The merge command is disabled without a selection too. Waiting for the flag makes sure
        // that the next check sees it refused because one document is too few.
        QTRY_VERIFY(states.stateEnabled(ActionStateManager::DocumentsSelected));
        QVERIFY(!merge->isEnabled());
        QVERIFY(addFiles->isEnabled());
        QVERIFY(library.fixture.find<QAction>("actionImportFile")->isEnabled());

        // As the duplicates presenter announces its view.
        states.setStateEnabled(ActionStateManager::DeduplicationShown, true);
        // No polling here, as setStateEnabled() applies the flags to the actions before it
        // returns. The same single row that was too few a moment ago can now be merged.
        QVERIFY(merge->isEnabled());
        QVERIFY(!addFiles->isEnabled());
        QVERIFY(!library.fixture.find<QAction>("actionImportFile")->isEnabled());
        QVERIFY(!window->windowAction(QStringLiteral("newDocumentAction"))->isEnabled());
    }

    void withoutCollectionNothingIsRemoved()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        window->setViewMode(MainWindow::LibraryMode);
        QTRY_COMPARE(library.table()->model()->rowCount(), 3);
        window->actionStateManager().setStateEnabled(ActionStateManager::WritableGroupSelected,
                                                     true);
        library.clickRows(2);
        // Shows that removal was possible with these two rows, so that the refusal below can only
        // come from the missing collection.
        QTRY_VERIFY(window->windowAction(QStringLiteral("removeDocumentAction"))->isEnabled());

        // The collection's selection goes; the rows stay selected.
        library.fixture.find<FiltersView>("foldersView")->selectionModel()->clear();
        // Makes the window work out its flags again now that no collection is selected; the
        // commands are read only after that.
        window->updateActionStates();
        QVERIFY(!window->windowAction(QStringLiteral("removeDocumentAction"))->isEnabled());
        QVERIFY(!window->windowAction(QStringLiteral("removeFromFolderAction"))->isEnabled());
        // Created after the clicks and the cleared selection, so that it counts nothing but what
        // the Delete key causes.
        QSignalSpy deletes(window->documentsView(), &DocumentsView::deleteKeyPressed);
        library.table()->setFocus();
        QTest::keyClick(library.table(), Qt::Key_Delete);
        // An absence cannot be polled for; the wait lets a late signal arrive before the count is
        // taken.
        QTest::qWait(50);
        QCOMPARE(deletes.count(), 0);

        // The window must be closed before the library is reopened. The documents are then read
        // from the file, and a removal that the window had made but not shown would be found.
        library.fixture.close();
        LocalDataStore *store = library.fixture.library.reopen();
        for (const QString &uuid : qAsConst(library.uuids)) {
            Document::Pointer document = store->documentFromUuid(uuid);
            QVERIFY(document);
            QVERIFY(!document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        }
    }

    void groupRegisteredForTwoStatesNeedsBoth()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        QAction probe(QStringLiteral("probe"), nullptr);
        // The two flags are joined in one mask, and the group is enabled only while both are set;
        // either flag alone must leave the probe disabled.
        window->addActionGroupEnable({&probe}, ActionStateManager::LibraryView
                                                       | ActionStateManager::CollectionNotEmpty);

        // A group takes effect at the next change of the flags; the first
        // show has already put the window in the library mode.
        window->setViewMode(MainWindow::TrashMode);
        // A new QAction is enabled by default, so finding it disabled also shows that the window
        // has taken up the group.
        QVERIFY(!probe.isEnabled());
        window->setViewMode(MainWindow::LibraryMode);
        QVERIFY(library.clickCollection(QStringLiteral("Empty")));
        // Brings CollectionNotEmpty up to date with the collection just clicked. In "Empty" only
        // LibraryView is set, one of the two flags, so the probe stays disabled.
        window->updateViewStatus();
        QVERIFY(!probe.isEnabled());
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        // The comma expression updates the status again at each attempt, because the documents of
        // the clicked collection may come in later. The extra parentheses keep the macro from
        // reading the comma as a separator between its arguments.
        QTRY_VERIFY((window->updateViewStatus(), probe.isEnabled()));
        // The collection stays the same from here on, so these last steps change the mode flag
        // alone: off in the trash, on again in the library.
        window->setViewMode(MainWindow::TrashMode);
        QVERIFY(!probe.isEnabled());
        window->setViewMode(MainWindow::LibraryMode);
        QVERIFY(probe.isEnabled());
    }

    void statusBarControllerIsMadeOnce()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.open();
        // Compared with the count before, so the test does not depend on whether the window opens
        // with such a controller. Two calls must add one; a controller made at each call would
        // give before + 2.
        const int before = window->findChildren<StatusBarController *>().size();
        window->addStatusBarButtonsQuickshareSwitch();
        window->addStatusBarButtonsQuickshareSwitch();
        QCOMPARE(window->findChildren<StatusBarController *>().size(), before + 1);
    }

    void fileAndEditMenusInOrder()
    {
        MainWindowActionsLibrary library;
        library.fixture.open();
        const QStringList file = entries(library.fixture.find<QMenu>("menuFile"));
        const QStringList expected {
                "actionImportFile", "actionImportFolder", "actionWatchFolder", "actionManualEntry",
                "actionEmptyTrash", "-", "actionImportMenu", "actionExport", "actionManualMerge",
                "-", "actionCloseViewerTab", "actionExportWithAnnotations", "actionViewerPrint",
                "-", "removeDocumentAction", "removeDocumentActionTrashContext",
                "restoreDocumentAction", "removeFromFolderAction", "renameDocumentAction",
                "synchronizeAction", "-", "actionSignOut", "actionQuit"};
        QCOMPARE(file, expected);
        // Joined with "|", two separators in a row would read "-|-", which the user would see as a
        // doubled line in the menu.
        QVERIFY(!file.join('|').contains("-|-"));

        // Of these eight entries the first two, Undo and Redo, are left out of the comparison and
        // checked further down by shortcut and by a word of their label, so six remain.
        const QStringList edit = entries(library.fixture.find<QMenu>("menuEdit")).mid(0, 8);
        QCOMPARE(edit.mid(2),
                 (QStringList {"-", "findAction", "findNextAction", "findPreviousAction", "-",
                               "actionCut"}));
        const QList<QAction *> editActions = library.fixture.find<QMenu>("menuEdit")->actions();
        // The standard keys resolve to the platform's own shortcuts, so the expectation holds on
        // each system.
        QCOMPARE(editActions[0]->shortcut(), QKeySequence(QKeySequence::Undo));
        QCOMPARE(editActions[1]->shortcut(), QKeySequence(QKeySequence::Redo));
        QVERIFY(editActions[0]->text().contains("Undo", Qt::CaseInsensitive));
        QVERIFY(editActions[1]->text().contains("Redo", Qt::CaseInsensitive));
        const QStringList tail = entries(library.fixture.find<QMenu>("menuEdit")).mid(8);
        // Entries between Cut and Select All are not checked. Should selectAllAction be missing,
        // indexOf() gives -1 and the comparison fails, since the expected list begins with that
        // name.
        QCOMPARE(tail.mid(tail.indexOf("selectAllAction")),
                 (QStringList {"selectAllAction", "-", "newFolderAction",
                               "newGroupAction", "renameFolderAction", "RemoveCollectionAction"}));
    }

    void searchFieldMenuInsertsThePrefix()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        QMenu *menu = window->searchFieldMenu();
        QVERIFY(menu);
        QCOMPARE(texts(menu),
                 (QStringList {"Authors", "Titles", "Publication Names", "Year", "Notes"}));
        auto *field = window->findChild<SearchField *>();
        QVERIFY(field);
        // The field must show this very menu object, not one with equal entries; otherwise
        // triggering an entry below would say nothing about what the user clicks.
        QCOMPARE(field->dropDownMenu(), menu);

        // The label is plural but the inserted prefix is "Title:". The check uses contains(), so
        // other text in the field does no harm.
        byText(menu, QStringLiteral("Titles"))->trigger();
        QVERIFY2(field->text().contains(QStringLiteral("Title:")), qPrintable(field->text()));
    }

    void contextMenusInOrder()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.open();
        const QStringList duplicates = texts(window->duplicatesContextMenu());
        // Only the head of the menu is fixed here; entries after the first separator may change
        // freely.
        QCOMPARE(duplicates.mid(0, 3), (QStringList {"Merge Documents", "Not a Duplicate", "-"}));

        const QStringList documents = texts(window->documentContextMenu());
        const int rename = documents.indexOf(QStringLiteral("Rename Document Files..."));
        QVERIFY2(rename > 0, qPrintable(documents.join('|')));
        // The two neighbours are checked relative to the rename entry, so entries may be added
        // above it. value() gives an empty string past the end of the list, which makes a
        // shortened menu fail the comparison instead of reading out of range.
        QCOMPARE(documents.value(rename + 1), QStringLiteral("Merge Documents"));
        QCOMPARE(documents.value(rename + 2), QStringLiteral("Mark As"));
        QCOMPARE(window->documentContextMenu()->objectName(), QStringLiteral("documentContextMenu"));

        QMenu *markAs = window->markAsMenu();
        QCOMPARE(texts(markAs),
                 (QStringList {"Read", "Unread", "-", "Favorite", "Not Favorite", "-",
                               "Needs Review", "Reviewed"}));
        // The two review entries are expected without an icon, while "Read" must have one.
        for (const QString &text : {QStringLiteral("Needs Review"), QStringLiteral("Reviewed")})
            QVERIFY2(byText(markAs, text)->icon().isNull(), qPrintable(text));
        QVERIFY(!byText(markAs, QStringLiteral("Read"))->icon().isNull());

        QCOMPARE(entries(window->findChild<QMenu *>(QStringLiteral("folderContextMenu"))),
                 (QStringList {"renameFolderAction", "RemoveCollectionAction", "-",
                               "editSettingsAction", "-", "newFolderAction", "newGroupAction",
                               "emptyTrashAction"}));
        QCOMPARE(entries(window->documentMenu()),
                 (QStringList {"addFilesAction", "addFolderAction", "watchFolderAction",
                               "addManualEntryAction"}));
    }

    void markCommandsReachTheLibraryFile_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("field");
        QTest::addColumn<bool>("before");
        QTest::addColumn<bool>("after");
        // In each row "before" is the opposite of "after", so a command that does nothing fails.
        // "Needs Review" clears ConfirmedField and "Reviewed" sets it: both work on one field, as
        // the other two pairs do.
        QTest::newRow("needs review") << "Needs Review" << int(DocumentEnums::ConfirmedField)
                                      << true << false;
        QTest::newRow("reviewed") << "Reviewed" << int(DocumentEnums::ConfirmedField) << false
                                  << true;
        QTest::newRow("read") << "Read" << int(DocumentEnums::ReadField) << false << true;
        QTest::newRow("unread") << "Unread" << int(DocumentEnums::ReadField) << true << false;
        QTest::newRow("favorite") << "Favorite" << int(DocumentEnums::FavouriteField) << false
                                  << true;
        QTest::newRow("not favorite") << "Not Favorite" << int(DocumentEnums::FavouriteField)
                                      << true << false;
    }

    void markCommandsReachTheLibraryFile()
    {
        QFETCH(QString, entry);
        QFETCH(int, field);
        QFETCH(bool, before);
        QFETCH(bool, after);
        const auto fieldId = DocumentEnums::Field(field);
        MainWindowActionsLibrary library;
        // Written before the window opens, so that all three documents start from the value the
        // command has to change.
        for (const QString &uuid : qAsConst(library.uuids))
            library.fixture.synced()->documentFromUuid(uuid)->setFieldValue(fieldId, before);
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        window->documentsView()->setViewMode(DocumentsView::TableView);

        // With nothing selected the command changes nothing.
        byText(window->markAsMenu(), entry)->trigger();
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.table()->model()->rowCount(), 3);
        library.clickRows(3);
        // The command works on the documents selected at that moment. Triggering it before all
        // three are in the selection would leave the others at their old value and fail the check
        // on the file.
        QTRY_COMPARE(window->documentsView()->selectedDocuments().size(), 3);
        byText(window->markAsMenu(), entry)->trigger();

        library.fixture.close();
        LocalDataStore *store = library.fixture.library.reopen();
        for (const QString &uuid : qAsConst(library.uuids))
            QCOMPARE(store->documentFromUuid(uuid)->fieldValue<bool>(fieldId), after);
    }

    void markCommandWithoutSelectionChangesNothing()
    {
        MainWindowActionsLibrary library;
        // "Needs Review" would turn this value to false, so a document touched by mistake shows up
        // in the file.
        for (const QString &uuid : qAsConst(library.uuids))
            library.fixture.synced()->documentFromUuid(uuid)->setFieldValue(
                    DocumentEnums::ConfirmedField, true);
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        // The rows must be there before the empty selection means anything; with no rows loaded it
        // would be empty in any case.
        QTRY_VERIFY(window->documentsView()->rowCount() == 3);
        QVERIFY(window->documentsView()->selectedDocuments().isEmpty());
        byText(window->markAsMenu(), QStringLiteral("Needs Review"))->trigger();

        library.fixture.close();
        LocalDataStore *store = library.fixture.library.reopen();
        for (const QString &uuid : qAsConst(library.uuids))
            QVERIFY(store->documentFromUuid(uuid)->fieldValue<bool>(DocumentEnums::ConfirmedField));
    }

    void debugShortcutWorksFromAnyWidget_data()
    {
        // "documents list" and "search field" are words the test translates itself; any other
        // value is taken as a widget's object name, as "foldersView" is.
        QTest::addColumn<QString>("focus");
        QTest::newRow("documents list") << "documents list";
        QTest::newRow("collections tree") << "foldersView";
        QTest::newRow("search field") << "search field";
    }

    void debugShortcutWorksFromAnyWidget()
    {
        QFETCH(QString, focus);
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.show();
        QVERIFY(window);
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window, TestTime::scaled(5000)));
        // The document list the user sees, whichever table that is.
        QWidget *target = focus == QLatin1String("search field")
                ? window->findChild<SearchField *>()->findChild<QWidget *>()
                : focus == QLatin1String("documents list")
                ? window->documentsView()->tableView()
                : library.fixture.find(focus.toLatin1().constData());
        // For the search field the target is a child widget inside it, not the SearchField itself,
        // as the keys have to go to the widget that holds the focus.
        QVERIFY(target);
        target->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), target);
        // The dialog may not exist yet or may exist hidden; both count as closed.
        QVERIFY(!window->debugDialog() || !window->debugDialog()->isVisible());

        QTest::keyClick(target, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        // The shortcut has to have made the dialog by the time keyClick() returns; only its
        // appearing on screen is waited for.
        QVERIFY(window->debugDialog());
        QTRY_VERIFY(window->debugDialog()->isVisible());
    }

    void sharedActionInTwoMenusFollowsOneState()
    {
        MainWindowActionsLibrary library;
        MainWindow *window = library.fixture.open();
        QAction *inFile = nullptr;
        for (QAction *action : library.fixture.find<QMenu>("menuFile")->actions())
            if (action->objectName() == QLatin1String("removeDocumentAction"))
                inFile = action;
        // Looked up by the label of the File menu's copy, as the two share their text. The empty
        // string covers the case that the first search found nothing, so that the check below
        // fails instead of a null pointer being used.
        QAction *inContext = byText(window->documentContextMenu(), inFile ? inFile->text() : "");
        QVERIFY(inFile && inContext);
        // They are two QAction objects, so keeping them in step is the work of the state manager
        // and not a matter of one shared object.
        QVERIFY(inFile != inContext);

        using S = ActionStateManager;
        ActionStateManager &states = window->actionStateManager();
        states.setCurrentState(S::LibraryView | S::WritableGroupSelected | S::DocumentsSelected
                               | S::DocumentsRemovable);
        QVERIFY(inFile->isEnabled());
        QVERIFY(inContext->isEnabled());
        // Takes away one of the flags that removal needs and leaves the rest. Both copies must
        // follow at once; a copy the manager did not know of would stay enabled.
        states.setStateEnabled(S::DocumentsSelected, false);
        QVERIFY(!inFile->isEnabled());
        QVERIFY(!inContext->isEnabled());
    }
};

CORVANTA_TEST_CLASS(MainWindowActionsTest)
#include "tst_MainWindowActions.moc"
