/*
 * Drives a MainWindowTabViewController over a real tab bar, stack and test library, and checks
 * what it reports and signals. Each test function builds its own fixture, adds documents, opens
 * viewers by document and file hash, then queries the controller or listens through a QSignalSpy.
 * Tab bar and stack share one numbering: the library is index 0 in both, and viewer tabs follow in
 * the order they are opened. The profile service override is set through a static call, so it
 * outlives a fixture unless the destructor clears it.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "pdfnet/TestPdfWriter.h"

#include "data/Group.h"
#include "data/TestLibraryStore.h"

#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "ui/MainTabBar.h"
#include "ui/MainWindowTabViewController.h"
#include "ui/PdfViewerTab.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QUndoStack>
#include <QtTest>

namespace {

// Two distinct hashes written out by hand, not computed from the PDF. Two documents can carry the
// same one, so a lookup by hash alone would find the wrong tab.
const QString tabControllerHashA = QStringLiteral("1111111111111111111111111111111111111111");
const QString tabControllerHashB = QStringLiteral("2222222222222222222222222222222222222222");

// The window's tab bar over its stack (the library page first) and viewer
// tabs over a real library, each on a PDF of four blank pages.
struct TabControllerFixture
{
    TabControllerFixture()
        : stack(new QStackedWidget)
        , controller(&tabBar, stack.data(), nullptr, nullptr, nullptr)
        , undoContext(new PropertiesContextMapper::UndoContext(&controller))
    {
        IProfileService::setOverwritten(IProfileService::Pointer(new ProfileServiceSubstitute));
        // Takes stack index 0 for the library, so that a viewer has the same index in the stack as
        // in the tab bar.
        stack->addWidget(new QWidget);
        TestPdfWriter writer;
        for (int page = 0; page < 4; ++page)
            writer.addPage();
        writer.save(pdfPath());
    }

    // This body runs before the members are destroyed, so the controller, stack and library are
    // torn down with the override already cleared.
    ~TabControllerFixture() { IProfileService::setOverwritten({}); }

    QString pdfPath() const { return dir.filePath(QStringLiteral("pages.pdf")); }

    // The files are set before the document joins the group, so the library receives it complete.
    Document::Pointer addDocument(const QStringList &hashes)
    {
        Document::Pointer document = Document::create();
        QList<DocumentFile> files;
        for (const QString &hash : hashes)
            files.append(DocumentFile(hash));
        document->setFiles(files);
        library->groupFromId(0)->addDocuments({document});
        return document;
    }

    // Adds a tab without selecting it and returns its index; the first call gives 1, as the
    // library holds 0. All viewers show the same PDF, so only document and hash tell them apart.
    int open(const Document::Pointer &document, const QString &hash)
    {
        auto *viewer = new PdfViewer(document, undoContext, &undoStack, hash, pdfPath(), nullptr,
                                     library->annotationService(), {});
        return controller.addViewerTab(QStringLiteral("tab"), viewer);
    }

    // Declaration order matters: the controller is built from the tab bar and stack, and
    // undoContext from the controller, so each stands after what it uses. Destruction runs in
    // reverse and removes the controller before the widgets it was given.
    QTemporaryDir dir;
    TestLibraryStore library;
    QUndoStack undoStack;
    MainTabBar tabBar;
    QScopedPointer<QStackedWidget> stack;
    MainWindowTabViewController controller;
    PropertiesContextMapper::UndoContext::Pointer undoContext;
};

} // namespace

// The tabs of the main window as far as the viewer tabs need them: finding,
// selecting, opening and closing the tab of a document's file.
class MainWindowTabViewControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // A lookup must match document and hash together, and gives -1 when no tab does. An empty hash
    // yields the lowest matching index: 2 here, although the file in tab 3 comes first in the
    // document's own list.
    void findsTheTabOfADocumentFile()
    {
        TabControllerFixture f;
        const Document::Pointer one = f.addDocument({tabControllerHashA, tabControllerHashB});
        const Document::Pointer other = f.addDocument({tabControllerHashA});
        QCOMPARE(f.controller.tabCount(), 1);
        QCOMPARE(f.tabBar.tabText(0), QStringLiteral("My Library"));
        QCOMPARE(f.controller.viewerTabForDocument(one, QString()), -1);
        QCOMPARE(f.controller.pdfTabCount(), 0);
        QVERIFY(!f.controller.viewerTab(0));

        // The tabs become 1 = other with A, 2 = one with B, 3 = one with A. Tabs 1 and 3 share a
        // hash and differ only in their document.
        QCOMPARE(f.open(other, tabControllerHashA), 1);
        QCOMPARE(f.open(one, tabControllerHashB), 2);
        QCOMPARE(f.open(one, tabControllerHashA), 3);
        QCOMPARE(f.controller.pdfTabCount(), 3);
        // Opening leaves the selection alone; a caller that wants to show the new tab has to
        // select it.
        QVERIFY(f.controller.isLibraryTabSelected());

        QCOMPARE(f.controller.viewerTabForDocument(one, tabControllerHashA), 3);
        QCOMPARE(f.controller.viewerTabForDocument(one, tabControllerHashB), 2);
        // Without a hash, any file of the document.
        QCOMPARE(f.controller.viewerTabForDocument(one, QString()), 2);
        QCOMPARE(f.controller.viewerTabForDocument(other, tabControllerHashB), -1);
        QCOMPARE(f.controller.viewerTab(3)->hash(), tabControllerHashA);

        f.controller.selectViewerTab(one, tabControllerHashA);
        QCOMPARE(f.tabBar.currentIndex(), 3);
        QCOMPARE(f.stack->currentIndex(), 3);
        QCOMPARE(f.controller.currentViewerTab(), f.controller.viewerTab(3));
    }

    void openingIsAskedForOnlyForAnAttachedFile()
    {
        TabControllerFixture f;
        const Document::Pointer document = f.addDocument({tabControllerHashA});
        QSignalSpy requested(&f.controller,
                             &MainWindowTabViewController::requestForOpeningTabSignal);
        // Hash B is not among the document's files, so the call ends without a signal.
        f.controller.createTabForDocument(document, tabControllerHashB);
        QCOMPARE(requested.count(), 0);
        f.controller.createTabForDocument(document, tabControllerHashA);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).value<DocumentFile>().hash(), tabControllerHashA);
        QCOMPARE(requested.at(0).at(1).value<Document::Pointer>(), document);
    }

    // Tabs 1 and 2 belong to the same document. Removing tab 1 moves tab 2 down to index 1, where
    // a loop that just counts upwards would skip it. The other document's tab ends at 1 instead of
    // 3.
    void closingAdjacentTabsOfADocument()
    {
        TabControllerFixture f;
        const Document::Pointer one = f.addDocument({tabControllerHashA, tabControllerHashB});
        const Document::Pointer other = f.addDocument({tabControllerHashA});
        f.open(one, tabControllerHashA);
        f.open(one, tabControllerHashB);
        f.open(other, tabControllerHashA);
        f.controller.selectTab(2);
        QSignalSpy removing(&f.controller, &MainWindowTabViewController::aboutToRemoveTab);

        f.controller.closeAllViewerTabsForDocument(one);
        QCOMPARE(removing.count(), 2);
        QCOMPARE(f.controller.tabCount(), 2);
        QCOMPARE(f.stack->count(), 2);
        QCOMPARE(f.controller.viewerTabForDocument(other, tabControllerHashA), 1);
        QCOMPARE(f.controller.viewerTabForDocument(one, QString()), -1);

        // The library tab never closes.
        f.controller.selectLibraryTab();
        // Reaches for the library tab in both ways: as the current tab, and by its index 0.
        f.controller.closeViewerTab();
        f.controller.closeViewerTab(0);
        QCOMPARE(f.controller.tabCount(), 2);
    }

    void pageChangesBecomeTheTabsStatus()
    {
        TabControllerFixture f;
        const Document::Pointer document = f.addDocument({tabControllerHashA});
        const int index = f.open(document, tabControllerHashA);
        // The signal is overloaded, so QOverload picks the form that carries the tab index. The
        // spy starts after opening and thus records only later messages.
        QSignalSpy status(&f.controller,
                          QOverload<int, const QString &>::of(
                                  &MainWindowTabViewController::tabStatusMessageChanged));
        // The tab is not selected here, yet its status is reported under its own index. The last
        // message is the one compared, since a page change may send several.
        f.controller.viewerTab(index)->pdfWidget()->goToPage(3);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toInt(), index);
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("Page 3 of 4"));
    }

    void longTitlesAreShortened()
    {
        TabControllerFixture f;
        const QString title = f.controller.shortTabTitle(
                QStringLiteral("A  very long\ntitle   that runs on and on past any tab"));
        QVERIFY(!title.contains(QLatin1Char('\n')));
        QVERIFY(title.startsWith(QStringLiteral("A very long title")));
        QVERIFY(title.endsWith(QChar(0x2026)));
        const QFontMetrics metrics(f.tabBar.font());
        // The limit is a width and not a number of characters: 15 times an "m" in the tab bar's
        // font, with the ellipsis included.
        QVERIFY(metrics.horizontalAdvance(title)
                <= 15 * metrics.horizontalAdvance(QLatin1Char('m')));
        QCOMPARE(f.controller.shortTabTitle(QStringLiteral(" Short ")), QStringLiteral("Short"));
    }
};

// The .moc file included below holds the meta-object code that Q_OBJECT needs when the class is
// declared in a .cpp file.
CORVANTA_TEST_CLASS(MainWindowTabViewControllerTest)
#include "tst_MainWindowTabViewController.moc"
