/*
 * Sends requests through the network objects offered to pages and checks which are refused, what
 * arrives at a local server and how the answer is handed back as text, bytes or a file. init()
 * starts a new server before each test and data row, with serve() giving the answers, so the
 * counts of received requests start at zero. request() builds a request for a path on that server,
 * and fetchAndWait() sends one and returns the finished response. The last test lets a real page
 * take the same path from script.
 */
#include "ui/WebDialogTesting.h"
#include "common/ApiTestEnvironment.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "network/NetworkAccess.h"
#include "ui/webViews/JSGeneral.h"
#include "ui/webViews/JSNetwork.h"
#include "ui/webViews/JSNetworkRequest.h"
#include "ui/webViews/JSNetworkResponse.h"
#include "ui/webViews/WebView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

static void useSoftwareRenderingForNetworkObjectTests()
{
    WebDialogTesting::useSoftwareRendering();
}
// Calls the function during static initialisation, before main() and so before the application
// object is created there.
Q_CONSTRUCTOR_FUNCTION(useSoftwareRenderingForNetworkObjectTests)

// Requests of pages sent through the program's network access to a local
// server.
class JSNetworkTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TestHttpServer> m_server;

    // Keeps no state: the answer depends on the request alone, so tests can fetch the same path
    // repeatedly.
    static TestHttpServer::Response serve(const TestHttpServer::Request &request)
    {
        if (request.path() == "/paper.pdf")
            return TestHttpServer::text(200, "%PDF-1.4\n%fake paper\n", "application/pdf");
        // The length 7 is given because the text holds a zero byte: 3 letters, the zero, 3
        // letters. Without it QByteArray would stop after abc.
        if (request.path() == "/zero")
            return TestHttpServer::text(200, QByteArray("abc\0def", 7), "text/plain");
        if (request.path() == "/slow") {
            TestHttpServer::Response response = TestHttpServer::text(200, "slow", "text/plain");
            // Long enough for a request sent after this one to finish first, which
            // currentResponseIsTheLastFinished() relies on.
            response.delayMs = 800;
            return response;
        }
        // Sends back the method and body as received. Status 201 tells this answer from the plain
        // 200 ones, and the header value holds an e with acute accent as two UTF-8 bytes.
        if (request.path() == "/echo")
            return TestHttpServer::text(201, request.method + " " + request.body, "text/plain")
                    .header("X-Answer", "caf\xc3\xa9");
        return TestHttpServer::text(404, "missing", "text/plain");
    }

    // Returns null both when the request is refused and when no answer comes in time, so callers
    // check the result with QVERIFY. QVERIFY cannot stand in here, as it expands to a return
    // without a value.
    JSNetworkResponse *fetchAndWait(JSNetwork &network, JSNetworkRequest *request)
    {
        auto *response = qobject_cast<JSNetworkResponse *>(network.fetch(request));
        if (!response)
            return nullptr;
        QSignalSpy finished(response, &JSNetworkResponse::finished);
        // A response may be finished before the spy exists. Waiting would then miss the signal and
        // run into the timeout, hence the question first.
        if (!response->isFinished() && !finished.wait(TestTime::scaled(10000)))
            return nullptr;
        return response;
    }

    // The request belongs to the network object, its parent, so the caller does not delete it.
    // init() must have run, as the address comes from m_server.
    JSNetworkRequest *request(JSNetwork &network, const QByteArray &path)
    {
        return qobject_cast<JSNetworkRequest *>(
                network.createRequest(m_server->url(QString::fromLatin1(path)).toString()));
    }

private slots:
    void init()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_server->setHandler(&JSNetworkTest::serve);
    }

    void cleanup() { m_server.reset(); }

    void requestsTakeWebUrlsOnly_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("kept");
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("relative") << "paper.pdf" << false;
        QTest::newRow("ftp") << "ftp://127.0.0.1/x" << false;
        // Nothing is sent in this test, so no server has to listen on the port.
        QTest::newRow("http") << "http://127.0.0.1:9/x" << true;
        QTest::newRow("https") << "https://127.0.0.1:9/x" << true;
    }

    void requestsTakeWebUrlsOnly()
    {
        QFETCH(QString, url);
        QFETCH(bool, kept);
        JSNetwork network(NetworkAccess::sharedNetworkAccess());
        auto *created = qobject_cast<JSNetworkRequest *>(network.createRequest(url));
        // A refused URL still gives a request object; only its URL stays empty.
        QVERIFY(created);
        QCOMPARE(created->parent(), &network);
        QCOMPARE(created->method(), QStringLiteral("GET"));
        QCOMPARE(created->url(), kept ? url : QString());
        // A refused URL keeps the one set before.
        created->setUrl(QStringLiteral("http://127.0.0.1:9/first"));
        created->setUrl(url);
        QCOMPARE(created->url(), kept ? url : QStringLiteral("http://127.0.0.1:9/first"));
    }

    void methods_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("sent");
        // Method names are matched by case: get is refused although GET is what a new request
        // starts with.
        QTest::newRow("get in lower case") << "get" << false;
        QTest::newRow("PATCH") << "PATCH" << false;
        QTest::newRow("POST") << "POST" << true;
        QTest::newRow("PUT") << "PUT" << true;
    }

    void methods()
    {
        QFETCH(QString, method);
        QFETCH(bool, sent);
        JSNetwork network(NetworkAccess::sharedNetworkAccess());
        JSNetworkRequest *echo = request(network, "/echo");
        echo->setMethod(method);
        // The accented letter goes out in the body and comes back from the server, so the encoding
        // is checked in both directions.
        echo->setBody(QStringLiteral("caf\u00e9"));
        echo->setHeader(QStringLiteral("X-Page"), QStringLiteral("one"));
        echo->setHeader(QStringLiteral("X-Page"), QStringLiteral("two"));
        if (!sent) {
            // The refusal shows at once as a null response, not as a failed one later.
            QCOMPARE(network.fetch(echo), nullptr);
            // A request made after it reaches the server; the refused one
            // never does.
            QVERIFY(fetchAndWait(network, request(network, "/zero")));
            QCOMPARE(m_server->requestsTo("/zero").size(), 1);
            QVERIFY(m_server->requestsTo("/echo").isEmpty());
            return;
        }
        JSNetworkResponse *response = fetchAndWait(network, echo);
        QVERIFY(response);
        QCOMPARE(response->request(), echo);
        QCOMPARE(response->responseCode(), 201);
        // For POST the server's answer is the word POST, a space and the body, read back as UTF-8.
        QCOMPARE(response->bodyString(), method + QStringLiteral(" caf\u00e9"));
        QVERIFY(response->headers().contains(QStringLiteral("X-Answer")));
        QCOMPARE(response->headerValue(QStringLiteral("X-Answer")), QStringLiteral("caf\u00e9"));
        // A header that the answer lacks gives an empty string.
        QCOMPARE(response->headerValue(QStringLiteral("X-None")), QString());
        // Setting the same header again replaces its value: the server sees two, not both values
        // joined.
        QCOMPARE(m_server->requestsTo("/echo").first().header("X-Page"), QByteArray("two"));
        // This request did not ask for a file, so there is no file address.
        QCOMPARE(response->bodyFileUrl(), QString());
    }

    void pdfBodyGoesToAFileOfItsOwn()
    {
        JSNetwork network(NetworkAccess::sharedNetworkAccess());
        // A file of the same start already there stays as it was.
        const QString existingPath = QDir::temp().filePath(QStringLiteral("corvanta-keep.pdf"));
        {
            // The inner block closes the file, so its content is written out before the downloads
            // start.
            QFile existing(existingPath);
            QVERIFY(existing.open(QIODevice::WriteOnly));
            existing.write("mine");
        }
        JSNetworkRequest *first = request(network, "/paper.pdf");
        first->setSaveToFile(true);
        QPointer<JSNetworkResponse> response = fetchAndWait(network, first);
        QVERIFY(response);
        // The same request is fetched twice; each response must get its own file, even with equal
        // content.
        QPointer<JSNetworkResponse> again = fetchAndWait(network, first);
        QVERIFY(again);

        const QString path = response->bodyFilePath();
        const QFileInfo info(path);
        QVERIFY(info.fileName().startsWith(QLatin1String("corvanta-")));
        QVERIFY(info.fileName().endsWith(QLatin1String(".pdf")));
        // Both sides pass through QFileInfo, so the way the temporary directory is written makes
        // no difference.
        QCOMPARE(info.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
        QCOMPARE(response->bodyFileUrl(), QUrl::fromLocalFile(path).toString());
        QFile saved(path);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4\n%fake paper\n"));
        // Closed before the response is deleted, as Windows does not remove a file that is still
        // open.
        saved.close();
        QVERIFY(again->bodyFilePath() != path);
        QVERIFY(QFile::exists(again->bodyFilePath()));

        QFile existing(existingPath);
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("mine"));
        // The test made this file in the shared temporary directory, so it also takes it away.
        existing.remove();

        // The file goes with its response.
        const QString secondPath = again->bodyFilePath();
        // Both paths were copied out before, since a deleted response can no longer be asked for
        // its own.
        delete response;
        QVERIFY(!QFile::exists(path));
        delete again;
        QVERIFY(!QFile::exists(secondPath));
    }

    void zeroByteEndsTheText()
    {
        JSNetwork network(NetworkAccess::sharedNetworkAccess());
        JSNetworkResponse *response = fetchAndWait(network, request(network, "/zero"));
        QVERIFY(response);
        // The text stops at the zero byte, while body() below keeps all 7 bytes.
        QCOMPARE(response->bodyString(), QStringLiteral("abc"));
        QCOMPARE(response->body(), QByteArray("abc\0def", 7));
        QCOMPARE(response->bodyFilePath(), QString());
    }

    void currentResponseIsTheLastFinished()
    {
        JSNetwork network(NetworkAccess::sharedNetworkAccess());
        QCOMPARE(network.currentResponse(), nullptr);
        // Started first but answered last, so the order of starting and the order of finishing
        // differ.
        auto *slow = qobject_cast<JSNetworkResponse *>(network.fetch(request(network, "/slow")));
        auto *fast = qobject_cast<JSNetworkResponse *>(network.fetch(request(network, "/zero")));
        QVERIFY(slow && fast);
        QTRY_VERIFY(fast->isFinished());
        // The response that finished is current, although the slow request was sent before it.
        QCOMPARE(network.currentResponse(), fast);
        QTRY_VERIFY_WITH_TIMEOUT(slow->isFinished(), 10000);
        // Retried, so it does not matter whether the current response changes just before or just
        // after the finished flag.
        QTRY_COMPARE(network.currentResponse(), slow);
    }

    // A page of the account's own server fetches through the module.
    void pageFetchesThroughTheModule()
    {
        // Two servers are at work: this one serves the page, m_server the data that the page
        // fetches.
        ApiTestEnvironment api(QStringLiteral("stale"), QStringLiteral("refresh-1"));
        api.server.setHandler([this](const TestHttpServer::Request &request) {
            // Token requests get new tokens; any other path gets the page.
            if (request.path() == ApiTestEnvironment::tokenPath())
                return ApiTestEnvironment::tokens(QStringLiteral("a-2"), QStringLiteral("r-2"));
            // Each call from the page hands its result to a callback, so the steps are nested:
            // module, request, response, text, title. read may run twice, from the signal and from
            // the direct question, and then sets the same title again.
            const QByteArray script = "function webChannelReadyCallback(o) {"
                                      " o.module('network', false, function(net) {"
                                      "  net.createRequest('"
                    + m_server->url(QStringLiteral("/zero")).toEncoded()
                    + "', function(req) {"
                      "   net.fetch(req, function(res) {"
                      "    var read = function() {"
                      "     res.bodyString(function(text) { document.title = 'got ' + text; }); };"
                      // The answer of a local server may finish before the
                      // page has connected to the signal.
                      "    res.finished.connect(read);"
                      "    res.isFinished(function(done) { if (done) read(); });"
                      "   }); }); }); }";
            TestHttpServer::Response response = TestHttpServer::text(
                    200, "<html><head><script>" + script + "</script></head><body>p</body></html>",
                    "text/html");
            // The page holds the address of this run's m_server, so a stored copy could point to a
            // server that is gone.
            response.header("Cache-Control", "no-store");
            return response;
        });
        WebDialogTesting::AccountWebHost host(api.server);
        {
            // The block ends the view before the host and the API server are destroyed.
            WebView view;
            JSNetwork network(NetworkAccess::sharedNetworkAccess());
            // Added before the page loads, under the name that the script asks for.
            view.corvantaScriptObject()->addModule(QStringLiteral("network"), &network);
            view.resize(300, 200);
            view.show();
            view.load(api.server.url(QStringLiteral("/page")));
            // The title is the last step of the chain, so this one check covers all of it. The
            // text ends at the zero byte here too.
            QTRY_COMPARE_WITH_TIMEOUT(view.title(), QStringLiteral("got abc"), 20000);
            QCOMPARE(m_server->requestsTo("/zero").size(), 1);
        }
    }
};

CORVANTA_TEST_CLASS(JSNetworkTest)
#include "tst_JSNetwork.moc"
