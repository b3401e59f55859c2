/*
 * Simulates right clicks in a main window filled with test documents and checks which menu comes
 * up, which entries it shows or enables, and what triggering them opens. Each test builds its own
 * DocumentCommandsLibrary and adds its documents before show(). The menu tests then open a view,
 * wait until the expected rows are listed and only then click, because a click needs a row to land
 * on. The last two tests use no menu and call the window directly. Files are written to one
 * temporary directory that lives as long as the test object, so the tests share it.
 */
#include "common/RecordingDesktopOpener.h"
#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"
#include "mainWindow/DocumentCommandsFixture.h"

#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/jobs/JobTracker.h"

#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

// The document context menu as the user opens it with a right click: which
// entries it offers for the clicked document and collection, and what the
// file entries do with the document they were opened for.
class MainWindowContextMenuTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Returns the full path under the temporary directory. The local QFile closes when the
    // function returns, so the caller finds the content completely written.
    QString writeFile(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        // QFile does not create missing folders, so a name with a subfolder needs this first. It
        // does no harm when the folder is already there.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(content);
        return path;
    }

    // Creates no folder itself; the test that writes to a/ and b/ makes both beforehand.
    QString writePdf(const QString &name) { return writeDocumentCommandsPdf(m_dir.filePath(name)); }
    static DocumentFile fileOf(const QString &path) { return documentCommandsFileOf(path); }

    // Right-clicks the row of the title; the menu that came up, or null.
    static QMenu *menuFor(DocumentCommandsLibrary &library, const QString &title)
    {
        // A title that is not listed gives a negative row. Returning null lets the caller's
        // QVERIFY(menu) stop the test instead of clicking at a meaningless point.
        const int row = library.rowOf(title);
        if (row < 0)
            return nullptr;
        library.rightClick(library.table(), library.rowPoint(row));
        QCoreApplication::processEvents();
        QMenu *menu = library.fixture.window->documentContextMenu();
        // The window hands out its menu object even while the menu is closed, so visibility and
        // not the pointer tells whether the click brought it up.
        return menu->isVisible() ? menu : nullptr;
    }

    // Texts of the visible entries in menu order. Disabled entries are included, while separators
    // and hidden actions are left out.
    static QStringList shownEntries(const QMenu *menu)
    {
        QStringList names;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible())
                names.append(action->text());
        }
        return names;
    }

private slots:
    // Qt Test runs this once before the first test, so the setup is done before any Document is
    // created.
    void initTestCase() { Document::initClass(); }

    // Runs after every test function and every data row, also when a failed check has left the
    // test early. An open popup receives the mouse input meant for other widgets, so none may stay
    // up for the next test.
    void cleanup()
    {
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
    }

    void fileEntriesFollowTheDocumentsFiles_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("openFile");
        QTest::addColumn<bool>("openExternally");
        QTest::addColumn<bool>("openFolder");
        QTest::newRow("PDF") << "paper.pdf" << true << true << true;
        // A web page can go to the desktop and its folder can be opened, but the entry for the
        // internal viewer stays disabled.
        QTest::newRow("HTML page only") << "page.html" << false << true << true;
        QTest::newRow("no files") << "" << false << false << false;
        // The document does have a file entry here, but nothing exists at its path. All three
        // entries must be disabled just as for a document without files.
        QTest::newRow("local file missing") << "missing.pdf" << false << false << false;
    }

    void fileEntriesFollowTheDocumentsFiles()
    {
        QFETCH(QString, file);
        QFETCH(bool, openFile);
        QFETCH(bool, openExternally);
        QFETCH(bool, openFolder);

        QString path;
        // Only files that should exist are written. "missing.pdf" fails this test and the next
        // one, so it ends in the last branch with a path but no file; the empty name matches no
        // branch and leaves the path empty.
        if (file.endsWith(".pdf") && !file.startsWith("missing"))
            path = writePdf(file);
        else if (file.endsWith(".html"))
            path = writeFile(file, "<!DOCTYPE html><html><body>A page</body></html>");
        else if (!file.isEmpty())
            path = m_dir.filePath(file);

        DocumentCommandsLibrary library;
        const Document::Pointer document
                = library.add(library.fixture.personal(), QStringLiteral("Paper"));
        // With an empty path the document keeps no file at all, which is the "no files" row.
        if (!path.isEmpty())
            document->setFiles({fileOf(path)});
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed(), QStringList {"Paper"});

        QMenu *menu = menuFor(library, QStringLiteral("Paper"));
        QVERIFY(menu);
        QCOMPARE(library.entry(menu, "internalOpenFileAction")->isEnabled(), openFile);
        QCOMPARE(library.entry(menu, "externalOpenFileAction")->isEnabled(), openExternally);
        QCOMPARE(library.entry(menu, "openFolderAction")->isEnabled(), openFolder);
        // The texts are compared for every row, so a disabled entry must keep the same wording as
        // an enabled one.
        QCOMPARE(library.entry(menu, "internalOpenFileAction")->text(),
                 QStringLiteral("Open File"));
        QCOMPARE(library.entry(menu, "externalOpenFileAction")->text(),
                 QStringLiteral("Open File Externally"));
        QCOMPARE(library.entry(menu, "openFolderAction")->text(),
                 QStringLiteral("Open Containing Folder"));
        // The edit entry belongs to the duplicates view's menu.
        QVERIFY(!library.entry(menu, "editDocumentAction")->isVisible());

        // The rows "no files" and "local file missing" end here, as they have nothing to trigger.
        if (!openExternally)
            return;
        // The entry carries the clicked document to its command.
        RecordingDesktopOpener opener({QStringLiteral("file")});
        library.entry(menu, "externalOpenFileAction")->trigger();
        // trigger() runs the action without a click on the menu, so the menu does not close by
        // itself.
        menu->hide();
        // Comparing the whole list also proves that the file was opened exactly once. The retry
        // allows for the opening to happen after trigger() has returned.
        QTRY_COMPARE(opener.opened, QList<QUrl> {QUrl::fromLocalFile(path)});
        QCOMPARE(window->tabViewController()->pdfTabCount(), 0);
        // The HTML row ends here; only the PDF row goes on to the internal viewer.
        if (!openFile)
            return;
        menu = menuFor(library, QStringLiteral("Paper"));
        QVERIFY(menu);
        library.entry(menu, "internalOpenFileAction")->trigger();
        menu->hide();
        QTRY_COMPARE(window->tabViewController()->pdfTabCount(), 1);
        // Still the one URL from the external opening, so the internal viewer did not go through
        // the desktop as well.
        QCOMPARE(opener.opened.size(), 1);
    }

    void trashEntriesOnlyInTheTrash_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("deleteFromTrash");
        QTest::addColumn<bool>("restore");
        QTest::newRow("library") << "All Documents"
                                 << "Kept" << false << false;
        QTest::newRow("trash") << "Trash"
                               << "Binned" << true << true;
        // A read-only document in the trash may be deleted from there but not restored, so the two
        // entries are controlled separately.
        QTest::newRow("trash, read-only document") << "Trash"
                                                   << "Synced elsewhere" << true << false;
    }

    void trashEntriesOnlyInTheTrash()
    {
        QFETCH(QString, collection);
        QFETCH(QString, title);
        QFETCH(bool, deleteFromTrash);
        QFETCH(bool, restore);

        DocumentCommandsLibrary library;
        Group *personal = library.fixture.personal();
        library.add(personal, QStringLiteral("Kept"));
        // The third argument puts the document into the trash.
        library.add(personal, QStringLiteral("Binned"), true);
        // Owned by the other reference manager, which alone may change it.
        library.add(personal, QStringLiteral("Synced elsewhere"), true)
                ->setFieldValue(DocumentEnums::ImporterField,
                                QVariant::fromValue(DocumentEnums::ZoteroApiImporter));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(collection));
        // Checks for the title only, since the trash lists two documents here.
        QTRY_VERIFY(library.listed().contains(title));
        QVERIFY(library.select({title}));

        QMenu *menu = menuFor(library, title);
        QVERIFY(menu);
        QCOMPARE(library.entry(menu, "removeDocumentActionTrashContext")->isVisible(),
                 deleteFromTrash);
        QCOMPARE(library.entry(menu, "restoreDocumentAction")->isVisible(), restore);
        // The previous check finds the action by its name; this one makes sure that the user sees
        // it under the expected text, or does not see it.
        QCOMPARE(shownEntries(menu).contains("Restore Documents"), restore);
    }

    void emptySpaceOffersTheGeneralMenu_data()
    {
        QTest::addColumn<QString>("collection");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("trash") << "Trash" << QStringList {"Empty Trash"};
        QTest::newRow("library") << "All Documents"
                                 << QStringList {"Add Files", "Add Folder", "Add Entry Manually"};
    }

    void emptySpaceOffersTheGeneralMenu()
    {
        QFETCH(QString, collection);
        QFETCH(QStringList, entries);
        DocumentCommandsLibrary library;
        // One document outside the trash and one inside it: either collection lists a single row
        // and leaves empty space below.
        library.add(library.fixture.personal(), QStringLiteral("Kept"));
        library.add(library.fixture.personal(), QStringLiteral("Binned"), true);
        MainWindow *window = library.show();
        QVERIFY(window);
        // Twice: the second menu must not keep the first one's entries.
        for (const QString &other : {QStringLiteral("Trash"), QStringLiteral("All Documents")}) {
            // Skips the collection under test, so the menu is opened once in the other one first.
            // For the "trash" row that is "All Documents", whose three entries must be gone when
            // the trash menu opens.
            if (other == collection)
                continue;
            QVERIFY(library.clickCollection(other));
            QTRY_COMPARE(library.listed().size(), 1);
            library.rightClick(library.table(),
                               QPoint(20, library.table()->viewport()->height() - 5));
            QCoreApplication::processEvents();
            // Closed again so that the next right click reaches the table and not an open popup.
            window->generalContextMenu()->hide();
        }
        QVERIFY(library.clickCollection(collection));
        QTRY_COMPARE(library.listed().size(), 1);

        const QPoint below(20, library.table()->viewport()->height() - 5);
        // Guards the test itself: if a row reached down to this point, the click would ask for the
        // document menu instead.
        QVERIFY(!library.table()->indexAt(below).isValid());
        library.rightClick(library.table(), below);
        QCoreApplication::processEvents();
        QMenu *menu = window->generalContextMenu();
        QVERIFY(menu->isVisible());
        QVERIFY(!window->documentContextMenu()->isVisible());
        QCOMPARE(shownEntries(menu), entries);
        // Counts hidden actions and separators too, which shownEntries() skips. Entries left over
        // from the first menu would be noticed here even if they were merely hidden.
        QCOMPARE(menu->actions().size(), entries.size());
    }

    // Only the rows of library documents under a set open the duplicates'
    // menu; the set's own row opens none.
    void duplicatesTreeMenu()
    {
        DocumentCommandsLibrary library;
        Group *personal = library.fixture.personal();
        library.add(personal, QStringLiteral("Twin"));
        // Both twins have the same title and library.uuids is looked up by title, so the uuid of
        // this one is kept separately.
        const Document::Pointer second = library.fixture.addDocument(personal, "Twin");
        const QString secondUuid = second->fieldValue<QString>(DocumentEnums::UuidField);
        library.add(personal, QStringLiteral("Single"));
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed().size(), 3);
        DataStore *store = window->dataStore();
        // The documents are fetched by uuid from the store of the shown window. "Single" is passed
        // along as a document that matches no other.
        QVERIFY(library.showDuplicates({store->documentFromUuid(library.uuids.value("Twin")),
                                        store->documentFromUuid(secondUuid),
                                        store->documentFromUuid(library.uuids.value("Single"))}));
        DeduplicationView *view = library.duplicates();
        // Counts top-level rows, which are the sets: the twins form one, and "Single" gets none.
        QCOMPARE(view->model()->rowCount(), 1);

        const QModelIndex set = view->model()->index(0, 0);
        library.rightClick(view, view->visualRect(set).center());
        QCoreApplication::processEvents();
        QVERIFY(!window->duplicatesContextMenu()->isVisible());
        QVERIFY(!window->documentContextMenu()->isVisible());

        const QModelIndex twin = library.duplicateRow(library.uuids.value("Twin"));
        QVERIFY(twin.isValid());
        // The left click comes first so that the row is already selected when the menu is
        // requested.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(twin).center());
        library.rightClick(view, view->visualRect(twin).center());
        QCoreApplication::processEvents();
        QMenu *menu = window->duplicatesContextMenu();
        QVERIFY(menu->isVisible());
        // The reverse of the ordinary document menu, where this entry is hidden.
        QVERIFY(library.entry(menu, "editDocumentAction")->isVisible());
        QVERIFY(library.entry(menu, "actionNotDuplicates")->isEnabled());
        QVERIFY(!library.entry(menu, "removeDocumentActionTrashContext")->isVisible());
        QVERIFY(!library.entry(menu, "restoreDocumentAction")->isVisible());
        // The entries carry the clicked document, the one the editor opens.
        QCOMPARE(library.entry(menu, "editDocumentAction")
                         ->data()
                         .value<Document::Pointer>()
                         ->fieldValue<QString>(DocumentEnums::UuidField),
                 library.uuids.value("Twin"));
    }

    void openContainingFolderRevealsEachSelectedFile()
    {
        // Each file in a folder of its own.
        QVERIFY(QDir().mkpath(m_dir.filePath("a")));
        QVERIFY(QDir().mkpath(m_dir.filePath("b")));
        const QString inA = writePdf(QStringLiteral("a/one.pdf"));
        const QString inB = writePdf(QStringLiteral("b/two.pdf"));

        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("One"))->setFiles({fileOf(inA)});
        library.add(library.fixture.personal(), QStringLiteral("Two"))->setFiles({fileOf(inB)});
        // The unselected control document. Its file lies directly in the temporary directory, so
        // that folder would appear among the opened URLs if the entry went beyond the selection.
        library.add(library.fixture.personal(), QStringLiteral("Three"))
                ->setFiles({fileOf(writePdf(QStringLiteral("three.pdf")))});
        MainWindow *window = library.show();
        QVERIFY(window);
        QVERIFY(library.clickCollection(QStringLiteral("All Documents")));
        QTRY_COMPARE(library.listed().size(), 3);
        // Both rows are selected before the right click on "Two". The click must keep the
        // selection, because the entry is expected to act on "One" as well.
        QVERIFY(library.select({"One", "Two"}));

        // No file manager on the bus: each file's folder is opened instead.
        ScopedEnvironment environment;
        // The address names a socket that does not exist in the temporary directory, so connecting
        // to the session bus fails.
        environment.set("DBUS_SESSION_BUS_ADDRESS",
                        "unix:path=" + m_dir.filePath("no-bus").toUtf8());
        environment.set("KDE_SESSION_VERSION", QByteArray());
        RecordingDesktopOpener opener({QStringLiteral("file")});
        QMenu *menu = menuFor(library, QStringLiteral("Two"));
        QVERIFY(menu);
        QAction *openFolder = library.entry(menu, "openFolderAction");
        QVERIFY(openFolder->isEnabled());
        openFolder->trigger();
        menu->hide();
        QList<QUrl> expected {QUrl::fromLocalFile(m_dir.filePath("a")),
                              QUrl::fromLocalFile(m_dir.filePath("b"))};
        QList<QUrl> opened = opener.opened;
        // The order in which the folders are opened does not matter. The expected list is already
        // sorted, with a before b, and each folder must occur once.
        std::sort(opened.begin(), opened.end());
        QCOMPARE(opened, expected);
    }

    void fetchDocumentFileWithInvalidFileDoesNothing()
    {
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Paper"));
        MainWindow *window = library.show();
        QVERIFY(window);
        const Document::Pointer document
                = window->dataStore()->documentFromUuid(library.uuids.value("Paper"));
        QVERIFY(document);

        // Attached before the call, so that a job added during the call is counted too.
        QSignalSpy jobs(window->jobTracker(), &JobTracker::jobAdded);
        RecordingDesktopOpener opener;
        // A default-constructed DocumentFile stands for the invalid file. The QPointer turns null
        // when the fetcher is deleted, which makes its end observable without touching a dangling
        // pointer.
        QPointer<DocumentFileFetcher> fetcher = window->fetchDocumentFile(document, DocumentFile());
        QVERIFY(fetcher);
        QSignalSpy failed(fetcher.data(), &DocumentFileFetcher::fileOpenFailed);
        QSignalSpy internal(fetcher.data(), &DocumentFileFetcher::fileForInternalViewer);
        // Keeps the event loop running until the fetcher is gone. The counts are read only
        // afterwards, when it can emit nothing more; the spies keep their records after the
        // sender's deletion.
        QTRY_VERIFY(!fetcher);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(internal.count(), 0);
        QCOMPARE(jobs.count(), 0);
        QVERIFY(opener.opened.isEmpty());
        QCOMPARE(window->tabViewController()->pdfTabCount(), 0);
    }

    // Copying attachments that are all local already leaves no fetcher
    // behind waiting for a download.
    void copyingLocalAttachmentsLeavesNoFetcher()
    {
        DocumentCommandsLibrary library;
        library.add(library.fixture.personal(), QStringLiteral("Source"))
                ->setFiles({fileOf(writePdf(QStringLiteral("source.pdf")))});
        library.add(library.fixture.personal(), QStringLiteral("Copy"));
        MainWindow *window = library.show();
        QVERIFY(window);
        DataStore *store = window->dataStore();
        const Document::Pointer source = store->documentFromUuid(library.uuids.value("Source"));
        const Document::Pointer copy = store->documentFromUuid(library.uuids.value("Copy"));
        // The window may own fetchers already, so the later count is compared with this one and
        // not with zero.
        const int before = window->findChildren<DocumentFileFetcher *>().size();

        QSignalSpy jobs(window->jobTracker(), &JobTracker::jobAdded);
        window->copyAttachments({{source, copy}});
        // Retried because a fetcher that was created for the copy may be deleted only when the
        // event loop runs.
        QTRY_COMPARE(window->findChildren<DocumentFileFetcher *>().size(), before);
        QCOMPARE(jobs.count(), 0);
    }
};

// The moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file; without it the class would lack its meta-object code.
CORVANTA_TEST_CLASS(MainWindowContextMenuTest)
#include "tst_MainWindowContextMenu.moc"
