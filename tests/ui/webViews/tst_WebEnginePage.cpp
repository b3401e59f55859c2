/*
 * Loads small pages from a test server into the application's web page class and checks what it
 * logs, which navigations it lets through and how it treats certificates. The tests share
 * servePage() for contents, load() to wait for a finished load and evaluate() to fetch a script's
 * result. Evidence comes from both sides: signals, address and log on the page's side, counted
 * requests on the server's. The log level belongs to the whole application, so the tests that
 * change it put the former one back.
 */
#include "common/LogCapture.h"
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "citationFormat/WebEnginePage.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

// Lets a test hand the page console messages with exactly the source and line
// it needs; the engine itself never reports the source "undefined".
class ConsoleProbePage : public WebEnginePage
{
public:
    using WebEnginePage::javaScriptConsoleMessage;
};

// Each test builds its own server and page, so request counts, history and last error start from
// nothing.
class WebEnginePageTest : public QObject
{
    Q_OBJECT

private:
    // Every page of these tests, fetched again on each visit so that the
    // server sees each navigation.
    static TestHttpServer::Response servePage(const TestHttpServer::Request &request)
    {
        // Built once, on the first request. A path missing here, such as "/first", "/target" or
        // "/submitted", falls back to a plain page, so an unexpected navigation succeeds and shows
        // up in the request counts instead of failing to load.
        static const QHash<QByteArray, QByteArray> pages = {
                {"/script", "<html><body><script src=\"/js/app.js\"></script></body></html>"},
                {"/frames",
                 "<html><body><iframe id=\"frame\" src=\"/frame\"></iframe></body></html>"},
                {"/frame", "<html><body><a id=\"link\" href=\"/target\">go</a></body></html>"},
                {"/form",
                 "<html><body><form id=\"form\" action=\"/submitted\">"
                 "<input name=\"q\" value=\"1\"></form></body></html>"},
        };
        // The log call stands on the second line on purpose: the console test expects "app.js:2",
        // which a line number lost or counted from 0 would not give.
        if (request.path() == "/js/app.js")
            return TestHttpServer::text(200, "var unused = 1;\nconsole.log('hello from app');\n",
                                        "application/javascript");
        TestHttpServer::Response response = TestHttpServer::text(
                200, pages.value(request.path(), "<html><body>page</body></html>"), "text/html");
        response.header("Cache-Control", "no-store");
        return response;
    }

    // The spy is connected before the load starts so that the signal cannot be missed. Returns
    // false both when the load fails and when no answer comes in time; a test that expects a
    // failure therefore cannot tell the two apart here and must look at lastError().
    static bool load(QWebEnginePage &page, const QUrl &url)
    {
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        page.load(url);
        return finished.wait(TestTime::scaled(20000)) && finished.last().at(0).toBool();
    }

    // runJavaScript() answers later through a callback, so this waits until the value is there. An
    // invalid QVariant comes back on a time-out, and also when the script itself yields no value.
    static QVariant evaluate(QWebEnginePage &page, const QString &script)
    {
        // Shared with the callback, which may come after a time-out.
        auto result = std::make_shared<std::optional<QVariant>>();
        page.runJavaScript(script, [result](const QVariant &value) { *result = value; });
        // The optional tells "no answer yet" from "answered with an invalid value", which a bare
        // QVariant could not.
        if (!TestTime::waitFor([&] { return result->has_value(); }, 10000))
            return QVariant();
        return **result;
    }

    static int countOf(const QString &text, const QString &part) { return text.count(part); }

    // The note expected in the log when a message has no usable location. It is matched as a
    // whole, so its wording must stay equal to that of the page class.
    static const char *unknownLocation()
    {
        return "(The source location for this message is not known. Script debugging may not "
               "be enabled in the Web Inspector)";
    }

private slots:
    void consoleMessageLines_data()
    {
        QTest::addColumn<QString>("sourceID");
        QTest::addColumn<int>("lineNumber");
        QTest::addColumn<QString>("expectedLine");
        QTest::addColumn<bool>("locationUnknown");

        QTest::newRow("undefined source, line 0")
                << QStringLiteral("undefined") << 0
                << QStringLiteral("JS message (undefined:0) : message") << true;
        QTest::newRow("undefined source, line 4")
                << QStringLiteral("undefined") << 4
                << QStringLiteral("JS message (undefined:4) : message") << false;
        QTest::newRow("other source, line 0")
                << QStringLiteral("https://127.0.0.1/js/app.js") << 0
                << QStringLiteral("JS message (app.js:0) : message") << false;
        // The name shown is what follows the last slash, so this gives the same line text as the
        // first row. The note must go by the full source and stay away.
        QTest::newRow("source containing undefined")
                << QStringLiteral("qrc:/undefined") << 0
                << QStringLiteral("JS message (undefined:0) : message") << false;
        QTest::newRow("source without a slash")
                << QStringLiteral("inline") << 3
                << QStringLiteral("JS message (inline:3) : message") << false;
    }

    // Sends the same message twice, first at the standard level and then at the verbose one, and
    // looks at the log as a whole afterwards.
    void consoleMessageLines()
    {
        QFETCH(QString, sourceID);
        QFETCH(int, lineNumber);
        QFETCH(QString, expectedLine);
        QFETCH(bool, locationUnknown);

        LogCapture log;
        ConsoleProbePage page;
        // Remembered here and restored before the first check, because a failing QCOMPARE or
        // QVERIFY leaves the function at once and would carry the verbose level into later tests.
        const DebugLog::LogLevel level = applicationDebugLog()->logLevel();
        // Written at the verbose level only: nothing while it is off.
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        page.javaScriptConsoleMessage(QWebEnginePage::ErrorMessageLevel, QStringLiteral("message"),
                                      lineNumber, sourceID);
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        page.javaScriptConsoleMessage(QWebEnginePage::ErrorMessageLevel, QStringLiteral("message"),
                                      lineNumber, sourceID);
        applicationDebugLog()->setLogLevel(level);

        const QString text = log.text();
        // One line for two calls: the standard level wrote nothing and the verbose level wrote
        // once.
        QCOMPARE(countOf(text, QStringLiteral("JS message")), 1);
        QVERIFY2(text.contains(expectedLine), qPrintable(text));
        QCOMPARE(countOf(text, QLatin1String(unknownLocation())), locationUnknown ? 1 : 0);
    }

    // The same log line as above, but from a script that the engine really ran, which proves that
    // its messages reach the overridden method with a usable source and line.
    void consoleOfALoadedScriptIsLogged()
    {
        TestHttpServer server;
        server.setHandler(&WebEnginePageTest::servePage);
        LogCapture log;
        const DebugLog::LogLevel level = applicationDebugLog()->logLevel();
        applicationDebugLog()->setLogLevel(DebugLog::Verbose);
        WebEnginePage page;
        const bool loaded = load(page, server.url(QStringLiteral("/script")));
        // The message comes from the page's own process and need not be there when the load has
        // finished, so the log is polled.
        QTRY_VERIFY_WITH_TIMEOUT(log.text().contains(QLatin1String("hello from app")), 10000);
        applicationDebugLog()->setLogLevel(level);
        QVERIFY(loaded);
        QVERIFY2(log.text().contains(QLatin1String("JS message (app.js:2) : hello from app")),
                 qPrintable(log.text()));
        QVERIFY(!log.text().contains(QLatin1String(unknownLocation())));
    }

    // Puts the link inside a frame, so the click would navigate the frame and not the main page;
    // it must still be reported by the page's signal.
    void linkClicksAreReportedNotFollowed()
    {
        TestHttpServer server;
        server.setHandler(&WebEnginePageTest::servePage);
        WebEnginePage page;
        QSignalSpy clicked(&page, &WebEnginePage::linkClicked);
        QVERIFY(load(page, server.url(QStringLiteral("/frames"))));
        // The frame comes from the same server as its parent page, so the parent's script may
        // reach into its document.
        const QString frameDocument
                = QStringLiteral("document.getElementById('frame').contentDocument");

        // A click made by script follows the link just as a user's click does, so no mouse
        // position has to be worked out.
        evaluate(page, frameDocument + QStringLiteral(".getElementById('link').click()"));
        QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 10000);
        QCOMPARE(clicked.first().at(0).toUrl(), server.url(QStringLiteral("/target")));

        // The frame stays where it was, and the link's address is never asked for.
        QTest::qWait(500);
        // The frame's own path is asked for, since the main page's address would stay the same
        // even if the frame had moved.
        QCOMPARE(evaluate(page, frameDocument + QStringLiteral(".location.pathname")).toString(),
                 QStringLiteral("/frame"));
        QCOMPARE(page.url(), server.url(QStringLiteral("/frames")));
        QCOMPARE(server.requestsTo("/target").size(), 0);
        QCOMPARE(clicked.count(), 1);
    }

    // The kinds of navigation that are not link clicks. Each row names the action and the path at
    // which the page must end.
    void otherNavigationsAreFollowed_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("expectedPath");

        QTest::newRow("form submission")
                << QStringLiteral("submit") << QStringLiteral("/submitted");
        QTest::newRow("scripted navigation")
                << QStringLiteral("script") << QStringLiteral("/scripted");
        QTest::newRow("reload") << QStringLiteral("reload") << QStringLiteral("/form");
        QTest::newRow("back") << QStringLiteral("back") << QStringLiteral("/first");
    }

    void otherNavigationsAreFollowed()
    {
        QFETCH(QString, action);
        QFETCH(QString, expectedPath);

        TestHttpServer server;
        server.setHandler(&WebEnginePageTest::servePage);
        WebEnginePage page;
        QSignalSpy clicked(&page, &WebEnginePage::linkClicked);
        // Two loads build a history: "back" needs "/first" behind the current page, and "submit"
        // needs the form of "/form" in front.
        QVERIFY(load(page, server.url(QStringLiteral("/first"))));
        QVERIFY(load(page, server.url(QStringLiteral("/form"))));
        // The expected page may have been fetched already: for "reload" and "back" this is 1 and
        // must become 2, for the other two it is 0 and must become 1. The no-store header is what
        // makes going back ask the server again.
        const int before = server.requestsTo(expectedPath.toUtf8()).size();

        // Made after the two loads so that it holds nothing but the finish of the tested action.
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        if (action == QLatin1String("submit"))
            page.runJavaScript(QStringLiteral("document.getElementById('form').submit()"));
        else if (action == QLatin1String("script"))
            page.runJavaScript(QStringLiteral("window.location.href = '/scripted'"));
        else if (action == QLatin1String("reload"))
            page.triggerAction(QWebEnginePage::Reload);
        else
            page.triggerAction(QWebEnginePage::Back);

        QVERIFY(finished.wait(TestTime::scaled(20000)));
        QVERIFY(finished.last().at(0).toBool());
        // Compares the path alone because submitting the form adds its field as a query, giving
        // "/submitted?q=1".
        QCOMPARE(page.url().path(), expectedPath);
        QCOMPARE(server.requestsTo(expectedPath.toUtf8()).size(), before + 1);
        QCOMPARE(clicked.count(), 0);
    }

    // A server whose own certificate the network layer was told to trust
    // (the local stand-in of the web service) is reached by pages too.
    void certificateTrustedByTheNetworkLayerLoads()
    {
        TestHttpServer server(true);
        server.setHandler(&WebEnginePageTest::servePage);
        // Done before the page asks for anything, so the very first connection already finds the
        // certificate accepted.
        TestHttpServer::trustTestCertificate();
        WebEnginePage page;
        QVERIFY(load(page, server.url(QStringLiteral("/page"))));
        // An empty address in the last error means that no load error was recorded.
        QCOMPARE(page.lastError().url, QUrl());
        QCOMPARE(server.requestsTo("/page").size(), 1);
    }

    void untrustedCertificateFailsTheLoad()
    {
        // Needs no handler: the connection must be refused before an HTTP request is sent, which
        // the request count of 0 confirms below.
        TestHttpServer server(true);
        server.useUntrustedCertificate();
        const QUrl url = server.url(QStringLiteral("/page"));
        LogCapture log;
        WebEnginePage page;
        QCOMPARE(page.lastError().url, QUrl());

        // Asked again, the page is refused again: no decision is remembered.
        for (int attempt = 1; attempt <= 2; ++attempt) {
            // Without this the second round could pass on the error left behind by the first.
            page.clearLastError();
            QVERIFY(!load(page, url));
            const WebEnginePage::LoadError error = page.lastError();
            QCOMPARE(error.url, url);
            QVERIFY(!error.text.isEmpty());
            QVERIFY(error.code.has_value());
            // The log is not emptied between rounds, so it must hold one such line after the first
            // attempt and two after the second: exactly one for each refusal.
            QCOMPARE(countOf(log.text(), QStringLiteral("SSL error on WebEnginePage")), attempt);
        }
        QCOMPARE(server.requestCount(), 0);

        // Clearing must reset all three parts, the address, the text (null, not just empty) and
        // the code.
        page.clearLastError();
        QCOMPARE(page.lastError().url, QUrl());
        QVERIFY(page.lastError().text.isNull());
        QVERIFY(!page.lastError().code.has_value());
    }
};

CORVANTA_TEST_CLASS(WebEnginePageTest)
#include "tst_WebEnginePage.moc"
