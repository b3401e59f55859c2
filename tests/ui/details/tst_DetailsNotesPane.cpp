/*
 * Drives a DetailsNotesPane through its setters and simulated clicks, then checks what shows:
 * notices, tab titles and enabled state, fetched web pages and logged events. Most tests build a
 * new DetailsPaneFixture, wait until its window is exposed, and then change the selection through
 * the mapper or the tabs through setViews(). Child widgets are looked up by object name, so
 * renaming one in the pane breaks the lookups here. Global settings and the authentication
 * singleton outlive a test, so the tests that touch them restore them or wait for them to settle.
 */
#include "common/ApiTestEnvironment.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "ui/DetailsPaneFixture.h"

#include "shared/settings/Settings.h"
#include "shared/utils/Singleton.h"
#include "ui/details/BookmarksWidget.h"
#include "ui/details/DocumentDetailsReadOnlyPanel.h"
#include "ui/mainWindow/PdfViewerTab.h"
#include "ui/webViews/WebView.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

#include <memory>

// The right-hand pane: its notices for no or several documents, the tabs it
// builds from a collection's detail views, lazily loaded web tabs and the
// usage events of tab changes.
class DetailsNotesPaneTest : public QObject
{
    Q_OBJECT

private:
    // findChild() gives null when no child has this name and the callers use the result unchecked,
    // so the pane must own a tab widget called tabWidget.
    static QTabWidget *tabs(DetailsNotesPane &pane)
    {
        return pane.findChild<QTabWidget *>(QStringLiteral("tabWidget"));
    }
    static QStringList tabTitles(DetailsNotesPane &pane)
    {
        QStringList titles;
        for (int i = 0; i < tabs(pane)->count(); ++i)
            titles.append(tabs(pane)->tabText(i));
        return titles;
    }
    // Visibility is judged relative to the pane, so a widget on a tab page that is not current
    // counts as not shown; tests switch the view before asking about the other page. A name that
    // matches nothing also yields false, so a negated check depends on the name being spelled
    // right.
    static bool shown(DetailsNotesPane &pane, const char *name)
    {
        auto *widget = pane.findChild<QWidget *>(QLatin1String(name));
        return widget && widget->isVisibleTo(&pane);
    }
    // Reads the text whether or not the label is visible, but the label has to exist.
    static QString labelText(DetailsNotesPane &pane, const char *name)
    {
        return pane.findChild<QLabel *>(QLatin1String(name))->text();
    }
    // Counts just the three tab change events, so whatever else the pane logs, for example on a
    // new selection, does not disturb the expected numbers.
    static int tabEvents(const FakeEventLog &log)
    {
        int count = 0;
        for (int i = 0; i < log.count(); ++i) {
            const Event::Type type = log.fetchEvent(i).type();
            if (type == Event::ChangeTabToDetails || type == Event::ChangeTabToNotes
                || type == Event::ChangeTabToContents)
                ++count;
        }
        return count;
    }

private slots:
    void initTestCase() { Document::initClass(); }
    // Qt Test runs this after every test function and data row, also after a failed check has
    // returned early. Removing the key instead of writing false gives the next test the setting's
    // default again.
    void cleanup() { Settings::global()->remove(Settings::Feature_PdfTableOfContents); }

    void noDocumentSelected()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        // Each page has its own label: the details page uses noDocLabel2, the notes page
        // noDocLabel1. The view is switched first because a label on a page that is not current
        // would not count as shown.
        for (const char *page : {"metadataTab", "notesTab"}) {
            f.pane.setCurrentView(QByteArray(page) == "notesTab" ? DetailsNotesPane::NotesView
                                                                 : DetailsNotesPane::DetailsView);
            const char *label = QByteArray(page) == "notesTab" ? "noDocLabel1" : "noDocLabel2";
            QVERIFY(shown(f.pane, label));
            QCOMPARE(labelText(f.pane, label), QStringLiteral("No documents selected"));
            // Grey on light grey, as drawn.
            const QImage image = f.pane.findChild<QLabel *>(QLatin1String(label))->grab().toImage();
            // Pixel (2, 2) lies in the top left corner, where the background is expected rather
            // than a letter.
            QCOMPARE(image.pixelColor(2, 2), QColor(QStringLiteral("#EDEDED")));
        }
        QVERIFY(!f.pane.documentEditor()->isVisibleTo(&f.pane));
        QVERIFY(!f.pane.notesWidget()->isVisibleTo(&f.pane));
        QVERIFY(!shown(f.pane, "multipleSelectedNotification"));
        // Without a selection the whole pane is disabled, not just its editors;
        // severalDocumentsSelected() checks the opposite.
        QVERIFY(!f.pane.isEnabled());
    }

    // The merge button needs both permission and a fully writable selection. The last row allows
    // merging but includes one read-only document, which takes away the notice as well as the
    // button.
    void severalDocumentsSelected_data()
    {
        QTest::addColumn<bool>("readOnlyAmong");
        QTest::addColumn<bool>("allowMerge");
        QTest::addColumn<bool>("notice");
        QTest::addColumn<bool>("mergeButton");
        QTest::newRow("writable, merge allowed") << false << true << true << true;
        QTest::newRow("writable, no merge") << false << false << true << false;
        QTest::newRow("one read-only") << true << true << false << false;
    }

    void severalDocumentsSelected()
    {
        QFETCH(bool, readOnlyAmong);
        QFETCH(bool, allowMerge);
        QFETCH(bool, notice);
        QFETCH(bool, mergeButton);
        DetailsPaneFixture f;
        QVERIFY(f.show());
        f.pane.setAllowMerge(allowMerge);
        // Two writable documents are common to all rows and the branch below adds a third, which
        // is where the 3 in the expected notice comes from.
        QList<Document::Pointer> selection = {f.add(Document::Book), f.add(Document::Book)};
        if (readOnlyAmong) {
            // Outside every group, as a document of a shared list is.
            Document::Pointer readOnly = Document::create();
            readOnly->setReadOnlyIfNoGroup(true, QStringLiteral("Not yours"));
            selection.append(readOnly);
        } else {
            selection.append(f.add(Document::Book));
        }
        f.mapper.setDocuments(0, selection);

        QVERIFY(f.pane.isEnabled());
        QVERIFY(f.pane.documentEditor()->isVisibleTo(&f.pane));
        QVERIFY(!shown(f.pane, "noDocLabel2"));
        QCOMPARE(shown(f.pane, "multipleSelectedNotification"), notice);
        QCOMPARE(shown(f.pane, "mergeDocuments"), mergeButton);
        if (notice) {
            QCOMPARE(labelText(f.pane, "multipleSelectedLabel"),
                     QStringLiteral("3 documents selected<br>Edits will affect all selected "
                                    "documents."));
            // The notes page carries its own notice, without the count. Its text can be compared
            // here although that page is not the current one.
            QCOMPARE(labelText(f.pane, "multipleSelectedLabelTagsNotes"),
                     QStringLiteral("Edits will affect all selected documents."));
        }
        // The read-only panel takes the place of the editing notice: exactly one of the two is
        // shown in each row.
        QCOMPARE(shown(f.pane, "readOnlyPanel"), readOnlyAmong);
        if (readOnlyAmong) {
            QCOMPARE(f.pane.detailsReadOnlyPanel()
                             ->findChild<QLabel *>(QStringLiteral("readOnlyReason"))
                             ->text(),
                     QStringLiteral("At least one of the selected documents is read only."));
        }
        QVERIFY(!shown(f.pane, "detailsReviewPanel"));
        f.pane.setCurrentView(DetailsNotesPane::NotesView);
        QCOMPARE(shown(f.pane, "multipleSelectedNotificationTagsNotes"), notice);
        QVERIFY(f.pane.notesWidget()->isVisibleTo(&f.pane));
        QVERIFY(!shown(f.pane, "noDocLabel1"));
        // The editor and the merge button were visible before the switch to the notes, so that
        // view is restored before the button is clicked.
        f.pane.setCurrentView(DetailsNotesPane::DetailsView);

        if (mergeButton) {
            QSignalSpy merge(&f.pane, &DetailsNotesPane::mergeDocumentsClicked);
            auto *button = f.pane.findChild<QPushButton *>(QStringLiteral("mergeDocuments"));
            QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            QCOMPARE(merge.count(), 1);
        }
    }

    // Kind 1 is titled Details and kind 2 Notes when the views are built. Contents is not among
    // the kinds: the pane adds it itself when the setting is on and there is more than one view.
    // The row with notes alone has the setting on and still expects no tab bar.
    void tabsFollowTheViews_data()
    {
        QTest::addColumn<QVector<int>>("kinds");
        QTest::addColumn<bool>("tableOfContents");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("tabBar");
        QTest::newRow("details and notes")
                << QVector<int> {1, 2} << true
                << QStringList {QStringLiteral("Details"), QStringLiteral("Notes"),
                                QStringLiteral("Contents")}
                << true;
        QTest::newRow("without a table of contents")
                << QVector<int> {1, 2} << false
                << QStringList {QStringLiteral("Details"), QStringLiteral("Notes")} << true;
        QTest::newRow("notes alone") << QVector<int> {2} << true << QStringList() << false;
        QTest::newRow("details alone") << QVector<int> {1} << false << QStringList() << false;
    }

    void tabsFollowTheViews()
    {
        QFETCH(QVector<int>, kinds);
        QFETCH(bool, tableOfContents);
        QFETCH(QStringList, titles);
        QFETCH(bool, tabBar);
        // Written before the pane exists, so the outcome does not depend on the pane noticing a
        // later change of the setting.
        Settings::global()->setValue(Settings::Feature_PdfTableOfContents, tableOfContents);
        DetailsPaneFixture f;
        QVERIFY(f.show());
        QVector<Filter::DetailView> views;
        for (int kind : kinds)
            views.append(Filter::DetailView(
                    kind, kind == 1 ? QStringLiteral("Details") : QStringLiteral("Notes")));
        f.pane.setViews(views);
        QVERIFY(f.pane.isVisible());
        QCOMPARE(tabs(f.pane)->isVisible(), tabBar);
        // A lone view needs no tabs: its page is taken out of the tab widget and becomes a direct
        // child of the pane.
        if (tabBar)
            QCOMPARE(tabTitles(f.pane), titles);
        else
            QCOMPARE(f.pane.findChild<QWidget *>(kinds.first() == 1 ? "metadataTab" : "notesTab")
                             ->parentWidget(),
                     &f.pane);
        // views() reports the added Contents view too. Kinds 1 and 2 with the setting on give 3,
        // with it off 2, and a single kind gives 1.
        QCOMPARE(f.pane.views().size(), tabBar ? titles.size() : 1);
    }

    void contentsTabWaitsForAnOutline()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        QTabWidget *tabWidget = tabs(f.pane);
        QCOMPARE(tabTitles(f.pane).last(), QStringLiteral("Contents"));
        // Index 2 is Contents, behind Details and Notes. It starts disabled because no outline has
        // been reported yet.
        QVERIFY(!tabWidget->isTabEnabled(2));

        // The current tab stays enabled even without outlines.
        f.pane.setCurrentView(DetailsNotesPane::ContentsView);
        QCOMPARE(f.pane.currentView(), DetailsNotesPane::ContentsView);
        QVERIFY(tabWidget->isTabEnabled(2));
        f.pane.setCurrentView(DetailsNotesPane::DetailsView);
        QVERIFY(!tabWidget->isTabEnabled(2));

        // The signal is emitted here in the widget's place, so no PDF with an outline is needed to
        // test the pane's reaction.
        emit f.pane.bookmarksWidget()->bookmarksAvailableChanged(true);
        QVERIFY(tabWidget->isTabEnabled(2));
        emit f.pane.bookmarksWidget()->bookmarksAvailableChanged(false);
        QVERIFY(!tabWidget->isTabEnabled(2));
    }

    void noViewsHideThePane()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        f.pane.setViews({});
        QVERIFY(!f.pane.isVisible());
        // The test does not call show() again, so setViews() itself has to bring the pane back.
        f.pane.setViews(Filter::View::defaultDetailViews());
        QVERIFY(f.pane.isVisible());
        QCOMPARE(tabs(f.pane)->count(), 3);
    }

    void tabChangesAreRecordedOnce()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        f.mapper.setDocuments(0, {f.add(Document::Book)});
        // Showing the fixture and selecting a document may already have logged something; counting
        // starts from an empty log.
        f.log.clear();
        QTabBar *bar = tabs(f.pane)->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        QCOMPARE(f.pane.currentView(), DetailsNotesPane::NotesView);
        // A second click on the current tab must add nothing. The clicks on tabs 1, 1 and 0
        // therefore give one event, still one, and then two.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        QCOMPARE(tabEvents(f.log), 1);
        QCOMPARE(f.log.fetchEvent(f.log.count() - 1).type(), Event::ChangeTabToNotes);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        QCOMPARE(tabEvents(f.log), 2);
        QCOMPARE(f.log.fetchEvent(f.log.count() - 1).type(), Event::ChangeTabToDetails);
    }

    void tabChangesWithoutALogRecordNothing()
    {
        // Built without the fixture so that the pane has no event log at all; a tab change must
        // still work then.
        DetailsNotesPane pane;
        pane.setViews(Filter::View::defaultDetailViews());
        pane.show();
        QVERIFY(QTest::qWaitForWindowExposed(&pane, TestTime::scaled(5000)));
        QTabBar *bar = tabs(pane)->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(1).center());
        QCOMPARE(pane.currentView(), DetailsNotesPane::NotesView);

        // A log set later records only what comes after.
        FakeEventLog log;
        pane.setEventLog(&log);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(0).center());
        // Two tab changes have happened, but the one to Notes came before the log was set, so just
        // the one to Details is counted.
        QCOMPARE(tabEvents(log), 1);
    }

    void eachWindowTabKeepsThePaneTab()
    {
        DetailsPaneFixture f;
        QVERIFY(f.show());
        const Document::Pointer document = f.add(Document::Book);
        f.mapper.setDocuments(0, {document});
        f.pane.setCurrentView(DetailsNotesPane::NotesView);
        const int viewerTab = f.openViewer(document, QStringLiteral("A paper"));

        // A library document takes its group's views on its first visit.
        f.tabBar.setCurrentIndex(viewerTab);
        auto *page = qobject_cast<PdfViewerTab *>(f.stack.widget(viewerTab));
        QVERIFY(page);
        // There is one pane for all window tabs: on a switch it is moved into the page that
        // becomes current.
        QCOMPARE(f.pane.parentWidget(), page);
        QCOMPARE(tabTitles(f.pane),
                 (QStringList {QStringLiteral("Details"), QStringLiteral("Notes"),
                               QStringLiteral("Contents")}));
        // Window tab 0 was left on Notes and the viewer tab is now on Contents. Going back and
        // forth must bring up each tab's own choice.
        f.pane.setCurrentView(DetailsNotesPane::ContentsView);

        f.tabBar.setCurrentIndex(0);
        QCOMPARE(f.pane.currentView(), DetailsNotesPane::NotesView);
        f.tabBar.setCurrentIndex(viewerTab);
        QCOMPARE(f.pane.currentView(), DetailsNotesPane::ContentsView);

        // Closing the tab that holds the pane leaves the pane alive.
        f.controller.closeViewerTab(viewerTab);
        // The pane was a child of the closed page, and Qt deletes children with their parent, so
        // it must have been moved out before the page went. With window tab 0 current again, its
        // Notes view returns.
        QCOMPARE(f.tabBar.currentIndex(), 0);
        QCOMPARE(f.pane.views().size(), 3);
        QCOMPARE(f.pane.currentView(), DetailsNotesPane::NotesView);
    }

    void webTabsLoadWhenFirstShown()
    {
        ApiTestEnvironment api(QStringLiteral("stale"), QStringLiteral("refresh-1"));
        // Requests for a token are answered with a new pair of tokens and all other paths with the
        // same small page, so what matters below is which paths are asked for and how often.
        api.server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == ApiTestEnvironment::tokenPath())
                return ApiTestEnvironment::tokens(QStringLiteral("fresh"),
                                                  QStringLiteral("refresh-2"));
            return TestHttpServer::text(200, "<html><body>page</body></html>", "text/html");
        });
        // The views below name another host, yet their requests are expected at the local test
        // server: the host is taken from this setting while the path, such as /related, is kept.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(api.server.serverPort()),
                                     Settings::RunOnlyStorage);
        {
            // The inner scope destroys the pane and its web views before the server setting is
            // removed and the server goes away.
            DetailsPaneFixture f;
            QVERIFY(f.show());
            const QVector<Filter::DetailView> views
                    = {Filter::DetailView(1, QStringLiteral("Details")),
                       Filter::DetailView(0, QStringLiteral("Related"),
                                          QUrl(QStringLiteral("https://example.org/related"))),
                       Filter::DetailView(0, QStringLiteral("Stats"),
                                          QUrl(QStringLiteral("https://example.org/stats")))};
            f.pane.setViews(views);
            QCOMPARE(tabTitles(f.pane),
                     (QStringList {QStringLiteral("Details"), QStringLiteral("Related"),
                                   QStringLiteral("Stats"), QStringLiteral("Contents")}));
            // That something does not happen cannot be waited for, so a premature load gets some
            // time to reach the server before the check.
            QTest::qWait(300);
            QVERIFY(api.server.requestsTo("/related").isEmpty());

            const auto loads
                    = [&](const QByteArray &path) { return api.server.requestsTo(path).size(); };
            f.pane.setCurrentTabIndex(1);
            QTRY_COMPARE_WITH_TIMEOUT(loads("/related"), 1, 15000);
            QCOMPARE(loads("/stats"), 0);
            f.pane.setCurrentTabIndex(0);
            f.pane.setCurrentTabIndex(1);
            // Coming back to a loaded tab must not fetch it again; the pause gives an unwanted
            // second request time to arrive.
            QTest::qWait(1000);
            QCOMPARE(loads("/related"), 1);

            // New views mark the pages for loading again.
            f.pane.setCurrentTabIndex(0);
            f.pane.setViews(views);
            f.pane.setCurrentTabIndex(1);
            // The count is cumulative: one load from the first visit and one after the views were
            // set again. The other web tab was never current and stays at 0.
            QTRY_COMPARE_WITH_TIMEOUT(loads("/related"), 2, 15000);
            QCOMPARE(loads("/stats"), 0);
        }
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        OAuth2Authentication *authentication = Singleton<OAuth2Authentication>::instance();
        // The authentication object is shared by the whole run. A token refresh still under way
        // here would lose its server when this function returns and could disturb the next test.
        QVERIFY(TestTime::waitFor([&] { return !authentication->isRunning(); }, 10000));
    }
};

CORVANTA_TEST_CLASS(DetailsNotesPaneTest)
#include "tst_DetailsNotesPane.moc"
