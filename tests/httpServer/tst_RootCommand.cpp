#include "common/TestRegistry.h"

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/JsonHttpClient.h"
#include "httpServer/RootCommand.h"
#include "shared/settings/Locations.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

#include <memory>

// Routes added after the root command: one of each verb, and one that
// answers with the request's serial number.
class RootCommandTestRoutes : public HttpCommand
{
    Q_OBJECT

public:
    RootCommandTestRoutes()
    {
        addGetRoute(QStringLiteral("/serial"), "serial");
        addPostRoute(QStringLiteral("/posted/"), "serial", Route::AnyMimeType);
        addRoute(Route::Put, QStringLiteral("/put"), "serial", Route::AnyMimeType);
    }

public slots:
    void serial(HttpRequest *request, HttpResponseData *response)
    {
        response->replyWithHtml(200, QString::number(request->serial()));
    }
};

class RootCommandTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<HttpServer> m_server;
    RootCommand *m_root = nullptr;
    quint16 m_port = 0;

    HttpTestClient::Response get(const QByteArray &path, const QByteArray &headers = QByteArray())
    {
        HttpTestClient client;
        if (!client.connectTo(m_port))
            return HttpTestClient::Response();
        client.send(HttpTestClient::request("GET", path, m_port, headers));
        return client.readResponse();
    }

    // Switching the log takes a POST, which no image or link of a page sends.
    HttpTestClient::Response post(const QByteArray &path)
    {
        HttpTestClient client;
        if (!client.connectTo(m_port))
            return HttpTestClient::Response();
        client.send(HttpTestClient::request("POST", path, m_port));
        return client.readResponse();
    }

    static QString runPagePath() { return Locations::documentsLocation() + "/run.html"; }

    static QString enabledPage()
    {
        return QStringLiteral("Logging is enabled. To disable it, send a POST request to "
                              "/log?enable=0.");
    }

    static QString disabledPage()
    {
        return QStringLiteral("Logging is disabled. To enable it, send a POST request to "
                              "/log?enable=1.");
    }

    static QString eventBody(const QString &escapedText)
    {
        return QStringLiteral("<div style=\"width: 800px; font-family:monospace;\">%1</div>")
                .arg(escapedText);
    }

private slots:
    void init()
    {
        m_window.reset(new QWidget);
        m_server.reset(new HttpServer);
        m_root = new RootCommand(m_server.get(), m_window.get());
        m_server->addCommand(m_root);
        QVERIFY(m_server->setup(HttpServer::AvailableListeningPort));
        m_port = m_server->listeningPort();
    }

    void cleanup()
    {
        m_server.reset();
        m_window.reset();
        QFile::remove(runPagePath());
        QDir().rmdir(runPagePath());
    }

    void indexListsEveryCommand()
    {
        m_server->addCommand(new RootCommandTestRoutes);
        const HttpTestClient::Response response = get("/");
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        const QString page = QString::fromUtf8(response.body);
        QVERIFY(page.startsWith("<html><body><h2>Corvanta Dorazer</h2>"));
        QVERIFY2(page.endsWith(QStringLiteral("<p><b>Security note:</b>  This web server only "
                                              "listens to request from the local system "
                                              "(127.0.0.1), on port %1.</p></body></html>")
                                       .arg(m_port)),
                 qPrintable(page));
        QVERIFY(!page.contains("$COMMAND_LIST"));

        // The index and the run page are not commands of their own.
        const int listStart = page.indexOf("<h2>Supported commands:</h2>");
        const int listEnd = page.indexOf("<hr>");
        QVERIFY(listStart > 0 && listEnd > listStart);
        const QString list = page.mid(listStart + 28, listEnd - listStart - 28);
        const QString expected = QStringLiteral(
                "<br /><a href=\"/run?command=/corvantaDorazerInfo&method=GET\">"
                "GET /corvantaDorazerInfo</a>"
                "<br /><a href=\"/run?command=/log&method=GET\">GET /log</a>"
                "<br /><a href=\"/run?command=/log&method=POST\">POST /log</a>"
                "<br /><a href=\"/run?command=/open&method=POST\">POST /open</a>"
                "<br /><a href=\"/run?command=/serial&method=GET\">GET /serial</a>"
                "<br /><a href=\"/run?command=/posted&method=POST\">POST /posted</a>"
                "<br /><a href=\"/run?command=/put&method=PUT\">PUT /put</a>");
        QCOMPARE(list, expected);
        // The developer site link follows the list.
        QVERIFY(page.indexOf("Corvanta developer site</a>.") > listEnd);
    }

    // A user follows every link of the index with the shipped run page:
    // each names its command, and a GET command's page runs it.
    void everyIndexLinkLeadsToAPage()
    {
        QVERIFY(!QFile::exists(runPagePath()));
        m_server->addCommand(new RootCommandTestRoutes);
        const QString index = QString::fromUtf8(get("/").body);
        static const QRegularExpression link(QStringLiteral("<a href=\"(/run\\?[^\"]*)\">([^<]*)</a>"));
        int links = 0;
        for (auto it = link.globalMatch(index); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            ++links;
            const QString text = match.captured(2);
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(index));
            const QString href = match.captured(1).replace(QLatin1String("&amp;"), QLatin1String("&"));
            const HttpTestClient::Response page = get(href.toUtf8());
            QCOMPARE(page.status(), 200);
            const QString body = QString::fromUtf8(page.body);
            const QString command = text.section(QLatin1Char(' '), 1);
            QVERIFY2(body.contains(QStringLiteral("<code>%1</code>").arg(command)), qPrintable(body));
            QVERIFY2(!body.contains(QLatin1Char('$')), qPrintable(body));
            if (text.startsWith(QLatin1String("GET "))) {
                const QString run = QStringLiteral("<a href=\"%1\">Run %1</a>").arg(command);
                QVERIFY2(body.contains(run), qPrintable(body));
                QCOMPARE(get(command.toUtf8()).status(), 200);
            } else {
                const QString method = text.section(QLatin1Char(' '), 0, 0);
                QVERIFY2(body.contains(QStringLiteral("takes a %1 request").arg(method)),
                         qPrintable(body));
            }
        }
        QCOMPARE(links, 7);
    }

    void runPage_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("query") << QByteArray("/run?command=/open&method=POST")
                               << QStringLiteral("<p>/open|POST|/open</p>");
        QTest::newRow("one more slash") << QByteArray("/run/?command=/log&method=GET")
                                        << QStringLiteral("<p>/log|GET|/log</p>");
    }

    void runPage()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, expected);
        QFile file(runPagePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<p>$COMMAND|$METHOD|$COMMAND</p>");
        file.close();
        QCOMPARE(Locations::findResource("run.html"), runPagePath());

        const HttpTestClient::Response response = get(path);
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(QString::fromUtf8(response.body), expected);
    }

    // A run page for no command of the server says so and leads back to
    // the index; what the request named is shown as text only.
    void runPageOfNoCommand_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QString>("named");
        QTest::newRow("no query") << QByteArray("/run") << QStringLiteral("<code></code>");
        QTest::newRow("the index") << QByteArray("/run?command=/&method=GET")
                                   << QStringLiteral("<code>/</code>");
        QTest::newRow("the run page") << QByteArray("/run?command=/run&method=GET")
                                      << QStringLiteral("<code>/run</code>");
        QTest::newRow("other method") << QByteArray("/run?command=/open&method=GET")
                                      << QStringLiteral("<code>/open</code>");
        QTest::newRow("encoded") << QByteArray("/run?command=/a%20b%26c")
                                 << QStringLiteral("<code>/a b&amp;c</code>");
        QTest::newRow("script") << QByteArray(
                "/run?command=%3Cscript%3Efetch('/log')%3C/"
                "script%3E&method=%22%3E%3Cimg%20src=x%20onerror=alert(1)%3E")
                                << QStringLiteral("<code>&lt;script&gt;fetch(&#39;/log&#39;)&lt;/"
                                                  "script&gt;</code> for the method <code>&quot;"
                                                  "&gt;&lt;img src=x onerror=alert(1)&gt;</code>");
    }

    void runPageOfNoCommand()
    {
        QFETCH(QByteArray, path);
        QFETCH(QString, named);
        const HttpTestClient::Response response = get(path);
        QCOMPARE(response.status(), 404);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        const QString body = QString::fromUtf8(response.body);
        QVERIFY2(body.contains(QLatin1String("This server has no command ")), qPrintable(body));
        QVERIFY2(body.contains(named), qPrintable(body));
        QVERIFY2(body.contains(QLatin1String("<a href=\"/\">All commands</a>")), qPrintable(body));
        QVERIFY(!body.contains(QLatin1String("<script>")));
    }

    // The page the program ships names the command and its method.
    void shippedRunPage()
    {
        QVERIFY(!QFile::exists(runPagePath()));
        const QString shipped = Locations::findResource("run.html");
        QVERIFY(!shipped.isEmpty());
        QVERIFY(!shipped.startsWith(Locations::documentsLocation()));
        const HttpTestClient::Response response = get("/run?command=/open&method=POST");
        QCOMPARE(response.status(), 200);
        const QString body = QString::fromUtf8(response.body);
        QVERIFY2(body.contains(QStringLiteral("<code>/open</code>"))
                         && body.contains(QStringLiteral("<code>POST</code>"))
                         && !body.contains(QLatin1Char('$')),
                 qPrintable(body));
    }

    // A run page that cannot be read (here a folder of that name, found
    // before the shipped page) gives the built-in page instead of nothing.
    void runPageThatCannotBeRead()
    {
        QVERIFY(QDir().mkpath(runPagePath()));
        QCOMPARE(Locations::findResource("run.html"), runPagePath());
        const HttpTestClient::Response response = get("/run/?command=/log&method=GET");
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        const QString body = QString::fromUtf8(response.body);
        QVERIFY2(body.contains(QLatin1String("<code>/log</code>"))
                         && body.contains(QLatin1String("<a href=\"/log\">Run /log</a>")),
                 qPrintable(body));
    }

    // One server through the whole sequence, as a developer would use it.
    void logPage()
    {
        m_server->addCommand(new RootCommandTestRoutes);
        HttpTestClient::Response response = get("/log");
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(QString::fromUtf8(response.body), disabledPage());

        const int serialBefore = get("/serial").body.toInt();
        QVERIFY(serialBefore > 0);
        QCOMPARE(QString::fromUtf8(post("/log?enable=1").body), enabledPage());

        const HttpTestClient::Response info = get("/corvantaDorazerInfo");
        QCOMPARE(info.status(), 200);
        QString page = QString::fromUtf8(get("/log").body);
        const QRegularExpression oneExchange(
                "^" + QRegularExpression::escape(enabledPage() + "<hr><p><b>Request #")
                + QString::number(serialBefore + 2)
                + QRegularExpression::escape(": /corvantaDorazerInfo</b></p>" + eventBody(QString())
                                             + "<p><b>Response: 200</b> in ")
                + "(\\d+)"
                + QRegularExpression::escape(
                        "ms</p>" + eventBody(QString::fromUtf8(info.body).toHtmlEscaped()))
                + "$");
        QVERIFY2(oneExchange.match(page).hasMatch(), qPrintable(page));
        QVERIFY(!page.contains(": /log"));

        // Text from requests and answers shows as text.
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("POST", "/posted", m_port, {}, "<b>bold</b> & 'so'"));
        QCOMPARE(client.readResponse().status(), 200);
        QCOMPARE(get("/missing%3Cimg%20src=x%3E").status(), 404);
        page = QString::fromUtf8(get("/log").body);
        QVERIFY2(page.contains(eventBody("&lt;b&gt;bold&lt;/b&gt; &amp; &#39;so&#39;")),
                 qPrintable(page));
        QVERIFY2(page.contains(": /missing&lt;img src=x&gt;</b></p>"), qPrintable(page));
        QVERIFY(page.contains("<p><b>Response: 404</b> in "));
        QVERIFY(page.contains(eventBody("Corvanta could not find that page.")));
        QVERIFY(!page.contains("<b>bold"));
        QVERIFY(!page.contains("<img"));
        QCOMPARE(page.count("<p><b>Request #"), 3);
        QCOMPARE(page.count("<p><b>Response: "), 3);

        // An empty value changes nothing.
        QCOMPARE(QString::fromUtf8(post("/log?enable=").body), page);

        QCOMPARE(QString::fromUtf8(post("/log?enable=false").body), disabledPage());
        get("/serial");
        QCOMPARE(QString::fromUtf8(get("/log").body), disabledPage());
        // Switched on again, the earlier events are gone.
        QCOMPARE(QString::fromUtf8(post("/log?enable=1").body), enabledPage());
    }

    void logSwitch_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("eventsKept");
        QTest::newRow("1") << QByteArray("1") << true << true;
        QTest::newRow("true") << QByteArray("true") << true << true;
        QTest::newRow("yes") << QByteArray("yes") << true << true;
        QTest::newRow("0") << QByteArray("0") << false << false;
        QTest::newRow("false") << QByteArray("false") << false << false;
        QTest::newRow("FaLsE") << QByteArray("FaLsE") << false << false;
        QTest::newRow("empty") << QByteArray("") << true << true;
        QTest::newRow("absent") << QByteArray() << true << true;
    }

    void logSwitch()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, enabled);
        QFETCH(bool, eventsKept);
        post("/log?enable=1");
        get("/corvantaDorazerInfo");
        const QByteArray path = value.isNull() ? QByteArray("/log") : "/log?enable=" + value;
        const QString page = QString::fromUtf8(post(path).body);
        QCOMPARE(page.startsWith(enabled ? enabledPage() : disabledPage()), true);
        QCOMPARE(page.contains(": /corvantaDorazerInfo</b>"), eventsKept);
        if (!enabled) {
            QCOMPARE(page, disabledPage());
            QCOMPARE(QString::fromUtf8(post("/log?enable=1").body), enabledPage());
        }
    }

    // A page can make the browser GET any local address (an image); that
    // must not switch the log on.
    void logIsNotSwitchedByAGet()
    {
        QCOMPARE(QString::fromUtf8(get("/log?enable=1").body), disabledPage());
        get("/corvantaDorazerInfo");
        QCOMPARE(QString::fromUtf8(get("/log").body), disabledPage());
        QCOMPARE(QString::fromUtf8(post("/log?enable=1").body), enabledPage());
        QCOMPARE(QString::fromUtf8(get("/log?enable=0").body).left(enabledPage().size()),
                 enabledPage());
    }

    // However long logging stays on, the log keeps only the latest events,
    // each cut to a bounded size.
    void logIsBounded()
    {
        m_server->addCommand(new RootCommandTestRoutes);
        QCOMPARE(QString::fromUtf8(post("/log?enable=1").body), enabledPage());
        const QByteArray big(1024 * 1024, 'b');
        for (int i = 0; i < 40; ++i) {
            HttpTestClient client;
            QVERIFY(client.connectTo(m_port));
            client.send(HttpTestClient::request("POST", "/posted", m_port, {}, big));
            QCOMPARE(client.readResponse().status(), 200);
        }
        for (int i = 0; i < 600; ++i)
            get("/serial");
        const QByteArray page = get("/log").body;
        QVERIFY2(page.size() < 4 * 1024 * 1024, QByteArray::number(page.size()).constData());
        QVERIFY(page.count("<p><b>Request #") <= 500);
        // The latest requests are the ones kept.
        QVERIFY(page.contains(": /serial</b>"));
    }

    // The log and try-out pages sit behind the server's own checks.
    void pagesRefusedToBrowsersAndOtherHosts_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::newRow("Origin") << QByteArray("Origin: http://pages.example\r\n");
        QTest::newRow("null Origin") << QByteArray("Origin: null\r\n");
        QTest::newRow("foreign Host") << QByteArray("Host: rebound.example\r\n");
        QTest::newRow("other port") << QByteArray("Host: 127.0.0.1:1\r\n");
    }

    void pagesRefusedToBrowsersAndOtherHosts()
    {
        QFETCH(QByteArray, headers);
        for (const QByteArray &path :
             {QByteArray("/log?enable=1"), QByteArray("/run?command=x"), QByteArray("/")}) {
            const HttpTestClient::Response refused = get(path, headers);
            QCOMPARE(refused.status(), 403);
            QVERIFY(!refused.body.contains("Logging"));
        }
        {
            HttpTestClient client;
            QVERIFY(client.connectTo(m_port));
            client.send(HttpTestClient::request("POST", "/log?enable=1", m_port, headers));
            const HttpTestClient::Response refused = client.readResponse();
            QCOMPARE(refused.status(), 403);
            QVERIFY(!refused.body.contains("Logging"));
        }
        QCOMPARE(QString::fromUtf8(get("/log").body), disabledPage());
    }

    void info()
    {
        JsonHttpClient client(m_port);
        const QVariantMap info = client.get(QStringLiteral("/corvantaDorazerInfo"));
        QCOMPARE(info.value("processId").toLongLong(), QCoreApplication::applicationPid());
        QCOMPARE(info.value("version").toString(), QCoreApplication::applicationVersion());
        QVERIFY(info.value("mainWindowId").toULongLong() != 0);
        QCOMPARE(info.value("mainWindowId").toULongLong(), static_cast<quint64>(m_window->winId()));
    }

    void infoWithoutWindow()
    {
        HttpServer server;
        server.addCommand(new RootCommand(&server, nullptr));
        QVERIFY(server.setup(HttpServer::AvailableListeningPort));
        const QVariantMap info = JsonHttpClient(server.listeningPort()).get("/corvantaDorazerInfo");
        QVERIFY(info.contains("mainWindowId"));
        QCOMPARE(info.value("mainWindowId").toULongLong(), quint64(0));
    }

    void openHandsLinkOver()
    {
        QSignalSpy links(m_root, &RootCommand::handleLink);
        HttpTestClient raw;
        QVERIFY(raw.connectTo(m_port));
        raw.send(HttpTestClient::request("POST", "/open", m_port, {},
                                         "{\"link\":\"corvanta://library/x\"}"));
        const HttpTestClient::Response response = raw.readResponse();
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(response.header("Content-Length"), QByteArray("0"));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("corvanta://library/x"));

        // Through the client: no data comes back.
        JsonHttpClient client(m_port);
        QVERIFY(client.post("/open", {{"link", "file.pdf"}}).isEmpty());
        QCOMPARE(links.count(), 2);
        QVERIFY(client.post("/open", {{"link", ""}}).isEmpty());
        QVERIFY(client.post("/open", {}).isEmpty());
        QCOMPARE(links.count(), 2);
    }

    void openRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray() << 404;
        QTest::newRow("not JSON") << QByteArray("POST") << QByteArray("link=x") << 400;
        QTest::newRow("trailing slash")
                << QByteArray("POST") << QByteArray("{\"link\":\"\"}") << 200;
    }

    void openRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QSignalSpy links(m_root, &RootCommand::handleLink);
        HttpTestClient raw;
        QVERIFY(raw.connectTo(m_port));
        raw.send(HttpTestClient::request(method, "/open/", m_port, {}, body));
        const HttpTestClient::Response response = raw.readResponse();
        QCOMPARE(response.status(), status);
        if (status == 400)
            QCOMPARE(response.body, QByteArray("{\"error\":\"Could not parse JSON request\"}"));
        QCOMPARE(links.count(), 0);
    }

    void clientConnectionRefused()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 freePort = probe.serverPort();
        probe.close();
        JsonHttpClient client(freePort);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(client.get("/corvantaDorazerInfo").isEmpty());
        QVERIFY(timer.elapsed() < JsonHttpClient::DefaultTimeoutMsecs);
    }

    void clientTimesOut()
    {
        // Accepts the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        JsonHttpClient client(silent.serverPort());
        client.setTimeout(300);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(client.get("/corvantaDorazerInfo").isEmpty());
        QVERIFY(timer.elapsed() >= 250);
        QVERIFY(timer.elapsed() < TestTime::scaled(5000));
    }

    void clientIgnoresOtherStatus()
    {
        JsonHttpClient client(m_port);
        QVERIFY(client.get("/missing").isEmpty());
    }
};

CORVANTA_TEST_CLASS(RootCommandTest)
#include "tst_RootCommand.moc"
