/*
 * Drives the main window's delete, empty-trash, undo and restore commands through key presses,
 * context menu entries and a tool bar button, then checks the running window and the library file.
 * A test fills its own library before show() opens the window on it, clicks a collection, waits
 * for the list, and selects rows. A RemovalConfirmation is set up before a command that might ask,
 * since it holds the button to answer with and records what was shown. Where reopen() is called it
 * comes after the checks on the running window, and the checks that follow use the store it
 * returns.
 */
#include "common/TestRegistry.h"
#include "mainWindow/DocumentCommandsFixture.h"

#include "ui/chrome/MainTabBar.h"
#include "ui/chrome/MainToolBarBase.h"
#include "ui/mainWindow/MainWindowTabViewController.h"

#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

// QTest::addColumn and QFETCH store values in a QVariant, so the flag type has to be declared as a
// metatype. The macro must stand at global scope and before the first use of the type in a data
// column.
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

// A personal library with a folder of two documents and one outside it, a
// followed public group, and a trash with plain and duplicate-checked
// documents (one of them trashed out of the folder).
struct DeleteLibrary : DocumentCommandsLibrary
{
    // The tests find documents again through uuids, keyed by the titles used here, so changing a
    // title means changing the lookups and the expected lists as well. "Reading" ends up with five
    // members, of which four are listed, because "Restored" is in the trash.
    DeleteLibrary()
    {
        Group *personal = fixture.personal();
        Folder *reading = fixture.addFolder(personal, QStringLiteral("Reading"));
        for (const char *title : {"Alpha", "Beta"})
            add(personal, QLatin1String(title))->addToFolder(reading);
        // Two copies of one paper, for the duplicates view.
        for (const char *key : {"Twin", "Other twin"}) {
            // Both copies carry the title "Twin", so the title cannot serve as their key. They are
            // created through the fixture and entered by hand: "Twin" leads to the first copy and
            // "Other twin" to the second, while the list shows "Twin" twice.
            const Document::Pointer twin = fixture.addDocument(personal, QStringLiteral("Twin"));
            twin->addToFolder(reading);
            uuids.insert(QLatin1String(key), twin->fieldValue<QString>(DocumentEnums::UuidField));
        }
        add(personal, QStringLiteral("Gamma"));
        add(addFollowedGroup(QStringLiteral("Followed")), QStringLiteral("Public paper"));
        add(personal, QStringLiteral("Binned"), true);
        add(personal, QStringLiteral("Binned too"), true);
        // Placed in the folder while still an ordinary document and marked as trashed afterwards,
        // so it is in the trash and in "Reading" at once. The restore test relies on this to see
        // that the folder survives.
        add(personal, QStringLiteral("Restored"))->addToFolder(reading);
        fixture.synced()
                ->documentFromUuid(uuids.value("Restored"))
                ->setFieldValue(DocumentEnums::DeletionPendingField, true);
        // These are trashed like the "Binned" ones but also carry the deduplicated flag, which
        // changes the wording of the question asked before they are deleted.
        for (const char *title : {"Dup one", "Dup two"})
            add(personal, QLatin1String(title), true)
                    ->setFieldValue(DocumentEnums::DeduplicatedField, true);
    }

    // Looks the document up anew in the running window's store on each call, so a test sees the
    // current state. A null result means that the document is gone, which the tests use as the
    // sign of a permanent deletion.
    Document::Pointer live(const QString &title)
    {
        return fixture.window->dataStore()->documentFromUuid(uuids.value(title));
    }

    // Right-clicks the row of the title and triggers the document menu's
    // entry of the given name.
    bool triggerMenuEntry(const QString &title, const QString &name)
    {
        // The tests call this with a title that is part of the selection, and the command then
        // acts on all selected documents, not just on the clicked row. A false result means that
        // the menu did not open or the entry is absent or hidden; true says nothing about what the
        // command achieved.
        MainWindow *window = fixture.window.data();
        rightClick(table(), rowPoint(rowOf(title)));
        QCoreApplication::processEvents();
        QMenu *menu = window->documentContextMenu();
        QAction *action = entry(menu, name);
        if (!menu->isVisible() || !action || !action->isVisible())
            return false;
        // Triggering the action from code does not close the popup as a real click would, so the
        // menu is hidden by hand. Events are then processed so that queued reactions run before
        // the caller looks at the result.
        action->trigger();
        menu->hide();
        QCoreApplication::processEvents();
        return true;
    }
};

// Documents leave a folder, go to the trash of their group and come back,
// and are deleted for good only after the user agreed; a followed public
// group keeps its documents. Outcomes are read back from the library file.
class MainWindowDeleteTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // The file is written into the test object's temporary directory, which is removed together
    // with that object. Using the same name twice gives the same path.
    QString writePdf(const QString &name) { return writeDocumentCommandsPdf(m_dir.filePath(name)); }
    static DocumentFile fileOf(const QString &path) { return documentCommandsFileOf(path); }

private slots:
    // QtTest runs this once, ahead of the test functions, so the class-wide setup of Document is
    // done before a library is built.
    void initTestCase() { Document::initClass(); }

    // The columns describe the outcome for the two selected documents: whether a question is
    // shown, whether they still exist in the file, whether they are marked as trashed, whether
    // they are still in "Reading", and how many undo steps there are.
    void deleteKeysInWritableFolder_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("kept");
        QTest::addColumn<bool>("trashed");
        QTest::addColumn<bool>("inFolder");
        QTest::addColumn<int>("undoSteps");
        QTest::newRow("Delete: out of the folder only")
                << Qt::KeyboardModifiers() << false << true << false << false << 0;
        // Trashing leaves the folder membership alone, so trashed and inFolder are both true here.
        // Plain Delete in the row above is the reverse: the documents lose the folder but are not
        // trashed, and no undo step is recorded.
        QTest::newRow("Ctrl+Delete: to the trash, undoable")
                << Qt::KeyboardModifiers(Qt::ControlModifier) << false << true << true << true << 1;
        // With kept false there is no document left to inspect, so the trashed and inFolder values
        // of this row are placeholders that the test does not read.
        QTest::newRow("Shift+Ctrl+Delete: asked, then for good")
                << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier) << true << false
                << false << false << 0;
    }

    void deleteKeysInWritableFolder()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(bool, asked);
        QFETCH(bool, kept);
        QFETCH(bool, trashed);
        QFETCH(bool, inFolder);
        QFETCH(int, undoSteps);

        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        // "Restored" is a member of this folder too, but it is missing from the expected list
        // because it is marked as trashed.
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Twin", "Twin"}));
        QVERIFY(library.select({"Alpha", "Beta"}));

        // The answer is OK for all rows, also for those that must not ask; there the shown count
        // has to stay 0.
        RemovalConfirmation confirmation(QMessageBox::Ok);
        library.pressDelete(library.table(), modifiers);
        // The list looks the same after all three key combinations, so this only shows that the
        // command has run. What tells them apart is the question, the undo count and the contents
        // of the file.
        QTRY_COMPARE(library.listed(), (QStringList {"Twin", "Twin"}));
        QCOMPARE(confirmation.shown, asked ? 1 : 0);
        if (asked)
            QCOMPARE(confirmation.text, QStringLiteral("Delete 2 documents from your library?"));
        QCOMPARE(library.undoStack()->count(), undoSteps);

        LocalDataStore *store = library.reopen();
        for (const char *title : {"Alpha", "Beta"}) {
            const Document::Pointer document = store->documentFromUuid(library.uuids.value(title));
            // The null test comes first because the fields below can be read only from an existing
            // document; for the permanent deletion the loop moves on here.
            QCOMPARE(bool(document), kept);
            if (!document)
                continue;
            QCOMPARE(document->fieldValue<bool>(DocumentEnums::DeletionPendingField), trashed);
            QCOMPARE(library.folderNames(document),
                     inFolder ? QStringList {"Reading"} : QStringList());
        }
        // The rest of the folder is untouched.
        const Document::Pointer twin = store->documentFromUuid(library.uuids.value("Twin"));
        // This copy was in the same folder but not selected, so it must keep both its folder and
        // its untrashed state.
        QVERIFY(twin);
        QVERIFY(!twin->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(library.folderNames(twin), QStringList {"Reading"});
    }

    void undoBringsTrashedDocumentsBack()
    {
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Reading")));
        // The four are "Alpha", "Beta" and the two copies of "Twin".
        QTRY_COMPARE(library.listed().size(), 4);
        QVERIFY(library.select({"Alpha"}));
        library.pressDelete(library.table(), Qt::ControlModifier);
        // Waiting for the flag matters because the undo entry checked next gets its text and
        // enabled state from the step that this command records.
        QTRY_VERIFY(library.live("Alpha")->fieldValue<bool>(DocumentEnums::DeletionPendingField));

        QAction *undo = library.editEntry(QKeySequence::Undo);
        QVERIFY(undo);
        QVERIFY(undo->isEnabled());
        QCOMPARE(undo->text(), QStringLiteral("Undo Move to Trash"));
        // Runs only when the environment variable is set, and then saves a picture of the open
        // Edit menu in the directory it names. The menu is hidden again before the undo is
        // triggered, so the rest of the test proceeds alike with or without the picture.
        if (qEnvironmentVariableIsSet("CORVANTA_TEST_PICTURES")) {
            auto *edit = window->findChild<QMenu *>(QStringLiteral("menuEdit"));
            edit->popup(window->mapToGlobal(QPoint(40, 30)));
            QTRY_VERIFY(edit->isVisible());
            edit->grab().save(qEnvironmentVariable("CORVANTA_TEST_PICTURES")
                              + "/edit-menu-after-trash.png");
            edit->hide();
        }
        undo->trigger();
        // The flag is expected to be cleared as soon as trigger() returns, whereas the list may
        // catch up later and is therefore polled.
        QVERIFY(!library.live("Alpha")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QTRY_COMPARE(library.listed(), (QStringList {"Alpha", "Beta", "Twin", "Twin"}));

        LocalDataStore *store = library.reopen();
        const Document::Pointer alpha = store->documentFromUuid(library.uuids.value("Alpha"));
        QVERIFY(alpha);
        QVERIFY(!alpha->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // Nothing had to put the document back into the folder: trashing had not taken it out, and
        // clearing the flag is enough.
        QCOMPARE(library.folderNames(alpha), QStringList {"Reading"});
    }

    // The three key combinations share one expected outcome, so the modifiers are the only column.
    void followedPublicGroupKeepsItsDocuments_data()
    {
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::newRow("Delete") << Qt::KeyboardModifiers();
        QTest::newRow("Ctrl+Delete") << Qt::KeyboardModifiers(Qt::ControlModifier);
        QTest::newRow("Shift+Ctrl+Delete")
                << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::ControlModifier);
    }

    void followedPublicGroupKeepsItsDocuments()
    {
        QFETCH(Qt::KeyboardModifiers, modifiers);
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Followed")));
        QTRY_COMPARE(library.listed(), QStringList {"Public paper"});
        QVERIFY(library.select({"Public paper"}));

        // OK is the answer on purpose: if a question did appear, it would be agreed to, and the
        // deletion would show in the file as well as in the shown count.
        RemovalConfirmation confirmation(QMessageBox::Ok);
        library.pressDelete(library.table(), modifiers);
        // The command itself refuses too, whatever the key's state says.
        window->removeCurrentDocuments(modifiers & Qt::ShiftModifier,
                                       modifiers & Qt::ControlModifier);
        // That nothing happens cannot be polled for, since the condition holds from the start. The
        // fixed pause gives queued work a chance to run before the counts are compared.
        QTest::qWait(50);
        QCOMPARE(confirmation.shown, 0);
        QCOMPARE(library.undoStack()->count(), 0);

        LocalDataStore *store = library.reopen();
        const Document::Pointer paper
                = store->documentFromUuid(library.uuids.value("Public paper"));
        QVERIFY(paper);
        QVERIFY(!paper->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    // Whatever collection is selected, Delete in the duplicates view trashes
    // the selected duplicate: it stays in its folder, and only it moves.
    void duplicatesViewTrashesSelectedDuplicates_data()
    {
        // Only the collection selected beforehand varies. "Followed" is the telling row: Delete in
        // its document table is refused, yet the duplicates view must still trash a personal
        // document while it is selected.
        QTest::addColumn<QString>("collection");
        QTest::newRow("folder") << QStringLiteral("Reading");
        QTest::newRow("all documents") << QStringLiteral("All Documents");
        QTest::newRow("followed group") << QStringLiteral("Followed");
    }

    void duplicatesViewTrashesSelectedDuplicates()
    {
        QFETCH(QString, collection);
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(collection));
        QCoreApplication::processEvents();
        QVERIFY(library.showDuplicates(
                {library.live("Twin"), library.live("Other twin"), library.live("Gamma")}));
        DeduplicationView *view = library.duplicates();
        // The row is found by uuid, because both copies have the same title and the test must know
        // which one it deletes.
        const QModelIndex twin = library.duplicateRow(library.uuids.value("Twin"));
        QVERIFY(twin.isValid());
        // The click is aimed at the centre of the row's rectangle in viewport coordinates, so the
        // row has to be scrolled into view first or the click would miss it.
        view->scrollTo(twin);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(twin).center());
        QVERIFY(view->isRealDocument());

        RemovalConfirmation confirmation(QMessageBox::Ok);
        // The key goes to the duplicates view and not to the table. The same plain Delete in the
        // table takes documents out of a folder, but here it must trash the document and record
        // one undo step.
        library.pressDelete(view, Qt::NoModifier);
        QTRY_VERIFY(library.live("Twin")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(confirmation.shown, 0);
        QCOMPARE(library.undoStack()->count(), 1);

        LocalDataStore *store = library.reopen();
        const Document::Pointer trashed = store->documentFromUuid(library.uuids.value("Twin"));
        QVERIFY(trashed);
        QVERIFY(trashed->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(library.folderNames(trashed), QStringList {"Reading"});
        // The second copy was shown in the same view but not clicked, so it has to stay untrashed
        // and in its folder.
        const Document::Pointer other = store->documentFromUuid(library.uuids.value("Other twin"));
        QVERIFY(!other->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QCOMPARE(library.folderNames(other), QStringList {"Reading"});
    }

    void deleteDocumentsInAllDocumentsTrashesWithoutQuestion()
    {
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_VERIFY(library.listed().contains("Gamma"));
        QVERIFY(library.select({"Alpha", "Gamma"}));

        RemovalConfirmation confirmation(QMessageBox::Ok);
        // "Alpha" is selected as well, so a right-click on "Gamma" also shows that opening the
        // menu keeps a selection of several rows.
        QVERIFY(library.triggerMenuEntry(QStringLiteral("Gamma"),
                                         QStringLiteral("removeDocumentAction")));
        QCOMPARE(confirmation.shown, 0);
        // The flags are compared at once, as the command sets them before it returns; the list
        // below is given time to follow.
        QVERIFY(library.live("Alpha")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(library.live("Gamma")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QTRY_VERIFY(!library.listed().contains("Gamma"));

        // One step takes both back, and the next one again.
        library.editEntry(QKeySequence::Undo)->trigger();
        QVERIFY(!library.live("Alpha")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(!library.live("Gamma")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // The redo leaves the documents trashed, and that is the state the reopened file is
        // checked for below.
        library.editEntry(QKeySequence::Redo)->trigger();
        QVERIFY(library.live("Gamma")->fieldValue<bool>(DocumentEnums::DeletionPendingField));

        LocalDataStore *store = library.reopen();
        for (const char *title : {"Alpha", "Gamma"}) {
            const Document::Pointer document = store->documentFromUuid(library.uuids.value(title));
            QVERIFY(document);
            QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        }
        // "Alpha" came from "Reading" and must still belong to it, even though it was trashed from
        // "All Documents" and went through an undo and a redo.
        QCOMPARE(library.folderNames(store->documentFromUuid(library.uuids.value("Alpha"))),
                 QStringList {"Reading"});
        QVERIFY(!store->documentFromUuid(library.uuids.value("Beta"))
                         ->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    // Trashed documents have no further stage to go to, so deleting them here is permanent. The
    // test pins down the whole dialog and expects no undo step.
    void deleteDocumentsInTrashAsksFirst()
    {
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Trash")));
        QTRY_VERIFY(library.listed().contains("Binned"));
        QVERIFY(library.select({"Binned"}));

        RemovalConfirmation confirmation(QMessageBox::Ok);
        QVERIFY(library.triggerMenuEntry(QStringLiteral("Binned"),
                                         QStringLiteral("removeDocumentActionTrashContext")));
        QCOMPARE(confirmation.shown, 1);
        QCOMPARE(confirmation.title, QStringLiteral("Delete Documents"));
        QCOMPARE(confirmation.okText, QStringLiteral("Delete Documents"));
        // With Cancel as the default button, pressing Return by reflex keeps the documents.
        QCOMPARE(confirmation.defaultButton, QMessageBox::Cancel);
        QCOMPARE(confirmation.icon, QMessageBox::Warning);
        QCOMPARE(confirmation.text, QStringLiteral("Delete this document from your library?"));
        // "Binned" does not carry the deduplicated flag, so the extra advice about citations must
        // be absent.
        QCOMPARE(confirmation.informativeText, QString());
        QCOMPARE(library.undoStack()->count(), 0);

        LocalDataStore *store = library.reopen();
        QVERIFY(!store->documentFromUuid(library.uuids.value("Binned")));
        QVERIFY(store->documentFromUuid(library.uuids.value("Binned too")));
    }

    // A plain Delete on the trash itself must ask as well: it deletes for good.
    void plainDeleteInTrashAsksFirst()
    {
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Trash")));
        QTRY_VERIFY(library.listed().contains("Binned"));
        QVERIFY(library.select({"Binned"}));

        // Cancel is the answer here, so the document must survive both in the running store and in
        // the file; the shown count proves that the question came up at all.
        RemovalConfirmation confirmation(QMessageBox::Cancel);
        library.pressDelete(library.table(), Qt::NoModifier);
        QTRY_COMPARE(confirmation.shown, 1);
        QVERIFY(library.live("Binned"));

        LocalDataStore *store = library.reopen();
        QVERIFY(store->documentFromUuid(library.uuids.value("Binned")));
    }

    // The wording depends on two numbers, the selected documents and those with the deduplicated
    // flag among them. One of three gives "One of these documents was", two of three give "Some of
    // these documents were", and none leaves the sentence out. The informative text follows the
    // size of the selection, so one flagged document among three already gets the plural advice.
    void duplicateCheckerSentences_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("informativeText");
        const QString one = QStringLiteral(
                "If you cited this document using the Word or LibreOffice plugin before checking "
                "for duplicates press Cancel, then open and refresh your Word or LibreOffice "
                "document before deleting this document.");
        const QString several = QStringLiteral(
                "If you cited any of these documents using the Word or LibreOffice plugin before "
                "checking for duplicates press Cancel, then open and refresh your Word or "
                "LibreOffice document before deleting.");
        QTest::newRow("one, not checked")
                << QStringList {"Binned"}
                << QStringLiteral("Delete this document from your library?") << QString();
        QTest::newRow("one, checked")
                << QStringList {"Dup one"}
                << QStringLiteral("Delete this document from your library?\n\nThis document was "
                                  "placed in the trash by the duplicate checking tool.")
                << one;
        QTest::newRow("three, one checked")
                << QStringList {"Binned", "Binned too", "Dup one"}
                << QStringLiteral("Delete 3 documents from your library?\n\nOne of these "
                                  "documents was placed in the trash by the duplicate checking "
                                  "tool.")
                << several;
        QTest::newRow("three, two checked")
                << QStringList {"Binned", "Dup one", "Dup two"}
                << QStringLiteral("Delete 3 documents from your library?\n\nSome of these "
                                  "documents were placed in the trash by the duplicate checking "
                                  "tool.")
                << several;
    }

    void duplicateCheckerSentences()
    {
        QFETCH(QStringList, selection);
        QFETCH(QString, text);
        QFETCH(QString, informativeText);
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Trash")));
        // The test waits for a flagged document because the rows select from both kinds, and a row
        // can be selected only once it is listed.
        QTRY_VERIFY(library.listed().contains("Dup two"));
        QVERIFY(library.select(selection));

        RemovalConfirmation confirmation(QMessageBox::Cancel);
        QVERIFY(library.triggerMenuEntry(selection.first(),
                                         QStringLiteral("removeDocumentActionTrashContext")));
        QCOMPARE(confirmation.shown, 1);
        QCOMPARE(confirmation.text, text);
        QCOMPARE(confirmation.informativeText, informativeText);
        // After Cancel the whole selection must still exist, not just the clicked document.
        // qAsConst keeps the range loop from detaching the list.
        for (const QString &title : qAsConst(selection))
            QVERIFY(library.live(title));
    }

    // Cancel leaves the documents, the viewer tabs and the undo stack as
    // they were; the tab of a deleted document closes only after OK.
    void cancelKeepsDocumentsTabsAndUndo()
    {
        DeleteLibrary library;
        const QString path = writePdf(QStringLiteral("paper.pdf"));
        // The document gets its PDF before the window is shown, so that a viewer tab can be opened
        // for it.
        library.add(library.fixture.personal(), QStringLiteral("Paper"))->setFiles({fileOf(path)});
        MainWindow *window = library.show();
        QVERIFY(window);
        MainWindowTabViewController *tabs = window->tabViewController();
        window->openViewerTabFromUuid(library.uuids.value("Paper"));
        QTRY_COMPARE(tabs->pdfTabCount(), 1);
        // Opening the PDF brings its tab to the front. Clicking the first tab returns to the
        // library, where the table can be used, while the PDF tab stays open in the background.
        auto *tabBar = library.fixture.find<MainTabBar>("mainTabBar");
        QTest::mouseClick(tabBar, Qt::LeftButton, Qt::NoModifier, tabBar->tabRect(0).center());
        QTRY_COMPARE(window->viewMode(), MainWindow::LibraryMode);

        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_VERIFY(library.listed().contains("Paper"));
        QVERIFY(library.select({"Gamma"}));
        // Trashing "Gamma" puts one step on the undo stack. Starting from 1 and not 0, the checks
        // below can notice both an added step and a cleared stack.
        library.pressDelete(library.table(), Qt::ControlModifier);
        QTRY_COMPARE(library.undoStack()->count(), 1);

        {
            // The two attempts have their own blocks so that the confirmation answering Cancel is
            // destroyed before the one answering OK is created.
            QVERIFY(library.select({"Paper"}));
            RemovalConfirmation confirmation(QMessageBox::Cancel);
            library.pressDelete(library.table(), Qt::ShiftModifier | Qt::ControlModifier);
            QTRY_COMPARE(confirmation.shown, 1);
            QVERIFY(library.live("Paper"));
            QCOMPARE(tabs->pdfTabCount(), 1);
            QCOMPARE(library.undoStack()->count(), 1);
            // The count alone would stay 1 even if the step had been undone; an index of 1 shows
            // that it is still applied.
            QCOMPARE(library.undoStack()->index(), 1);
            QVERIFY(library.listed().contains("Paper"));
        }
        {
            QVERIFY(library.select({"Paper"}));
            RemovalConfirmation confirmation(QMessageBox::Ok);
            library.pressDelete(library.table(), Qt::ShiftModifier | Qt::ControlModifier);
            QTRY_COMPARE(confirmation.shown, 1);
            // The document has to be gone before the tab count is compared, because the tab closes
            // as part of the deletion.
            QTRY_VERIFY(!library.live("Paper"));
            QCOMPARE(tabs->pdfTabCount(), 0);
            // Deleting for good is no step to undo.
            QCOMPARE(library.undoStack()->count(), 1);
        }

        LocalDataStore *store = library.reopen();
        QVERIFY(!store->documentFromUuid(library.uuids.value("Paper")));
        QVERIFY(store->documentFromUuid(library.uuids.value("Gamma"))
                        ->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    void emptyTrash_data()
    {
        QTest::addColumn<bool>("withTrashed");
        QTest::addColumn<QString>("collection");
        QTest::addColumn<bool>("asked");
        QTest::newRow("empty trash: nothing happens") << false << QStringLiteral("Trash") << false;
        QTest::newRow("trash with documents: asked, all deleted")
                << true << QStringLiteral("Trash") << true;
        // Here the trash does hold documents, but another collection is selected, so the command
        // must neither ask nor delete.
        QTest::newRow("outside the trash: nothing happens")
                << true << QStringLiteral("All Documents") << false;
    }

    void emptyTrash()
    {
        QFETCH(bool, withTrashed);
        QFETCH(QString, collection);
        QFETCH(bool, asked);
        // The plain base library is used because DeleteLibrary already has trashed documents, and
        // the first row needs a trash that is really empty.
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Kept"));
        if (withTrashed) {
            library.add(library.fixture.personal(), QStringLiteral("Binned"), true);
            library.add(library.fixture.personal(), QStringLiteral("Binned too"), true);
        }
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(collection));
        // In "All Documents" just "Kept" is expected, even when two trashed documents exist, since
        // trashed ones are not listed there.
        QStringList listed {"Kept"};
        if (collection == "Trash")
            listed = withTrashed ? QStringList {"Binned", "Binned too"} : QStringList();
        QTRY_COMPARE(library.listed(), listed);

        RemovalConfirmation confirmation(QMessageBox::Ok);
        window->windowAction(QStringLiteral("emptyTrashAction"))->trigger();
        // Two of the three rows expect no effect, so there is nothing to poll for and a fixed
        // pause is used for all of them.
        QTest::qWait(50);
        QCOMPARE(confirmation.shown, asked ? 1 : 0);
        if (asked)
            QCOMPARE(confirmation.text, QStringLiteral("Delete 2 documents from your library?"));
        QCOMPARE(library.undoStack()->count(), 0);

        LocalDataStore *store = library.reopen();
        const Document::Pointer kept = store->documentFromUuid(library.uuids.value("Kept"));
        QVERIFY(kept);
        QVERIFY(!kept->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        if (!withTrashed)
            return;
        for (const char *title : {"Binned", "Binned too"}) {
            const Document::Pointer document = store->documentFromUuid(library.uuids.value(title));
            // The trashed documents are gone exactly when the question was asked and answered with
            // OK. In the row outside the trash they must still exist and still be marked as
            // trashed.
            QCOMPARE(bool(document), !asked);
            if (document)
                QVERIFY(document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        }
    }

    void restoreDocumentsPutsThemBack()
    {
        DeleteLibrary library;
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Trash")));
        QTRY_VERIFY(library.listed().contains("Restored"));
        // One of the two belongs to a folder and the other does not, so a single restore covers
        // both cases.
        QVERIFY(library.select({"Binned", "Restored"}));

        QVERIFY(library.triggerMenuEntry(QStringLiteral("Restored"),
                                         QStringLiteral("restoreDocumentAction")));
        QTRY_VERIFY(!library.listed().contains("Restored"));
        // The two leave the list through queued model updates, one by one.
        QTRY_VERIFY(!library.listed().contains("Binned"));
        QVERIFY(library.listed().contains("Binned too"));
        // Restoring two documents counts as one step, which a single undo reverts for both, as the
        // flags below show.
        QCOMPARE(library.undoStack()->count(), 1);
        QCOMPARE(library.editEntry(QKeySequence::Undo)->text(),
                 QStringLiteral("Undo Restore from Trash"));

        library.editEntry(QKeySequence::Undo)->trigger();
        QVERIFY(library.live("Restored")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(library.live("Binned")->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        // Redo comes last so that the file is read back in the restored state; after the undo
        // alone both would still be trashed.
        library.editEntry(QKeySequence::Redo)->trigger();

        LocalDataStore *store = library.reopen();
        for (const char *title : {"Binned", "Restored"}) {
            const Document::Pointer document = store->documentFromUuid(library.uuids.value(title));
            QVERIFY(document);
            QVERIFY(!document->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        }
        QCOMPARE(library.folderNames(store->documentFromUuid(library.uuids.value("Restored"))),
                 QStringList {"Reading"});
        QVERIFY(store->documentFromUuid(library.uuids.value("Binned too"))
                        ->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }

    // The tool bar's button restores the whole selection but for documents
    // only the other reference manager may change, which the context menu
    // does not offer to restore either.
    void toolBarRestoreLeavesTheOtherManagersDocumentsInTheTrash()
    {
        DeleteLibrary library;
        // The importer field marks the document as one that this program may not change itself. It
        // is trashed like "Binned", so the field is what keeps it from being restored.
        library.add(library.fixture.personal(), QStringLiteral("Synced elsewhere"), true)
                ->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::ZoteroApiImporter));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("Trash")));
        QTRY_VERIFY(library.listed().contains("Synced elsewhere"));
        QVERIFY(library.select({"Binned", "Synced elsewhere"}));

        // The tool bar hands out a container widget, so the actual button is searched among its
        // children by the object name of its default action. A button without a default action is
        // skipped, which avoids reading the name through a null pointer.
        QWidget *widget
                = window->mainToolBar()->getActionButtonWidget(ActionFactory::RestoreDocument);
        QVERIFY(widget);
        QToolButton *button = nullptr;
        for (QToolButton *candidate : widget->findChildren<QToolButton *>()) {
            if (candidate->defaultAction()
                && candidate->defaultAction()->objectName() == QLatin1String("restoreDocumentAction"))
                button = candidate;
        }
        QVERIFY(button);
        // The button's state follows the selection and may lag behind it; a click sent to a
        // disabled button would have no effect.
        QTRY_VERIFY(button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(!library.listed().contains("Binned"));
        // This is checked only after "Binned" has left the list, so the restore has visibly run
        // and the other document was passed over, not merely late.
        QVERIFY(library.listed().contains("Synced elsewhere"));

        LocalDataStore *store = library.reopen();
        QVERIFY(!store->documentFromUuid(library.uuids.value("Binned"))
                         ->fieldValue<bool>(DocumentEnums::DeletionPendingField));
        QVERIFY(store->documentFromUuid(library.uuids.value("Synced elsewhere"))
                        ->fieldValue<bool>(DocumentEnums::DeletionPendingField));
    }
};

// Makes the class known to the test registry. The moc output is included after it because a class
// with Q_OBJECT that is defined in a .cpp file needs its generated code compiled in the same file.
CORVANTA_TEST_CLASS(MainWindowDeleteTest)
#include "tst_MainWindowDelete.moc"
