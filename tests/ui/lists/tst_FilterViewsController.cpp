/*
 * Drives a FilterViewsController through a tab bar, a page stack and a details pane, and checks
 * what appears when a collection is chosen or a tab changes. A fixture builds those widgets over a
 * test library; the tests give folders or the library a list of views, and setFilter() turns that
 * list into tabs. The selected tab then decides which page the stack shows and which detail views
 * reach the pane. Web tabs load from a local HTTP server that records requests, so authorised,
 * direct and file loads can be told apart.
 */
#include "common/ApiTestEnvironment.h"
#include "common/ProfileServiceSubstitute.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/TestTime.h"
#include "data/TestLibraryStore.h"
#include "ui/LibraryPaper.h"

#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "remote/OAuth2Authentication.h"
#include "shared/settings/Settings.h"
#include "shared/utils/Singleton.h"
#include "ui/details/DetailsNotesPane.h"
#include "ui/lists/FilterViewsController.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/webViews/WebView.h"

#include <QPointer>
#include <QStackedWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QtTest>

// Records which views a failing page reported offline.
class OfflineRecordingViewsController : public FilterViewsController
{
public:
    using FilterViewsController::FilterViewsController;
    void webViewIsOffline(int index) override
    {
        // The index is noted first and the call is still forwarded, so the controller goes on
        // behaving as it would without the recorder.
        offline.append(index);
        FilterViewsController::webViewIsOffline(index);
    }
    QList<int> offline;
};

// The views controller as the main window builds it: a tab bar and a stack
// above the documents page, the details pane beside, over a real library.
struct FilterViewsFixture
{
    // The initialiser list leaves out store, which is default-constructed before library because
    // it is declared earlier; groupFromId(0) depends on that.
    FilterViewsFixture()
        : profiles(new ProfileServiceSubstitute)
        , library(qobject_cast<LibraryGroup *>(store->groupFromId(0)))
    {
        // Installed before the controller is constructed, so a lookup of the profile service
        // during construction already finds the substitute. It stays in force until the destructor
        // clears it.
        IProfileService::setOverwritten(profiles);
        auto *layout = new QVBoxLayout(&window);
        tabBar = new QTabBar(&window);
        stack = new QStackedWidget(&window);
        // Created without a parent; addWidget() hands the page to the stack, which belongs to the
        // window, so nothing here has to delete it.
        documentsPage = new QWidget;
        stack->addWidget(documentsPage);
        layout->addWidget(tabBar);
        layout->addWidget(stack);
        pane = new DetailsNotesPane(&window);
        layout->addWidget(pane);
        controller = new OfflineRecordingViewsController(tabBar, stack, documentsPage, pane,
                                                         Account(), &window);
        window.resize(700, 700);
    }
    ~FilterViewsFixture()
    {
        // A destructor body runs before the members are destroyed, so the controller goes while
        // the tab bar, stack, pane and library it was given still exist. The profile substitute is
        // withdrawn after that.
        delete controller;
        IProfileService::setOverwritten({});
    }

    Folder *addFolder(const QString &name, Filter *parent = nullptr)
    {
        // Without a parent argument the library itself becomes the parent. A top-level folder is
        // thus one step below the library, and a folder created with another folder as parent is
        // two steps below it.
        auto *folder = new Folder(name, parent ? parent : library, library, nullptr, false);
        library->addFolders({folder});
        return folder;
    }

    QStringList tabTitles() const
    {
        QStringList titles;
        for (int i = 0; i < tabBar->count(); ++i)
            titles.append(tabBar->tabText(i));
        return titles;
    }

    static Filter::View documents(const QString &title,
                                  const QVector<Filter::DetailView> &details = {})
    {
        return Filter::View(Filter::View::DocumentList, title, QUrl(), details);
    }
    // The single detail view has a title of its own, which lets a test see from the pane alone
    // that the web tab's details arrived.
    static Filter::View web(const QString &title, const QUrl &url)
    {
        return Filter::View(Filter::View::WebPage, title, url,
                            {Filter::DetailView(1, QStringLiteral("Web details"))});
    }

    // Members are destroyed in reverse order, so the window and its remaining child widgets go
    // before the store whose library they show. Keep store above library and window.
    IProfileService::Pointer profiles;
    TestLibraryStore store;
    LibraryGroup *library;
    QWidget window;
    QTabBar *tabBar;
    QStackedWidget *stack;
    QWidget *documentsPage;
    DetailsNotesPane *pane;
    OfflineRecordingViewsController *controller;
};

class FilterViewsControllerTest : public QObject
{
    Q_OBJECT

private:
    // The items a request carried, in its query or in its form body.
    static QMap<QString, QString> sentItems(const TestHttpServer::Request &request)
    {
        // Both places are parsed alike and merged. The body comes first and the query second, and
        // insert() replaces an earlier value, so the query wins when a name occurs in both.
        QMap<QString, QString> items;
        // For "/inside?x=1" the mark is at 7 and mid(8) yields "x=1". Without a question mark
        // indexOf() gives -1 and just the body is parsed.
        const int mark = request.target.indexOf('?');
        QList<QUrlQuery> queries {QUrlQuery(QString::fromUtf8(request.body))};
        if (mark >= 0)
            queries.append(QUrlQuery(QString::fromUtf8(request.target.mid(mark + 1))));
        for (const QUrlQuery &query : queries) {
            // FullyDecoded turns percent escapes back into characters, so b=two%20words is stored
            // as "two words".
            for (const auto &item : query.queryItems(QUrl::FullyDecoded))
                items.insert(item.first, item.second);
        }
        return items;
    }

private slots:
    // QtTest calls this after each test function, also after a failed one, so the server address
    // set by the web test does not carry over to the next.
    void cleanup() { Settings::global()->remove(Settings::CorvantaWeb_Server); }

    void viewsComeFromTheNearestCollectionWithViews()
    {
        FilterViewsFixture f;
        const QVector<Filter::DetailView> details {Filter::DetailView(1, QStringLiteral("Info")),
                                                   Filter::DetailView(2, QStringLiteral("Notes"))};
        f.library->setViews({FilterViewsFixture::documents(QStringLiteral("Papers"), details),
                             FilterViewsFixture::documents(QStringLiteral("Second"))});
        Folder *first = f.addFolder(QStringLiteral("First"));
        Folder *inner = f.addFolder(QStringLiteral("Inner"), first);
        Folder *other = f.addFolder(QStringLiteral("Other"));

        // Neither Inner nor First has views, so the search climbs from Inner over First to the
        // library. filter() reports where the views were found, not the folder that was selected.
        f.controller->setFilter(inner);
        QCOMPARE(f.controller->filter(), static_cast<Filter *>(f.library));
        QCOMPARE(f.tabTitles(), (QStringList {QStringLiteral("Papers"), QStringLiteral("Second")}));
        QVERIFY(!f.tabBar->isHidden());
        QCOMPARE(f.stack->currentWidget(), f.documentsPage);
        // The pane adds its Contents tab to the given ones.
        QCOMPARE(f.pane->views().mid(0, 2), details);

        // Another folder of the same collection rebuilds nothing.
        f.tabBar->setTabText(0, QStringLiteral("untouched"));
        // Created after the tabs were built, so it counts just the changes caused by the second
        // setFilter(). The altered tab text is a marker that a rebuild would overwrite with
        // "Papers".
        QSignalSpy tabChanges(f.tabBar, &QTabBar::currentChanged);
        f.controller->setFilter(other);
        QCOMPARE(f.tabBar->tabText(0), QStringLiteral("untouched"));
        QCOMPARE(tabChanges.count(), 0);

        // Each tab hands its own detail views to the pane.
        f.tabBar->setCurrentIndex(1);
        // The second view has no detail views, and the pane then lists none at all, not even its
        // Contents tab.
        QCOMPARE(f.pane->views(), QVector<Filter::DetailView>());
        f.tabBar->setCurrentIndex(0);
        QCOMPARE(f.pane->views().mid(0, 2), details);
    }

    void theTabIndexCarriesOverToTheNextCollection()
    {
        FilterViewsFixture f;
        Folder *three = f.addFolder(QStringLiteral("Three"));
        Folder *two = f.addFolder(QStringLiteral("Two"));
        Folder *one = f.addFolder(QStringLiteral("One"));
        three->setViews({FilterViewsFixture::documents(QStringLiteral("A")),
                         FilterViewsFixture::documents(QStringLiteral("B")),
                         FilterViewsFixture::documents(QStringLiteral("C"))});
        two->setViews({FilterViewsFixture::documents(QStringLiteral("D")),
                       FilterViewsFixture::documents(QStringLiteral("E"))});
        one->setViews({FilterViewsFixture::documents(QStringLiteral("F"))});

        // Index 1 exists in both of the first two lists, so the selection moves by position from B
        // to E although the titles differ. The last list has one view, so index 1 is out of range
        // and the selection falls back to 0.
        f.controller->setFilter(three);
        f.tabBar->setCurrentIndex(1);
        f.controller->setFilter(two);
        QCOMPARE(f.tabTitles(), (QStringList {QStringLiteral("D"), QStringLiteral("E")}));
        QCOMPARE(f.tabBar->currentIndex(), 1);

        f.controller->setFilter(one);
        QCOMPARE(f.tabTitles(), QStringList {QStringLiteral("F")});
        QCOMPARE(f.tabBar->currentIndex(), 0);
        QVERIFY(f.tabBar->isHidden());
    }

    void aChainWithoutViewsShowsOneDocumentsTab()
    {
        FilterViewsFixture f;
        f.library->setViews({FilterViewsFixture::documents(QStringLiteral("Papers")),
                             FilterViewsFixture::documents(QStringLiteral("Second"))});
        // Starting from two visible tabs gives the later checks their meaning: the old tabs have
        // to be replaced and the bar hidden again.
        f.controller->setFilter(f.library);
        QVERIFY(!f.tabBar->isHidden());

        // With no parent, the search upwards ends without finding views. The controller then
        // reports no filter but still supplies one default tab.
        Folder loose(QStringLiteral("Loose"), nullptr, nullptr, nullptr, false);
        f.controller->setFilter(&loose);
        QCOMPARE(f.controller->filter(), static_cast<Filter *>(nullptr));
        QCOMPARE(f.tabTitles(), QStringList {QStringLiteral("Documents")});
        QVERIFY(f.tabBar->isHidden());
        QCOMPARE(f.stack->currentWidget(), f.documentsPage);
    }

    void titlesShowTheCounts_data()
    {
        // A count appears in brackets and a zero count as nothing, with the spaces around it kept:
        // "Docs %u" with 0 unread gives "Docs " with its trailing space. %t adds both counts, so 2
        // and 1 give (3). In "100%% %x%" the doubled sign becomes one, the unknown %x vanishes and
        // the lone last sign stays.
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("unread");
        QTest::addColumn<int>("read");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unread") << "Docs %u" << 3 << 1 << "Docs (3)";
        QTest::newRow("none unread") << "Docs %u" << 0 << 2 << "Docs ";
        QTest::newRow("total") << "%t all" << 2 << 1 << "(3) all";
        QTest::newRow("empty") << "%t all" << 0 << 0 << " all";
        QTest::newRow("percent") << "100%% %x%" << 1 << 0 << "100% %";
    }

    void titlesShowTheCounts()
    {
        QFETCH(QString, title);
        QFETCH(int, unread);
        QFETCH(int, read);
        QFETCH(QString, shown);
        FilterViewsFixture f;
        Folder *folder = f.addFolder(QStringLiteral("Counted"));
        // The first papers are unread and the rest read: with unread 3 and read 1, indexes 0 to 2
        // get ReadField false and index 3 gets true.
        for (int i = 0; i < unread + read; ++i) {
            const Document::Pointer paper = addLibraryPaper(f.library, Document::JournalArticle,
                                                            {{Document::ReadField, i >= unread}});
            folder->addDocument(paper);
        }
        folder->setViews(
                {FilterViewsFixture::documents(title), FilterViewsFixture::web(title, QUrl())});
        f.controller->setFilter(folder);
        // Web page titles keep their escapes.
        QCOMPARE(f.tabTitles(), (QStringList {shown, title}));
    }

    void titlesFollowTheUnreadCount()
    {
        FilterViewsFixture f;
        Folder *folder = f.addFolder(QStringLiteral("Counted"));
        const Document::Pointer first = addLibraryPaper(f.library, Document::JournalArticle);
        const Document::Pointer second = addLibraryPaper(f.library, Document::JournalArticle);
        folder->addDocument(first);
        folder->addDocument(second);
        folder->setViews({FilterViewsFixture::documents(QStringLiteral("Docs %u of %t"))});
        f.controller->setFilter(folder);
        // Neither paper was given a ReadField, and such papers count as unread.
        QCOMPARE(f.tabBar->tabText(0), QStringLiteral("Docs (2) of (2)"));

        // The change is made on the document, not on the folder, and the title is polled because
        // it may follow from the event loop. Once both are read, %u leaves nothing, hence the two
        // spaces in the last text.
        first->setFieldValue(Document::ReadField, true);
        QTRY_COMPARE(f.tabBar->tabText(0), QStringLiteral("Docs (1) of (2)"));
        second->setFieldValue(Document::ReadField, true);
        QTRY_COMPARE(f.tabBar->tabText(0), QStringLiteral("Docs  of (2)"));
    }

    void webTabsLoadAFreshViewEachTime()
    {
        // Declared outside the inner block, so the server outlives the fixture and its web views.
        ApiTestEnvironment api;
        // Token requests get a token pair, which puts "fresh" into the authorised request's
        // header. Other paths all get the same small page, so the checks tell pages apart by path
        // alone.
        api.server.setHandler([](const TestHttpServer::Request &request) {
            if (request.path() == ApiTestEnvironment::tokenPath())
                return ApiTestEnvironment::tokens(QStringLiteral("fresh"),
                                                  QStringLiteral("refresh-2"));
            return TestHttpServer::text(200, "<html><body>page</body></html>", "text/html");
        });
        // Service requests go to the server configured here. That is why the overview page, whose
        // URL names another host, is still expected at the local server.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(api.server.serverPort()),
                                     Settings::RunOnlyStorage);
        QTemporaryDir dir;
        QFile local(dir.filePath(QStringLiteral("local.html")));
        QVERIFY(local.open(QIODevice::WriteOnly));
        local.write("<html><body>local</body></html>");
        local.close();
        const QUrl localUrl = QUrl::fromLocalFile(local.fileName());
        {
            FilterViewsFixture f;
            // Owned by the test, as a collection owns its views' objects.
            QScopedPointer<JSGeneral> internal(new JSGeneral);
            // A guarded pointer becomes null once its object is deleted, so it shows whether
            // closing a web view also destroyed the script object.
            const QPointer<JSGeneral> internalAlive = internal.data();
            internal->setOpenLinksInternallyByDefault(true);
            Filter::View internalView = FilterViewsFixture::web(
                    QStringLiteral("Internal"), api.server.url(QStringLiteral("/inside?x=1")));
            internalView.m_scriptObject = internal.data();
            f.library->setViews(
                    {FilterViewsFixture::documents(QStringLiteral("Documents")),
                     FilterViewsFixture::web(
                             QStringLiteral("Overview"),
                             QUrl(QStringLiteral(
                                     "https://example.org/overview?a=1&b=two%20words"))),
                     FilterViewsFixture::web(QStringLiteral("Local"), localUrl), internalView});
            f.controller->setFilter(f.library);
            f.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
            QCOMPARE(f.controller->currentWebView(), static_cast<WebView *>(nullptr));

            const auto loads
                    = [&](const QByteArray &path) { return api.server.requestsTo(path).size(); };
            f.tabBar->setCurrentIndex(1);
            QPointer<WebView> first = f.controller->currentWebView();
            QVERIFY(first);
            QCOMPARE(f.pane->views().first().m_title, QStringLiteral("Web details"));
            QTRY_COMPARE_WITH_TIMEOUT(loads("/overview"), 1, 15000);
            // Through the service's authorised path, with the query items.
            const TestHttpServer::Request overview = api.server.requestsTo("/overview").first();
            QCOMPARE(overview.header("Authorization"), QByteArray("Bearer fresh"));
            const QMap<QString, QString> items = sentItems(overview);
            QCOMPARE(items.value(QStringLiteral("a")), QStringLiteral("1"));
            QCOMPARE(items.value(QStringLiteral("b")), QStringLiteral("two words"));

            f.tabBar->setCurrentIndex(0);
            QCOMPARE(f.stack->currentWidget(), f.documentsPage);
            QCOMPARE(f.controller->currentWebView(), static_cast<WebView *>(nullptr));
            // The old view may be deleted later from the event loop, so this waits for the guarded
            // pointer to clear. Returning to the tab must then create another view and request the
            // page again, which brings the count to 2.
            QTRY_VERIFY(!first);
            f.tabBar->setCurrentIndex(1);
            QVERIFY(f.controller->currentWebView());
            QTRY_COMPARE_WITH_TIMEOUT(loads("/overview"), 2, 15000);

            // A local page is loaded as it is, without the service.
            const int requests = api.server.requestCount();
            f.tabBar->setCurrentIndex(2);
            WebView *localView = f.controller->currentWebView();
            QTRY_COMPARE_WITH_TIMEOUT(localView->url(), localUrl, 15000);
            // Equal counts show that the file reached the view without a request, be it for the
            // page or for a token.
            QCOMPARE(api.server.requestCount(), requests);

            // A page that asks for internal links gets its URL itself, and
            // keeps its script object across tab changes.
            for (int round = 1; round <= 2; ++round) {
                f.tabBar->setCurrentIndex(3);
                const QPointer<WebView> view = f.controller->currentWebView();
                QCOMPARE(view->corvantaScriptObject(), internal.data());
                // Each round opens a new view, so the number of requests equals the round: 1 after
                // the first visit, 2 after the second.
                QTRY_COMPARE_WITH_TIMEOUT(loads("/inside"), round, 15000);
                f.tabBar->setCurrentIndex(0);
                QTRY_VERIFY(!view);
                QVERIFY(internalAlive);
            }
            // Unlike the overview request, whose items may come in a form body, this one has to be
            // a GET with its query in the target and an empty body. The prefix check leaves room
            // for more after x=1.
            const TestHttpServer::Request inside = api.server.requestsTo("/inside").last();
            QCOMPARE(inside.method, QByteArray("GET"));
            QVERIFY2(inside.target.startsWith("/inside?x=1"), inside.target.constData());
            QVERIFY(inside.body.isEmpty());
            QVERIFY(f.controller->offline.isEmpty());
        }
        // The authentication object is a singleton that outlives this test, while the server goes
        // at its end. Waiting keeps a running token request from reaching into the next test.
        OAuth2Authentication *authentication = Singleton<OAuth2Authentication>::instance();
        QVERIFY(TestTime::waitFor([&] { return !authentication->isRunning(); }, 10000));
    }

    void aFailedLoadReportsTheViewOffline()
    {
        QTemporaryDir dir;
        FilterViewsFixture f;
        // The directory exists but the file was not written, so the load fails without any
        // network. The failure arrives asynchronously and carries the tab index, here 1.
        f.library->setViews(
                {FilterViewsFixture::documents(QStringLiteral("Documents")),
                 FilterViewsFixture::web(QStringLiteral("Missing"),
                                         QUrl::fromLocalFile(dir.filePath("missing.html")))});
        f.controller->setFilter(f.library);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window, TestTime::scaled(5000)));
        f.tabBar->setCurrentIndex(1);
        QTRY_COMPARE_WITH_TIMEOUT(f.controller->offline, QList<int> {1}, 15000);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
CORVANTA_TEST_CLASS(FilterViewsControllerTest)
#include "tst_FilterViewsController.moc"
