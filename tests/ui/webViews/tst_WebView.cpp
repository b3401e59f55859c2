/*
 * Drives the web view against two local HTTP servers and checks what goes over the wire, what the
 * page ends up showing and what is handed to the desktop. Before a test, init() starts the
 * account's server and a foreign one and points the program's server setting at the first;
 * cleanup() waits for token renewal to stop and takes both down. The servers choose their reply by
 * path, so a test picks its situation through the URL it loads, while m_nextToken and
 * m_tokenStatus steer the token endpoint. Loading is asynchronous: a wait for a signal, a request
 * or the page's text has to come between a load and the checks that depend on it.
 */
#include "ui/MenuClicks.h"
#include "common/ApiTestEnvironment.h"
#include "common/QtWarningCapture.h"
#include "common/RecordingDesktopOpener.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"
#include "common/WebPageClicks.h"

#include "shared/settings/Settings.h"
#include "shared/utils/CorvantaUrl.h"
#include "shared/utils/Singleton.h"
#include "ui/webViews/AdjustWebViewToContents.h"
#include "data/GenericLinkHandler.h"
#include "ui/webViews/JSGeneral.h"
#include "citationFormat/WebEnginePage.h"
#include "ui/webViews/WebView.h"
#include "ui/webViews/WebViewFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QUrlQuery>
#include <QtTest>

#include <memory>
#include <optional>

// Views are shown on the offscreen platform, which has no OpenGL: the engine
// draws in software. It decides when it first starts, so before any test of
// the run uses it.
static void useSoftwareRenderingForWebViewTests()
{
    // A value already set in the environment wins, so another backend can be chosen from outside.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
}
// Runs the function while the program's static objects are initialised, before main() and so
// before a QApplication exists.
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForWebViewTests)

// A link handler that writes down what it was offered and takes the links of
// one scheme.
class RecordingWebLinkHandler : public GenericLinkHandler
{
public:
    // The journal is borrowed, not owned. Several handlers can write to the same list, which then
    // shows the order in which they were asked; it has to live as long as links can reach them.
    RecordingWebLinkHandler(const QString &scheme, QStringList *journal, const QString &name)
        : m_scheme(scheme)
        , m_journal(journal)
        , m_name(name)
    { }

    using GenericLinkHandler::handle;
    Result handle(const CorvantaUrl &link) override
    {
        m_journal->append(m_name + QLatin1Char(' ') + link.sourceString());
        return link.toUrl().scheme() == m_scheme ? Handled : Ignored;
    }

private:
    QString m_scheme;
    QStringList *m_journal;
    QString m_name;
};

// QtTest runs the private slots as tests, and a slot ending in _data fills the table for the test
// it is named after. init() and cleanup() run around each row as well, so what one row changes in
// the servers or the token does not carry over to the next.
class WebViewTest : public QObject
{
    Q_OBJECT

private:
    // The account's server (https, with the token endpoint) and a second
    // origin, with the access token the next renewal hands out.
    std::unique_ptr<ApiTestEnvironment> m_api;
    // Held by pointer, like the account's server, so that init() can start a new one and the
    // request counts in the tests begin at zero.
    std::unique_ptr<TestHttpServer> m_foreign;
    // Read when the token request arrives, not when the handler is set, so a test can change it
    // between two loads to tell the renewals apart.
    QString m_nextToken = QStringLiteral("renewed-1");
    // With 200 the renewal succeeds; another value becomes the status of an error reply. The tests
    // use 401 for a refusal, after which the page is still requested, and 500 for a failure that
    // leads to the error page.
    int m_tokenStatus = 200;

    // The fixed title "page" matters: bridgeServesOwnPagesOnly() reads it to see that no script
    // has changed it.
    static TestHttpServer::Response page(const QByteArray &body)
    {
        TestHttpServer::Response response = TestHttpServer::text(
                200, "<html><head><title>page</title></head><body>" + body + "</body></html>",
                "text/html");
        // Keeps the engine from answering a repeated load out of its cache, in which case the
        // request would be missing from the server's log.
        response.header("Cache-Control", "no-store");
        return response;
    }

    // Paths without a branch of their own, such as /form and /page, get the plain "own" page with
    // status 200. The method reads the members at the time of the request and needs m_foreign for
    // the addresses of the other origin.
    TestHttpServer::Response serveOwn(const TestHttpServer::Request &request)
    {
        if (request.path() == ApiTestEnvironment::tokenPath()) {
            if (m_tokenStatus == 200)
                return ApiTestEnvironment::tokens(m_nextToken, QStringLiteral("refresh-2"));
            return ApiTestEnvironment::json(
                    m_tokenStatus, QVariantMap {{QStringLiteral("error"), QStringLiteral("no")}});
        }
        if (request.path() == "/redirect")
            return TestHttpServer::redirect(302,
                                            m_foreign->url(QStringLiteral("/landing")).toEncoded());
        // Leaves the request without a reply, so that the view's own time-out has to end the load.
        if (request.path() == "/hang") {
            TestHttpServer::Response response;
            response.hang = true;
            return response;
        }
        // Late enough for a second load to begin while this one is still pending.
        if (request.path() == "/slow") {
            TestHttpServer::Response response = page("slow");
            response.delayMs = 1500;
            return response;
        }
        // The version comes back through a callback, not as a return value. The page therefore
        // puts it in its title, where the test can poll for it.
        if (request.path() == "/bridge")
            return page("<script>function webChannelReadyCallback(object) {"
                        " object.apiVersion(function(v) { document.title = 'api ' + v; }); }"
                        "</script>bridge");
        // Both %1 places receive the same foreign address, once for a small link and once for a
        // large one. The style gives the small links 40 pixels of height each, so four of them
        // take 160 and the middle of the 300 pixel link lies a little over 310 down, inside the
        // 400 pixel high view.
        if (request.path() == "/links")
            return page(QStringLiteral("<style>a{display:block;height:40px}</style>"
                                       "<a id=\"http\" href=\"%1\">http</a>"
                                       "<a id=\"https\" href=\"https://127.0.0.1:9/x\">https</a>"
                                       "<a id=\"mailto\" href=\"mailto:ada@example.org\">m</a>"
                                       "<a id=\"retry\" href=\"action://retry\">retry</a>"
                                       "<a id=\"big\" href=\"%1\" style=\"display:block;"
                                       "width:400px;height:300px\">big</a>")
                                .arg(m_foreign->url(QStringLiteral("/linked")).toString())
                                .toUtf8());
        return page("own");
    }

    // Needs no state of the test, hence static. Its /bridge page would change the title to
    // "reached" if the script object were connected there, which makes an unwanted connection
    // visible.
    static TestHttpServer::Response serveForeign(const TestHttpServer::Request &request)
    {
        if (request.path() == "/bridge")
            return page("<script>function webChannelReadyCallback(object) {"
                        " document.title = 'reached'; }</script>foreign");
        return page("foreign");
    }

    QUrl ownUrl(const QString &path) const { return m_api->server.url(path); }

    static QVariant evaluate(QWebEngineView &view, const QString &script)
    {
        return WebPageClicks::evaluate(view, script);
    }

    static bool clickElement(QWebEngineView &view, const QString &id,
                             Qt::MouseButton button = Qt::LeftButton, QPoint *at = nullptr)
    {
        return WebPageClicks::clickElement(view, id, button, at);
    }

    // document.body can be null while a page is being replaced. The empty string then lets a
    // polling check go on instead of ending in a script error.
    static QString bodyText(QWebEngineView &view)
    {
        return evaluate(view, QStringLiteral("document.body ? document.body.innerText : ''"))
                .toString();
    }

    // The spy is created here, so a contentReady emitted earlier is missed. Call this right after
    // load(), before the event loop runs again. It returns false when the time is up.
    static bool waitForContent(WebView &view, int timeoutMs = 20000)
    {
        QSignalSpy ready(&view, &WebView::contentReady);
        return ready.wait(timeoutMs);
    }

    // A view shown on screen, as the tabs show theirs.
    static std::unique_ptr<WebView> makeView()
    {
        auto view = std::make_unique<WebView>();
        view->resize(600, 400);
        view->show();
        return view;
    }

private slots:
    void init()
    {
        m_nextToken = QStringLiteral("renewed-1");
        m_tokenStatus = 200;
        // The environment begins with the access token "stale". Tests that expect "renewed-1" in a
        // request thereby prove that the token was renewed before the page was asked for.
        m_api = std::make_unique<ApiTestEnvironment>(QStringLiteral("stale"),
                                                     QStringLiteral("refresh-1"));
        m_api->server.setHandler(
                [this](const TestHttpServer::Request &request) { return serveOwn(request); });
        m_foreign = std::make_unique<TestHttpServer>();
        m_foreign->setHandler(&WebViewTest::serveForeign);
        // The value contains the server's port, so the server has to exist first.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("127.0.0.1:%1").arg(m_api->server.serverPort()),
                                     Settings::RunOnlyStorage);
    }

    void cleanup()
    {
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        OAuth2Authentication *authentication = Singleton<OAuth2Authentication>::instance();
        // A renewal still under way talks to the account's server, so it has to end before that
        // server is destroyed.
        QVERIFY(TestTime::waitFor([&] { return !authentication->isRunning(); }, 10000));
        m_foreign.reset();
        m_api.reset();
    }

    // Path and query play no part in the comparison, but scheme and port do: the same address with
    // the foreign port or with http is no longer the own origin. Among local files, offline.html
    // counts as a trusted page while /etc/hostname does not.
    void ownOriginIsTheAccountServer()
    {
        WebView view;
        QCOMPARE(view.urlFromPath(QStringLiteral("/p")), ownUrl(QStringLiteral("/p")));
        QVERIFY(view.isOwnOrigin(ownUrl(QStringLiteral("/other?x=1"))));
        QUrl otherPort = ownUrl(QStringLiteral("/p"));
        otherPort.setPort(m_foreign->serverPort());
        QVERIFY(!view.isOwnOrigin(otherPort));
        QUrl plain = ownUrl(QStringLiteral("/p"));
        plain.setScheme(QStringLiteral("http"));
        QVERIFY(!view.isOwnOrigin(plain));
        QVERIFY(view.isTrustedPage(WebView::fromLocalFile(QStringLiteral("offline.html"))));
        QVERIFY(!view.isTrustedPage(QUrl::fromLocalFile(QStringLiteral("/etc/hostname"))));
    }

    // QMap iterates in key order, so the body lists a, b key, z whatever the order of insertion.
    // Keys and values are percent-encoded as UTF-8, with a space as %20 and not as a plus sign. A
    // byte array ends at its first null byte: the 7 bytes of "cut\0off" become "cut".
    void formBodies()
    {
        QMap<QString, QVariant> map;
        map.insert(QStringLiteral("b key"), QStringLiteral("x y"));
        map.insert(QStringLiteral("a"), QStringLiteral("\u00e9"));
        map.insert(QStringLiteral("z"), QByteArray("cut\0off", 7));
        QCOMPARE(WebView::httpParametersToString(map).toByteArray(),
                 QByteArray("a=%C3%A9&b%20key=x%20y&z=cut"));
        QCOMPARE(WebView::httpParametersToString({}).toByteArray(), QByteArray());
    }

    void authorisedFormLoad_data()
    {
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<QByteArray>("authorization");
        QTest::newRow("renewed") << 200 << QByteArray("Bearer renewed-1");
        // A refused renewal does not stop the load: the form is still sent, with a Bearer header
        // that carries no token.
        QTest::newRow("renewal refused") << 401 << QByteArray("Bearer");
    }

    void authorisedFormLoad()
    {
        QFETCH(int, tokenStatus);
        QFETCH(QByteArray, authorization);
        m_tokenStatus = tokenStatus;

        auto view = makeView();
        QMap<QString, QVariant> post;
        post.insert(QStringLiteral("title"), QStringLiteral("a b"));
        post.insert(QStringLiteral("author"), QStringLiteral("\u00e9"));
        // The length is given because a plain C string would end at the null byte: 4 bytes of
        // "kept", the null and 7 of "dropped" make 12. The body is then expected to hold just
        // "kept".
        post.insert(QStringLiteral("note"), QByteArray("kept\0dropped", 12));
        QMap<QString, QVariant> get {{QStringLiteral("page"), 2}};
        view->load(QStringLiteral("/form"), post, get);
        QVERIFY(waitForContent(*view));

        const QList<TestHttpServer::Request> received = m_api->server.requestsTo("/form");
        QCOMPARE(received.size(), 1);
        const TestHttpServer::Request &request = received.first();
        QCOMPARE(request.method, QByteArray("POST"));
        // Trimmed because without a token a blank may be left after "Bearer".
        QCOMPARE(request.header("Authorization").trimmed(), authorization);
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
        QCOMPARE(request.body, QByteArray("author=%C3%A9&note=kept&title=a%20b"));
        // The get parameters travel in the query of the request target even though the method is
        // POST; the number 2 arrives as text.
        QCOMPARE(
                QUrlQuery(QUrl::fromEncoded(request.target)).queryItemValue(QStringLiteral("page")),
                QStringLiteral("2"));
        // One load costs one renewal, also when the renewal is refused.
        QCOMPARE(m_api->server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 1);
        QCOMPARE(bodyText(*view), QStringLiteral("own"));
    }

    void otherOriginsGetNoToken_data()
    {
        QTest::addColumn<bool>("redirected");
        QTest::newRow("opened directly") << false;
        QTest::newRow("redirected by the own server") << true;
    }

    // In the redirected case a single load crosses from the own server to the foreign one. The
    // first request must carry the token and the second must not, although the engine follows the
    // redirect by itself.
    void otherOriginsGetNoToken()
    {
        QFETCH(bool, redirected);
        auto view = makeView();
        if (redirected)
            view->load(ownUrl(QStringLiteral("/redirect")));
        else
            view->load(m_foreign->url(QStringLiteral("/landing")));
        QTRY_COMPARE_WITH_TIMEOUT(m_foreign->requestsTo("/landing").size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(bodyText(*view), QStringLiteral("foreign"), 20000);

        QVERIFY(m_foreign->requestsTo("/landing").first().header("Authorization").isNull());
        const QList<TestHttpServer::Request> own = m_api->server.requestsTo("/redirect");
        QCOMPARE(own.size(), redirected ? 1 : 0);
        if (redirected)
            QCOMPARE(own.first().header("Authorization"), QByteArray("Bearer renewed-1"));
        QCOMPARE(view->url().path(), QStringLiteral("/landing"));
        // Counted again at the end, so that a repeated load of the foreign page during the checks
        // above would be noticed.
        QCOMPARE(m_foreign->requestsTo("/landing").size(), 1);
    }

    // Covers three situations: an own page in a new view, a foreign page in a new view, and a
    // foreign page in a view that was connected before. The last one shows that the object does
    // not survive the change of origin.
    void bridgeServesOwnPagesOnly()
    {
        auto view = makeView();
        view->load(ownUrl(QStringLiteral("/bridge")));
        QVERIFY(waitForContent(*view));
        QTRY_COMPARE_WITH_TIMEOUT(view->title(), QStringLiteral("api 1"), 10000);

        auto foreignView = makeView();
        foreignView->load(m_foreign->url(QStringLiteral("/bridge")));
        QVERIFY(waitForContent(*foreignView));
        // Long enough for the connect script's retries.
        QTest::qWait(1000);
        // typeof gives "undefined" for a name that was never declared, where naming the variable
        // directly would throw an error.
        QCOMPARE(evaluate(*foreignView, QStringLiteral("typeof corvantaDorazerChannel")).toString(),
                 QStringLiteral("undefined"));
        QCOMPARE(foreignView->title(), QStringLiteral("page"));

        // The own view loses its object on its way to the other origin.
        view->load(m_foreign->url(QStringLiteral("/bridge")));
        QVERIFY(waitForContent(*view));
        QTest::qWait(1000);
        QCOMPARE(evaluate(*view, QStringLiteral("typeof corvantaDorazerChannel")).toString(),
                 QStringLiteral("undefined"));
    }

    void rootObjectOperations()
    {
        WebView view;
        JSGeneral *root = view.corvantaScriptObject();
        QVERIFY(root);
        QCOMPARE(root->parent(), &view);
        QCOMPARE(root->apiVersion(), 1);
        QCOMPARE(root->callerJS(), nullptr);

        {
            // Asking for an unknown module returns null either way. With false as second argument
            // it stays silent; by default it adds one warning, so the count goes from 0 to 1. The
            // block ends the capture before the calls that follow.
            QtWarningCapture warnings;
            QCOMPARE(root->module(QStringLiteral("error"), false), nullptr);
            QCOMPARE(QtWarningCapture::messages(), QStringList());
            QCOMPARE(root->module(QStringLiteral("error")), nullptr);
            QCOMPARE(QtWarningCapture::messages().size(), 1);
            QVERIFY(QtWarningCapture::messages().first().startsWith(
                    QLatin1String("Requested module")));
            QVERIFY(QtWarningCapture::messages().first().contains(QLatin1String("\"error\"")));
        }
        QObject first;
        QObject second;
        root->addModule(QStringLiteral("error"), &first);
        // Adding a module under a name already in use replaces the earlier one.
        root->addModule(QStringLiteral("error"), &second);
        QCOMPARE(root->module(QStringLiteral("error")), &second);

        QSignalSpy resized(root, &JSGeneral::resizeRequested);
        // Resizing is off until setCanResize(true). A refused call returns false and emits
        // nothing, so the signal count tells the two cases apart.
        QVERIFY(!root->resize(300, 200));
        QCOMPARE(resized.count(), 0);
        root->setCanResize(true);
        QVERIFY(root->resize(300, 200));
        QCOMPARE(resized.count(), 1);
        QCOMPARE(resized.first().at(0).toSize(), QSize(300, 200));
    }

    // Web and mail addresses go to the desktop; local files, shares, scripts and the program's own
    // scheme are dropped.
    void openUrlSchemes_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://example.org/a" << true;
        QTest::newRow("http") << "http://example.org/a" << true;
        QTest::newRow("mailto") << "mailto:ada@example.org" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("program scheme") << "corvanta://open-url#x" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("smb") << "smb://host/share" << false;
    }

    void openUrlSchemes()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        // Created before the call so that it records what openUrl() hands to the desktop.
        RecordingDesktopOpener desktop;
        JSGeneral root;
        root.openUrl(url);
        QCOMPARE(desktop.opened, opened ? QList<QUrl> {QUrl(url)} : QList<QUrl>());
    }

    void onlyTheLastOfTwoLoadsFinishes()
    {
        auto view = makeView();
        QSignalSpy ready(view.get(), &WebView::contentReady);
        view->load(ownUrl(QStringLiteral("/slow")));
        // The first request must have reached the server before the second load starts; otherwise
        // it might be replaced before it was sent, and there would be no pending reply to discard.
        QTRY_COMPARE_WITH_TIMEOUT(m_api->server.requestsTo("/slow").size(), 1, 10000);
        view->load(ownUrl(QStringLiteral("/page")));
        QVERIFY(view->isLoadingIndicatorRunning());

        QTRY_VERIFY_WITH_TIMEOUT(ready.count() == 1, 20000);
        QCOMPARE(view->url().path(), QStringLiteral("/page"));
        QVERIFY(!view->isLoadingIndicatorRunning());
        // The slow reply is delayed by 1500 ms, so after 2000 ms it would have arrived. The count
        // still being 1 shows that the abandoned load did not report itself as ready.
        QTest::qWait(2000);
        QCOMPARE(ready.count(), 1);
        QCOMPARE(bodyText(*view), QStringLiteral("own"));
    }

    void silentServerTimesOut()
    {
        auto view = makeView();
        QSignalSpy failed(view.get(), &WebView::pageLoadingFailed);
        QElapsedTimer clock;
        clock.start();
        view->load(ownUrl(QStringLiteral("/hang")));
        QVERIFY(failed.wait(WebView::TimeOutMs + 10000));
        // The lower bound shows that the time-out ended the load and not an early error; half a
        // second of tolerance allows for imprecise timers.
        QVERIFY2(clock.elapsed() >= WebView::TimeOutMs - 500,
                 qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(failed.count(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(view->url(),
                                  WebView::fromLocalFile(QStringLiteral("offline.html")), 10000);
        // The error page may have finished before this wait begins, and then no further
        // contentReady comes. The stopped loading indicator is accepted in its place.
        QVERIFY(waitForContent(*view) || !view->isLoadingIndicatorRunning());
        QTRY_VERIFY_WITH_TIMEOUT(bodyText(*view).contains(QLatin1String("Retry")), 10000);
    }

    void renewalNetworkProblemShowsTheErrorPage()
    {
        // Unlike a 401, this status makes the load fail: the form is never sent and the local
        // error page takes its place.
        m_tokenStatus = 500;
        auto view = makeView();
        QSignalSpy failed(view.get(), &WebView::pageLoadingFailed);
        // A posted form starts no time-out of its own.
        view->load(QStringLiteral("/form"), QMap<QString, QVariant> {{"a", "b"}},
                   QMap<QString, QVariant>());
        QVERIFY(failed.wait(TestTime::scaled(10000)));
        QTRY_COMPARE_WITH_TIMEOUT(view->url(),
                                  WebView::fromLocalFile(QStringLiteral("offline.html")), 10000);
        QCOMPARE(m_api->server.requestsTo("/form").size(), 0);
        QCOMPARE(failed.count(), 1);
    }

    void inlineErrorMessage_data()
    {
        QTest::addColumn<QString>("linkUrl");
        QTest::addColumn<QString>("expected");
        // Given a link address, the text is followed by a line with Retry and the link's title;
        // with an empty address the message stands alone.
        QTest::newRow("with a link") << "https://help.example.org/"
                                     << "Nothing here\n\nRetry | Help";
        QTest::newRow("without a link") << QString() << "Nothing here";
    }

    void inlineErrorMessage()
    {
        QFETCH(QString, linkUrl);
        QFETCH(QString, expected);
        auto view = makeView();
        view->setOfflinePage(WebView::NoCancel);
        view->setConnectionErrorMessage(QStringLiteral("Nothing here"));
        view->setConnectionErrorLink(linkUrl, QStringLiteral("Help"));
        QSignalSpy failed(view.get(), &WebView::pageLoadingFailed);
        QUrl closed(QStringLiteral("http://127.0.0.1/page"));
        // Nothing listens on this port, so the connection fails without waiting for a time-out.
        closed.setPort(TestHttpServer::closedPort());
        view->load(closed);
        QVERIFY(failed.wait(TestTime::scaled(20000)));
        QTRY_COMPARE_WITH_TIMEOUT(bodyText(*view).trimmed(), expected, 10000);
        // The view started out with NoCancel; by the time the message is shown it has changed to
        // Message.
        QCOMPARE(view->offlinePage(), WebView::Message);
    }

    void failingFallbackTurnsInline_data()
    {
        QTest::addColumn<bool>("customUrl");
        QTest::newRow("offline page itself") << false;
        QTest::newRow("custom page that fails") << true;
    }

    // Either way the page meant to replace a failed one fails itself. Trying it again could go on
    // forever, so the view must end with a message written into the page.
    void failingFallbackTurnsInline()
    {
        QFETCH(bool, customUrl);
        auto view = makeView();
        QUrl closed(QStringLiteral("http://127.0.0.1/page"));
        closed.setPort(TestHttpServer::closedPort());
        if (customUrl) {
            // Same closed port with another path, so the fallback fails just as the page did.
            QUrl fallback = closed;
            fallback.setPath(QStringLiteral("/fallback"));
            view->setConnectionErrorUrl(fallback);
            view->load(closed);
        } else {
            view->cancelPageLoadAndDisplayError(
                    WebView::fromLocalFile(QStringLiteral("offline.html")), WebView::LoadFailed);
        }
        QTRY_VERIFY_WITH_TIMEOUT(
                bodyText(*view).contains(QLatin1String("Failed to load fallback URL")), 20000);
        QCOMPARE(view->offlinePage(), WebView::Message);

        // From then on every failure is shown inline.
        QSignalSpy failed(view.get(), &WebView::pageLoadingFailed);
        QUrl other = closed;
        other.setPath(QStringLiteral("/other"));
        view->load(other);
        QVERIFY(failed.wait(TestTime::scaled(20000)));
        // Leaves time for a switch to the local offline page, which the next two checks then rule
        // out.
        QTest::qWait(500);
        QVERIFY(bodyText(*view).contains(QLatin1String("Failed to load fallback URL")));
        QVERIFY(!view->url().isLocalFile());
    }

    // A retry repeats the request with its extra headers but does not reuse the old Authorization
    // value: it renews the token first. Hence two requests and two renewals, the second with
    // "renewed-2".
    void retryLinkSendsTheLastRequestWithAFreshToken()
    {
        auto view = makeView();
        view->load(QStringLiteral("/links"), WebView::Headers {{"X-Extra", "1"}});
        QVERIFY(waitForContent(*view));
        // Has to be set before the click, as the retry fetches its token at once.
        m_nextToken = QStringLiteral("renewed-2");
        QVERIFY(clickElement(*view, QStringLiteral("retry")));
        QTRY_COMPARE_WITH_TIMEOUT(m_api->server.requestsTo("/links").size(), 2, 20000);

        const QList<TestHttpServer::Request> received = m_api->server.requestsTo("/links");
        QCOMPARE(received.at(0).header("Authorization"), QByteArray("Bearer renewed-1"));
        QCOMPARE(received.at(1).header("Authorization"), QByteArray("Bearer renewed-2"));
        QCOMPARE(received.at(1).header("X-Extra"), QByteArray("1"));
        QCOMPARE(m_api->server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 2);
    }

    void linkRouting_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("internally");
        // The address expected to go to the desktop, empty for none. QtTest calls this function
        // before init() has started the servers, so the word "foreign" stands for an address that
        // linkRouting() fills in later.
        QTest::addColumn<QString>("browser");
        QTest::addColumn<QStringList>("handlers");
        QTest::addColumn<bool>("loaded");

        QTest::newRow("http") << "http" << false << "foreign" << QStringList() << false;
        QTest::newRow("https") << "https" << false << "https://127.0.0.1:9/x" << QStringList()
                               << false;
        QTest::newRow("http internally") << "http" << true << QString() << QStringList() << true;
        // The first handler ignores the link and the second takes it, so the third, which would
        // take it too, must not appear in the journal.
        QTest::newRow("mail") << "mailto" << false << QString()
                              << QStringList {"first mailto:ada@example.org",
                                              "second mailto:ada@example.org"}
                              << false;
        // Opening links internally makes no difference to mail: the handlers are asked in the same
        // way and nothing is loaded.
        QTest::newRow("mail internally")
                << "mailto" << true << QString()
                << QStringList {"first mailto:ada@example.org", "second mailto:ada@example.org"}
                << false;
    }

    void linkRouting()
    {
        QFETCH(QString, link);
        QFETCH(bool, internally);
        QFETCH(QString, browser);
        QFETCH(QStringList, handlers);
        QFETCH(bool, loaded);

        RecordingDesktopOpener desktop;
        QStringList journal;
        auto view = makeView();
        RecordingWebLinkHandler first(QStringLiteral("corvanta"), &journal,
                                      QStringLiteral("first"));
        RecordingWebLinkHandler second(QStringLiteral("mailto"), &journal,
                                       QStringLiteral("second"));
        RecordingWebLinkHandler third(QStringLiteral("mailto"), &journal, QStringLiteral("third"));
        // Handlers are asked in the order in which they are added, which the expected journals
        // rely on.
        view->addLinkHandler(&first);
        view->addLinkHandler(&second);
        view->addLinkHandler(&third);
        view->corvantaScriptObject()->setOpenLinksInternallyByDefault(internally);
        view->load(QStringLiteral("/links"), WebView::Headers());
        QVERIFY(waitForContent(*view));

        QVERIFY(clickElement(*view, link));
        // Several rows expect that something does not happen, and that cannot be polled for; a
        // fixed wait gives an unwanted action time to show up.
        QTest::qWait(1500);
        const QUrl expectedBrowser = browser == QLatin1String("foreign")
                ? m_foreign->url(QStringLiteral("/linked"))
                : QUrl(browser);
        QCOMPARE(desktop.opened, browser.isEmpty() ? QList<QUrl>() : QList<QUrl> {expectedBrowser});
        QCOMPARE(journal, handlers);
        QTRY_COMPARE_WITH_TIMEOUT(m_foreign->requestsTo("/linked").size(), loaded ? 1 : 0, 10000);
        if (loaded) {
            QVERIFY(m_foreign->requestsTo("/linked").first().header("Authorization").isNull());
            QTRY_COMPARE_WITH_TIMEOUT(view->url().path(), QStringLiteral("/linked"), 10000);
        }
    }

    void contextMenuAddsTheLinkToTheLibrary()
    {
        QStringList journal;
        auto view = makeView();
        RecordingWebLinkHandler own(QStringLiteral("corvanta"), &journal, QStringLiteral("own"));
        view->addLinkHandler(&own);
        view->load(QStringLiteral("/links"), WebView::Headers());
        QVERIFY(waitForContent(*view));
        const QUrl link = m_foreign->url(QStringLiteral("/linked"));

        QVERIFY(clickElement(*view, QStringLiteral("big"), Qt::RightButton));
        // The menu opens some time after the click, once the engine has reported what lies under
        // the pointer, so the test polls for the active popup.
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<QMenu *>(QApplication::activePopupWidget()), 10000);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        const QString entryText = QStringLiteral("Download to library: %1").arg(link.toString());
        QAction *entry = MenuClicks::entry(menu, entryText);
        QVERIFY2(entry, qPrintable(MenuClicks::entryTexts(menu).join(QLatin1Char('|'))));
        QStringList shown;
        // Hidden entries and separators are left out, so the entry has to be the last one the user
        // can see.
        for (QAction *action : menu->actions()) {
            if (action->isVisible() && !action->isSeparator())
                shown << action->text();
        }
        QCOMPARE(shown.last(), entryText);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(entry).center());
        QTRY_COMPARE_WITH_TIMEOUT(journal.size(), 1, 5000);
        // The handler does not get the web address itself but one of the program's own scheme that
        // wraps it.
        QVERIFY(journal.first().startsWith(QLatin1String("own corvanta://open-url#")));
        // Drops the 4 characters of "own " that the journal puts before the link, then unwraps the
        // address and compares it with the link that was clicked.
        QCOMPARE(CorvantaUrl::extractOpenUrl(journal.first().mid(4)), link);
    }

    void frameHoldsTheView()
    {
        WebViewFrame frame;
        frame.resize(400, 300);
        frame.show();
        frame.setWebView(nullptr);
        QCOMPARE(frame.webView(), nullptr);
        // Allocated without an owner here because the frame becomes its parent, as the check below
        // shows.
        auto *view = new WebView;
        frame.setWebView(view);
        QCOMPARE(frame.webView(), view);
        QCOMPARE(view->parentWidget(), &frame);
        frame.resize(500, 350);
        // The new geometry may arrive through the event loop, so it is polled for.
        QTRY_COMPARE(view->geometry(), frame.viewport()->geometry());
        QCOMPARE(view->size(), frame.viewport()->size());
        // The view may be deleted from outside; the frame must then report null and not keep the
        // old pointer.
        delete view;
        QCOMPARE(frame.webView(), nullptr);
    }

    void sizes()
    {
        WebView view;
        QCOMPARE(view.sizeHint(), QSize(800, 600));
        // Fractions are rounded to the nearest pixel: 300.4 gives 300 and 200.6 gives 201.
        view.setPreferredSize(QSizeF(300.4, 200.6));
        QCOMPARE(view.sizeHint(), QSize(300, 201));
    }

    void adjustsToAnEmptyBody()
    {
        auto view = makeView();
        AdjustWebViewToContents adjust(view.get());
        QVERIFY(adjust.attached());
        QSignalSpy adjusted(&adjust, &AdjustWebViewToContents::sizeAdjusted);
        // The absolute position and zero measures leave the body with no extent. The expected 0 by
        // 0 shows that an empty size is taken as a real result and does not fall back to the
        // default 800 by 600.
        view->setHtml(QStringLiteral(
                "<!DOCTYPE html><html><body style=\"margin:0;position:absolute;width:0;"
                "height:0\"></body></html>"));
        QVERIFY(adjusted.wait(TestTime::scaled(20000)));
        QCOMPARE(view->sizeHint(), QSize(0, 0));

        adjust.detach();
        QVERIFY(!adjust.attached());
        view->setPreferredSize(QSizeF(10, 10));
        // Once detached, the call must change nothing: the hint stays at 10 by 10 instead of
        // returning to the body's 0 by 0.
        adjust.resizeToContents();
        QCOMPARE(view->sizeHint(), QSize(10, 10));
    }
};

// The class with Q_OBJECT lives in a .cpp file, so its generated moc code has to be included after
// it, at the end.
CORVANTA_TEST_CLASS(WebViewTest)
#include "tst_WebView.moc"
