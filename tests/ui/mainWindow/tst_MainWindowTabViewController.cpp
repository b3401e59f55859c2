/*
 * Checks how the main window's tab controller keeps tab bar, page stack and viewer tabs in step,
 * and how the shared details pane and search field follow the current tab. Tab 0 is the library,
 * so viewer and web tabs count from 1. Tests of finding, opening and closing use the small
 * TabControllerFixture with bare parts; those that need the pane, the search field or a shown
 * window use ViewerTabsFixture. Where layout or page changes settle in the event loop, the checks
 * retry instead of reading once.
 */
#include "common/ProfileServiceSubstitute.h"
#include "common/TestRegistry.h"
#include "pdfnet/TestPdfWriter.h"

#include "data/Group.h"
#include "data/TestLibraryStore.h"

#include "pdfViewer/PdfViewer.h"
#include "pdfViewer/PdfWidget.h"
#include "ui/chrome/MainTabBar.h"
#include "ui/mainWindow/MainWindowTabViewController.h"
#include "ui/details/BookmarksWidget.h"
#include "ui/mainWindow/PdfViewerTab.h"
#include "ui/ViewerTabsFixture.h"

#include <QSignalSpy>
#include <QStackedWidget>
#include <QUndoStack>
#include <QWebEngineView>
#include <QtTest>

namespace {

const QString tabControllerHashA = QStringLiteral("1111111111111111111111111111111111111111");
const QString tabControllerHashB = QStringLiteral("2222222222222222222222222222222222222222");

// The window's tab bar over its stack (the library page first) and viewer
// tabs over a real library, each on a PDF of four blank pages.
struct TabControllerFixture
{
    // The initialisers follow the declaration order of the members: the controller needs the tab
    // bar and the stack, and the undo context needs the controller.
    TabControllerFixture()
        : stack(new QStackedWidget)
        , controller(&tabBar, stack.data(), nullptr, nullptr, nullptr)
        , undoContext(new PropertiesContextMapper::UndoContext(&controller))
    {
        // The substitute is installed for the whole process, not for this fixture alone, so the
        // destructor has to take it out again or later tests would run with it.
        IProfileService::setOverwritten(IProfileService::Pointer(new ProfileServiceSubstitute));
        // Takes stack index 0 for the library page, which makes the index of a tab equal to the
        // index of its page.
        stack->addWidget(new QWidget);
        TestPdfWriter writer;
        for (int page = 0; page < 4; ++page)
            writer.addPage();
        writer.save(pdfPath());
    }

    ~TabControllerFixture() { IProfileService::setOverwritten({}); }

    QString pdfPath() const { return dir.filePath(QStringLiteral("pages.pdf")); }

    // The files carry a hash and no path. The viewer is given its PDF separately in open(), so
    // files with different hashes can all show the same four pages.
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

    // Returns the index of the new tab. Opening does not select it, so tests that need the tab
    // current have to switch to it themselves.
    int open(const Document::Pointer &document, const QString &hash)
    {
        auto *viewer = new PdfViewer(document, undoContext, &undoStack, hash, pdfPath(), nullptr,
                                     library->annotationService(), {});
        return controller.addViewerTab(QStringLiteral("tab"), viewer);
    }

    // Directory, library and undo stack come first and so outlive the controller, whose viewers
    // work on them. The undo context, declared last, is released before the controller it was made
    // from.
    QTemporaryDir dir;
    TestLibraryStore library;
    QUndoStack undoStack;
    MainTabBar tabBar;
    QScopedPointer<QStackedWidget> stack;
    MainWindowTabViewController controller;
    PropertiesContextMapper::UndoContext::Pointer undoContext;
};

// Lists the types from the oldest entry on. Callers count one type in the result, so unrelated
// events in the log do not disturb them.
QList<Event::Type> tabEventTypes(const FakeEventLog &log)
{
    QList<Event::Type> types;
    for (int i = 0; i < log.count(); ++i)
        types.append(log.fetchEvent(i).type());
    return types;
}

} // namespace

// The tabs of the main window as far as the viewer tabs need them: finding,
// selecting, opening and closing the tab of a document's file.
class MainWindowTabViewControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    void findsTheTabOfADocumentFile()
    {
        TabControllerFixture f;
        const Document::Pointer one = f.addDocument({tabControllerHashA, tabControllerHashB});
        // Shares hash A with the first document, so a lookup by hash alone would find the wrong
        // tab.
        const Document::Pointer other = f.addDocument({tabControllerHashA});
        QCOMPARE(f.controller.tabCount(), 1);
        QCOMPARE(f.tabBar.tabText(0), QStringLiteral("My Library"));
        QCOMPARE(f.controller.viewerTabForDocument(one, QString()), -1);
        QCOMPARE(f.controller.pdfTabCount(), 0);
        QVERIFY(!f.controller.viewerTab(0));

        // Opened in an order that differs from the files' order: tab 1 is the other document, tab
        // 2 the first document's B and tab 3 its A.
        QCOMPARE(f.open(other, tabControllerHashA), 1);
        QCOMPARE(f.open(one, tabControllerHashB), 2);
        QCOMPARE(f.open(one, tabControllerHashA), 3);
        QCOMPARE(f.controller.pdfTabCount(), 3);
        QVERIFY(f.controller.isLibraryTabSelected());

        QCOMPARE(f.controller.viewerTabForDocument(one, tabControllerHashA), 3);
        QCOMPARE(f.controller.viewerTabForDocument(one, tabControllerHashB), 2);
        // Without a hash, any file of the document.
        QCOMPARE(f.controller.viewerTabForDocument(one, QString()), 2);
        // Tab 2 shows hash B, but for another document, so it must not be returned.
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
        // Hash B is not attached to this document, so the request is dropped without a signal.
        f.controller.createTabForDocument(document, tabControllerHashB);
        QCOMPARE(requested.count(), 0);
        f.controller.createTabForDocument(document, tabControllerHashA);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).value<DocumentFile>().hash(), tabControllerHashA);
        QCOMPARE(requested.at(0).at(1).value<Document::Pointer>(), document);
    }

    void closingAdjacentTabsOfADocument()
    {
        TabControllerFixture f;
        const Document::Pointer one = f.addDocument({tabControllerHashA, tabControllerHashB});
        const Document::Pointer other = f.addDocument({tabControllerHashA});
        f.open(one, tabControllerHashA);
        f.open(one, tabControllerHashB);
        f.open(other, tabControllerHashA);
        // Makes one of the tabs about to close the current one. Tabs 1 and 2 belong to the
        // document and tab 3 to the other.
        f.controller.selectTab(2);
        QSignalSpy removing(&f.controller, &MainWindowTabViewController::aboutToRemoveTab);

        // Closing tab 1 moves its neighbour from 2 to 1. A loop that simply stepped forward would
        // skip it, which is why the two tabs are adjacent here.
        f.controller.closeAllViewerTabsForDocument(one);
        QCOMPARE(removing.count(), 2);
        // Bar and stack must shrink together; if one kept an entry, every later tab would show the
        // wrong page. The other document's tab ends up at 1.
        QCOMPARE(f.controller.tabCount(), 2);
        QCOMPARE(f.stack->count(), 2);
        QCOMPARE(f.controller.viewerTabForDocument(other, tabControllerHashA), 1);
        QCOMPARE(f.controller.viewerTabForDocument(one, QString()), -1);

        // The library tab never closes.
        f.controller.selectLibraryTab();
        // Without an index the current tab is meant, here the library. Both forms must leave it
        // open, so the count stays at two.
        f.controller.closeViewerTab();
        f.controller.closeViewerTab(0);
        QCOMPARE(f.controller.tabCount(), 2);
    }

    void pageChangesBecomeTheTabsStatus()
    {
        TabControllerFixture f;
        const Document::Pointer document = f.addDocument({tabControllerHashA});
        const int index = f.open(document, tabControllerHashA);
        // The signal is overloaded, so QOverload has to name the form that carries the tab index.
        // The last emission is what counts, since opening and paging may report more than once.
        QSignalSpy status(&f.controller,
                          QOverload<int, const QString &>::of(
                                  &MainWindowTabViewController::tabStatusMessageChanged));
        f.controller.viewerTab(index)->pdfWidget()->goToPage(3);
        QVERIFY(!status.isEmpty());
        QCOMPARE(status.last().at(0).toInt(), index);
        QCOMPARE(status.last().at(1).toString(), QStringLiteral("Page 3 of 4"));
    }

    // The one details pane sits in the current tab's splitter: the library's
    // or the viewer tab's; a web tab leaves it where it was.
    void detailsPaneFollowsTheCurrentTab()
    {
        ViewerTabsFixture f;
        QVERIFY(f.show());
        const QString path = f.writePdf(QStringLiteral("one.pdf"), 2);
        const Document::Pointer document = f.addDocument({path});
        const int viewer = f.openViewer(document, path);
        const int web = f.controller->addWebTab(QStringLiteral("Web"), new QWebEngineView);
        QCOMPARE(web, 2);
        QCOMPARE(f.controller->pdfTabCount(), 1);
        // Adding two tabs has not changed the current one, so the pane has not moved yet.
        QCOMPARE(f.pane->parentWidget(), f.librarySplitter);

        f.tabBar->setCurrentIndex(viewer);
        // The page in the stack is itself the splitter that takes the pane, which is why it is
        // compared both as the pane's parent and as the current splitter.
        auto *page = qobject_cast<PdfViewerTab *>(f.stack->widget(viewer));
        QCOMPARE(f.pane->parentWidget(), page);
        QCOMPARE(f.controller->currentSplitter(), page);
        QVERIFY(f.pane->isVisible());

        f.tabBar->setCurrentIndex(web);
        // A web tab has no splitter to offer. The pane keeps the viewer page as its parent, so
        // callers of currentSplitter() have to expect null here.
        QCOMPARE(f.pane->parentWidget(), page);
        QVERIFY(!f.controller->currentSplitter());
        QVERIFY(!f.controller->currentViewerTab());

        f.tabBar->setCurrentIndex(0);
        QCOMPARE(f.pane->parentWidget(), f.librarySplitter);
        QCOMPARE(f.controller->currentSplitter(), f.librarySplitter);
        QVERIFY(f.pane->isVisible());
    }

    // Collapsed to zero width in one tab, the pane stays collapsed in the next.
    void collapsedPaneStaysCollapsed()
    {
        ViewerTabsFixture f;
        QVERIFY(f.show());
        const QString path = f.writePdf(QStringLiteral("one.pdf"), 2);
        const Document::Pointer document = f.addDocument({path});
        const int first = f.openViewer(document, path);
        const int second = f.openViewer(f.addDocument({path}, QStringLiteral("Other")), path);
        f.tabBar->setCurrentIndex(first);
        QTRY_VERIFY(f.pane->width() > 0);

        f.controller->toggleRightHandPane();
        QTRY_COMPARE(f.pane->width(), 0);
        f.tabBar->setCurrentIndex(second);
        // Runs pending layout work before the width is read. QTRY_COMPARE passes on the first
        // match, so a pane that is zero now and widens a moment later would otherwise go
        // unnoticed.
        QCoreApplication::processEvents();
        QCOMPARE(f.pane->parentWidget(), f.stack->widget(second));
        QTRY_COMPARE(f.pane->width(), 0);
        // Shows that the tab has been laid out, so the pane's zero width means collapsed and not
        // merely unsized.
        QVERIFY(f.controller->viewerTab(second)->width() > 0);
        f.tabBar->setCurrentIndex(0);
        QTRY_COMPARE(f.pane->width(), 0);

        // Opened again, the next tab shows it.
        f.controller->toggleRightHandPane();
        QTRY_VERIFY(f.pane->width() > 0);
        f.tabBar->setCurrentIndex(first);
        QCoreApplication::processEvents();
        QTRY_VERIFY(f.pane->width() > 0);
    }

    // Closing a tab keeps every other tab's pane views and selected pane tab,
    // also when the tab closed was current and before the others.
    void closingATabKeepsTheOthersPaneState_data()
    {
        QTest::addColumn<bool>("closeCurrent");
        QTest::newRow("a background tab") << false;
        QTest::newRow("the current tab") << true;
    }

    void closingATabKeepsTheOthersPaneState()
    {
        QFETCH(bool, closeCurrent);
        ViewerTabsFixture f;
        QVERIFY(f.show());
        const QString path = f.writePdf(QStringLiteral("one.pdf"), 2);
        // Elements of a braced list are evaluated from left to right, so the tabs open as First,
        // Second and Third at 1, 2 and 3.
        const int tabs[] = {f.openViewer(f.addDocument({path}, QStringLiteral("First")), path),
                            f.openViewer(f.addDocument({path}, QStringLiteral("Second")), path),
                            f.openViewer(f.addDocument({path}, QStringLiteral("Third")), path)};
        // Each tab's own choice in the pane: the second pane tab, the first,
        // and the last of other views.
        f.tabBar->setCurrentIndex(tabs[0]);
        f.pane->setCurrentTabIndex(1);
        const QVector<Filter::DetailView> firstViews = f.pane->views();
        f.tabBar->setCurrentIndex(tabs[1]);
        f.pane->setCurrentTabIndex(0);
        f.tabBar->setCurrentIndex(tabs[2]);
        QVector<Filter::DetailView> reversed = Filter::View::defaultDetailViews();
        std::reverse(reversed.begin(), reversed.end());
        f.pane->setViews(reversed);
        const QVector<Filter::DetailView> thirdViews = f.pane->views();
        // Guards the test itself: with equal views, restoring the wrong tab's state would look
        // right.
        QVERIFY(thirdViews != firstViews);
        f.pane->setCurrentTabIndex(thirdViews.size() - 1);
        f.tabBar->setCurrentIndex(closeCurrent ? tabs[1] : 0);

        // Created after the last switch above, so it counts only what the closing causes.
        QSignalSpy changed(f.controller.data(), &MainWindowTabViewController::currentTabChanged);
        f.controller->closeViewerTab(tabs[1]);
        QCOMPARE(f.controller->tabCount(), 3);
        // Closing the current tab makes another one current and reports it once. Closing Second
        // from the library changes nothing, so no signal may come.
        QCOMPARE(changed.count(), closeCurrent ? 1 : 0);
        // After the current tab closes, the selection must not fall back to the library at index
        // 0; when a background tab closes, it must stay there.
        QCOMPARE(f.tabBar->currentIndex() == 0, !closeCurrent);
        QVERIFY(f.pane->isVisible());

        // Third has moved from index 3 to 2, while First stays at 1. State stored by index would
        // now give Third the choices of the closed tab.
        f.tabBar->setCurrentIndex(2);
        QCOMPARE(f.pane->views(), thirdViews);
        QCOMPARE(f.pane->currentTabIndex(), thirdViews.size() - 1);
        QCOMPARE(f.controller->viewerTab(2)->document()->fieldValue<QString>(Document::TitleField),
                 QStringLiteral("Third"));
        f.tabBar->setCurrentIndex(1);
        QCOMPARE(f.pane->views(), firstViews);
        QCOMPARE(f.pane->currentTabIndex(), 1);
    }

    // The search field shows what the current viewer searches; a search of
    // a background tab, or one differing only in spaces, leaves it alone.
    void searchFieldFollowsTheCurrentViewer_data()
    {
        QTest::addColumn<bool>("inCurrentTab");
        QTest::addColumn<QString>("fieldBefore");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("fieldAfter");
        QTest::newRow("current tab") << true << "" << "gamma" << "gamma";
        QTest::newRow("background tab") << false << "" << "gamma" << "";
        // The field holds "  gamma " and the viewer searches "gamma". Writing the trimmed text
        // back would remove spaces the user may still be typing after.
        QTest::newRow("only surrounding spaces differ")
                << true << "  gamma " << "gamma" << "  gamma ";
    }

    void searchFieldFollowsTheCurrentViewer()
    {
        QFETCH(bool, inCurrentTab);
        QFETCH(QString, fieldBefore);
        QFETCH(QString, search);
        QFETCH(QString, fieldAfter);
        ViewerTabsFixture f;
        QVERIFY(f.show());
        const QString path = f.writePdf(QStringLiteral("one.pdf"), 2);
        const int first = f.openViewer(f.addDocument({path}), path);
        const int second = f.openViewer(f.addDocument({path}, QStringLiteral("Other")), path);
        f.tabBar->setCurrentIndex(first);
        f.searchField->setText(fieldBefore);

        f.widget(inCurrentTab ? first : second)->setSearchString(search);
        // The viewer has taken the search in every row, so an unchanged field is not the result of
        // a search that was lost.
        QCOMPARE(f.widget(inCurrentTab ? first : second)->searchString(), search);
        QCOMPARE(f.searchField->text(), fieldAfter);
    }

    // A double-clicked bookmark goes to the window only from the library tab;
    // a selected one moves the current viewer only on a viewer tab.
    void bookmarksReachTheViewerOnlyFromTheirTab()
    {
        ViewerTabsFixture f;
        QVERIFY(f.show());
        const QString path = f.writePdf(QStringLiteral("four.pdf"), 4, true);
        const int tab = f.openViewer(f.addDocument({path}), path);
        PdfWidgetImpl *widget = f.widget(tab);
        QSignalSpy shown(f.controller.data(), &MainWindowTabViewController::showBookmarkInViewer);
        BookmarksWidget *bookmarks = f.pane->bookmarksWidget();
        const PdfLinkTarget third(PdfLinkTarget::Page, 3, QRectF());

        // Library tab: selecting moves nothing, double-clicking asks the window.
        emit bookmarks->bookmarkSelected(third);
        QCOMPARE(widget->pageNumber(), 1);
        emit bookmarks->bookmarkDoubleClicked(third);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(shown.first().first().value<PdfLinkTarget>(), third);
        QCOMPARE(tabEventTypes(f.log).count(Event::TableOfContentsItemOpened), 1);

        // Viewer tab: double-clicking does nothing, selecting moves the viewer.
        f.tabBar->setCurrentIndex(tab);
        // Both counts stay at 1 from the library tab: neither a request to the window nor a log
        // entry may be added.
        emit bookmarks->bookmarkDoubleClicked(third);
        QCOMPARE(shown.count(), 1);
        QCOMPARE(tabEventTypes(f.log).count(Event::TableOfContentsItemOpened), 1);
        emit bookmarks->bookmarkSelected(third);
        // Retries because the viewer may reach the page after the signal has returned.
        QTRY_COMPARE(widget->pageNumber(), 3);
    }

    // Each tab comes back at its own page and zoom.
    void tabsKeepTheirPlaceAcrossTabChanges()
    {
        ViewerTabsFixture f;
        QVERIFY(f.show());
        const QString path = f.writePdf(QStringLiteral("four.pdf"), 4);
        const int first = f.openViewer(f.addDocument({path}), path);
        const int second = f.openViewer(f.addDocument({path}, QStringLiteral("Other")), path);
        f.tabBar->setCurrentIndex(first);
        // Custom mode is set before the factor, so that 1.44 and 0.5 are the values to be kept.
        // The tabs differ in both page and zoom, and state taken from the wrong tab fails.
        f.widget(first)->setZoomMode(PdfViewState::CustomZoom);
        f.widget(first)->setZoom(1.44);
        f.widget(first)->goToPage(3);
        f.tabBar->setCurrentIndex(second);
        f.widget(second)->setZoomMode(PdfViewState::CustomZoom);
        f.widget(second)->setZoom(0.5);
        f.widget(second)->goToPage(2);

        // The first viewer is reached by way of the library and the second directly from the
        // first, so both kinds of change are covered.
        f.tabBar->setCurrentIndex(0);
        f.tabBar->setCurrentIndex(first);
        QCOMPARE(f.widget(first)->pageNumber(), 3);
        QCOMPARE(f.widget(first)->zoom(), 1.44);
        f.tabBar->setCurrentIndex(second);
        QCOMPARE(f.widget(second)->pageNumber(), 2);
        QCOMPARE(f.widget(second)->zoom(), 0.5);
    }

    void longTitlesAreShortened()
    {
        TabControllerFixture f;
        // Each run of spaces or line breaks becomes one space, so the words can be compared as
        // ordinary text before the title is cut.
        const QString title = f.controller.shortTabTitle(
                QStringLiteral("A  very long\ntitle   that runs on and on past any tab"));
        QVERIFY(!title.contains(QLatin1Char('\n')));
        QVERIFY(title.startsWith(QStringLiteral("A very long title")));
        QVERIFY(title.endsWith(QChar(0x2026)));
        const QFontMetrics metrics(f.tabBar.font());
        // The limit is a width, not a number of characters: 15 times an "m" in the tab bar's font,
        // with the ellipsis included. "A very long title" already has 17 characters and still
        // fits, because most of them are narrower.
        QVERIFY(metrics.horizontalAdvance(title)
                <= 15 * metrics.horizontalAdvance(QLatin1Char('m')));
        // A title within the limit is trimmed but gets no ellipsis.
        QCOMPARE(f.controller.shortTabTitle(QStringLiteral(" Short ")), QStringLiteral("Short"));
    }
};

CORVANTA_TEST_CLASS(MainWindowTabViewControllerTest)
#include "tst_MainWindowTabViewController.moc"
