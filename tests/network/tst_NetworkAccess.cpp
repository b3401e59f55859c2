/*
 * Exercises the network manager through requests, answered either by an HTTP server run by the
 * test or by fetchers that hold fixed answers in memory. A request made with get, post or
 * sendCustomRequest yields a raw reply, which finishedReply wraps and waits for, so the checks
 * that follow look at a finished answer and at what the server received. Cookies and the
 * application proxy are state of the whole process, so they are cleared or put back for the tests
 * that follow. The remaining tests check helpers directly: operation names, cookie header text and
 * the test for HTTP URLs.
 */
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/CookieJar.h"
#include "network/CookieStore.h"
#include "network/FakeResourceFetcher.h"
#include "network/NetworkAccess.h"
#include "network/NetworkMiddleware.h"
#include "network/NetworkReply.h"
#include "network/NetworkReplyBase.h"
#include "shared/settings/Settings.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QNetworkCookie>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Rewrites every request to a "chrome" URL of the host "app".
class ToChromeMiddleware : public NetworkMiddleware
{
public:
    void handleRequest(QNetworkAccessManager::Operation, QNetworkRequest *request) override
    {
        QUrl url = request->url();
        url.setScheme(QStringLiteral("chrome"));
        url.setHost(QStringLiteral("app"));
        url.setPort(-1);
        request->setUrl(url);
    }
};

// The wait runs the event loop, which lets the reply make progress, and ends on the finished
// signal or after a scaled ten seconds. Its result is dropped, so a timeout shows only in what the
// caller checks next. The spy is set up before the event loop runs again, so a finish that is
// still queued is not missed.
NetworkReply::Pointer finishedReply(QNetworkReply *reply)
{
    NetworkReply::Pointer wrapper = NetworkReply::create(reply);
    QSignalSpy finished(wrapper.data(), &NetworkReply::finished);
    finished.wait(TestTime::scaled(10000));
    return wrapper;
}

} // namespace

class NetworkAccessTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. The cookie store is shared by managers, so a
    // cookie left by one test would otherwise be sent in the next.
    void init() { NetworkAccess::clearAllCookies(); }

    void offlineAnswersLocallyButServesChrome()
    {
        TestHttpServer server;
        // Declared ahead of the manager, which is handed its bare address: locals are destroyed in
        // reverse order, so the fetcher outlives the manager that uses it.
        FakeResourceFetcher fetcher;
        fetcher.addResponse(QUrl(QStringLiteral("chrome://app/page.html")), 200, "<p>local</p>",
                            "text/html");
        NetworkAccess access;
        access.mount(QStringLiteral("app"), &fetcher);
        access.setOffline(true);

        // The raw reply is kept apart here so that a spy can sit on its own error signal before
        // the event loop runs. The error is then expected to be readable from the finished reply,
        // without that signal arriving.
        QNetworkReply *raw = access.get(QNetworkRequest(server.url()));
        QSignalSpy errors(raw, &QNetworkReply::errorOccurred);
        NetworkReply::Pointer offline = finishedReply(raw);
        QVERIFY(!offline->isRunning());
        QCOMPARE(offline->internalReply()->error(), QNetworkReply::HostNotFoundError);
        QCOMPARE(offline->errorString(), QStringLiteral("Corvanta Dorazer is offline"));
        QCOMPARE(errors.count(), 0);
        QCOMPARE(server.requestCount(), 0);

        // The manager is still offline at this point: the switch stops requests to the network,
        // while a mounted host goes on answering with its status, body and content type.
        NetworkReply::Pointer local = finishedReply(
                access.get(QNetworkRequest(QUrl(QStringLiteral("chrome://app/page.html")))));
        QVERIFY(!local->hadError());
        QCOMPARE(local->httpStatus(), 200);
        QCOMPARE(local->content()->readAll(), QByteArray("<p>local</p>"));
        QCOMPARE(local->internalReply()->rawHeader("Content-Type"), QByteArray("text/html"));
    }

    void chromeWithoutFetcherAnswersEmpty()
    {
        NetworkAccess access;
        // Has to be announced before the request that causes the warning. Qt Test also fails the
        // test if the message never comes, so this line checks the warning as well as silencing
        // it.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("No chrome: handler for host")));
        NetworkReply::Pointer reply = finishedReply(
                access.get(QNetworkRequest(QUrl(QStringLiteral("chrome://nobody/x.js")))));
        QVERIFY(!reply->hadError());
        // A missing handler is no error to the caller, but the status tells the cases apart: 0
        // here, against the 200 of a fetcher that has the resource.
        QCOMPARE(reply->httpStatus(), 0);
        QCOMPARE(reply->content()->readAll(), QByteArray());
    }

    void schemeSpelling()
    {
        // QUrl keeps every scheme in lower case, so a "chrome" scheme typed in
        // capitals reaches the manager as "chrome" and is served locally.
        QCOMPARE(QUrl(QStringLiteral("CHROME://app/a.txt")).scheme(), QStringLiteral("chrome"));
        FakeResourceFetcher chrome;
        chrome.addResponse(QUrl(QStringLiteral("chrome://app/a.txt")), 200, "chrome", "text/plain");
        FakeResourceFetcher http;
        http.addResponse(QUrl(QStringLiteral("http://example.invalid/b.txt")), 200, "http",
                         "text/plain");
        NetworkAccess access;
        access.mount(QStringLiteral("app"), &chrome);
        // Replaces the network for HTTP URLs. The ".invalid" top-level domain is reserved and
        // never resolves, so the body "http" can only have come from this fetcher.
        access.setHttpResourceFetcher(&http);
        QCOMPARE(finishedReply(
                         access.get(QNetworkRequest(QUrl(QStringLiteral("CHROME://app/a.txt")))))
                         ->content()
                         ->readAll(),
                 QByteArray("chrome"));
        QCOMPARE(finishedReply(access.get(QNetworkRequest(
                                       QUrl(QStringLiteral("HTTP://example.invalid/b.txt")))))
                         ->content()
                         ->readAll(),
                 QByteArray("http"));
        QVERIFY(NetworkAccess::isHttpUrl(QUrl(QStringLiteral("HTTPS://x"))));
        QVERIFY(!NetworkAccess::isHttpUrl(QUrl(QStringLiteral("ftp://x"))));
    }

    void middlewareRewriteMakesRequestLocal()
    {
        TestHttpServer server;
        FakeResourceFetcher fetcher;
        fetcher.addResponse(QUrl(QStringLiteral("chrome://app/data.json")), 200, "{}",
                            "application/json");
        NetworkAccess access;
        access.mount(QStringLiteral("app"), &fetcher);
        access.addHandler(QSharedPointer<NetworkMiddleware>(new ToChromeMiddleware));
        // The signal is expected once, with the URL as the middleware left it and not as the
        // caller passed it.
        QSignalSpy requested(&access, &NetworkAccess::urlRequested);
        NetworkReply::Pointer reply = finishedReply(
                access.get(QNetworkRequest(server.url(QStringLiteral("/data.json")))));
        QCOMPARE(reply->content()->readAll(), QByteArray("{}"));
        QCOMPARE(server.requestCount(), 0);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toUrl(), QUrl(QStringLiteral("chrome://app/data.json")));
    }

    void operationNames()
    {
        TestHttpServer server;
        NetworkAccess access;
        // The verb is given in lower case to separate two rules: operationString shows it as
        // "PATCH", while the server must receive the bytes "patch" unchanged.
        QNetworkReply *patch = access.sendCustomRequest(QNetworkRequest(server.url()), "patch");
        QCOMPARE(NetworkAccess::operationString(patch), QStringLiteral("PATCH"));
        NetworkReply::Pointer wrapper = finishedReply(patch);
        // value(0) gives a default request when none has arrived, so a failure shows as a failed
        // comparison and not as an access past the end of the list.
        QCOMPARE(server.requests().value(0).method, QByteArray("patch"));

        // A custom operation takes its name from the verb kept in the request. This request has
        // none, which leads to the fallback name.
        NetworkReplyBase withoutVerb(QNetworkAccessManager::CustomOperation, QNetworkRequest());
        QCOMPARE(NetworkAccess::operationString(&withoutVerb), QStringLiteral("UNKNOWN"));
        QCOMPARE(NetworkAccess::operationString(QNetworkAccessManager::DeleteOperation),
                 QStringLiteral("DELETE"));
        QCOMPARE(NetworkAccess::operationString(QNetworkAccessManager::HeadOperation),
                 QStringLiteral("HEAD"));
    }

    // Qt Test runs this first and then calls the test of the same name once for each row. The enum
    // values are cast to int because the column is declared as int.
    void applicationProxyFromSettings_data()
    {
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<int>("expectedType");
        QTest::addColumn<QString>("expectedHost");
        // Spelled unlike the enum name Socks5Proxy, to show that stored names are matched without
        // regard to case.
        QTest::newRow("lower-case socks")
                << "socks5proxy" << int(QNetworkProxy::Socks5Proxy) << "proxy.example";
        QTest::newRow("http") << "HttpProxy" << int(QNetworkProxy::HttpProxy) << "proxy.example";
        QTest::newRow("none reads nothing else") << "NoProxy" << int(QNetworkProxy::NoProxy) << "";
        QTest::newRow("unknown name") << "" << int(QNetworkProxy::NoProxy) << "";
    }

    void applicationProxyFromSettings()
    {
        QFETCH(QString, storedType);
        QFETCH(int, expectedType);
        QFETCH(QString, expectedHost);
        // Shares the global store, so the values written here can be seen by other code in the
        // process until they are removed below.
        Settings settings(Settings::global()->store());
        const auto runOnly = Settings::RunOnlyStorage;
        settings.setValue(Settings::CorvantaWeb_ProxyType, storedType, runOnly);
        settings.setValue(Settings::CorvantaWeb_ProxyServer, QStringLiteral("proxy.example"),
                          runOnly);
        settings.setValue(Settings::CorvantaWeb_ProxyPort, 3128, runOnly);
        settings.setValue(Settings::CorvantaWeb_ProxyUser, QStringLiteral("ann"), runOnly);
        settings.setValue(Settings::CorvantaWeb_ProxyPassword, QStringLiteral("pw"), runOnly);
        // The application proxy belongs to the whole process. It is put back, and the keys are
        // removed, before the first comparison, because a failing QCOMPARE returns from the
        // function at once and would skip any cleanup placed after it.
        const QNetworkProxy before = QNetworkProxy::applicationProxy();
        NetworkAccess::updateApplicationProxy(&settings);
        const QNetworkProxy proxy = QNetworkProxy::applicationProxy();
        QNetworkProxy::setApplicationProxy(before);
        for (auto key : {Settings::CorvantaWeb_ProxyType, Settings::CorvantaWeb_ProxyServer,
                         Settings::CorvantaWeb_ProxyPort, Settings::CorvantaWeb_ProxyUser,
                         Settings::CorvantaWeb_ProxyPassword})
            settings.remove(key);

        QCOMPARE(int(proxy.type()), expectedType);
        QCOMPARE(proxy.hostName(), expectedHost);
        if (expectedType != QNetworkProxy::NoProxy) {
            // port() returns quint16 and QCOMPARE wants both sides of one type, hence the cast of
            // 3128.
            QCOMPARE(proxy.port(), quint16(3128));
            QCOMPARE(proxy.user(), QStringLiteral("ann"));
            QCOMPARE(proxy.password(), QStringLiteral("pw"));
        }
    }

    void managersShareCookies()
    {
        TestHttpServer server;
        // Only "/login" sets the cookie, so a Cookie header on a later request must have come out
        // of the store.
        server.setHandler([](const TestHttpServer::Request &request) {
            TestHttpServer::Response response = TestHttpServer::text(200, "ok");
            if (request.path() == "/login")
                response.header("Set-Cookie", "session=abc; Path=/");
            return response;
        });
        NetworkAccess first;
        NetworkAccess second;
        finishedReply(first.get(QNetworkRequest(server.url(QStringLiteral("/login")))));
        QCOMPARE(NetworkAccess::sharedCookieStore()->count(), 1);
        finishedReply(second.get(QNetworkRequest(server.url(QStringLiteral("/data")))));
        // Requests are listed in order of arrival: index 0 is the login by the first manager,
        // index 1 the request by the second, which never received the cookie itself.
        QCOMPARE(server.requests().at(1).header("Cookie"), QByteArray("session=abc"));

        // Clearing must reach managers that already exist. The first one is used again afterwards,
        // and its request, at index 2, may no longer carry the cookie.
        NetworkAccess::clearAllCookies();
        QCOMPARE(NetworkAccess::sharedCookieStore()->count(), 0);
        finishedReply(first.get(QNetworkRequest(server.url(QStringLiteral("/data")))));
        QVERIFY(!server.requests().at(2).headers.contains("cookie"));
    }

    void cookieHeaderText()
    {
        // The jar is given a pointer to the store, so the store is declared first and destroyed
        // last.
        CookieStore store;
        CookieJar jar(&store);
        const QUrl url(QStringLiteral("http://example.invalid/path"));
        QCOMPARE(CookieJar::cookieHeaderForRequest(&jar, url), QByteArray());
        // Qt joins repeated Set-Cookie headers with a line feed, so this text stands for two
        // headers. They come back on one line as "a=1; b=2", the form of a Cookie request header.
        CookieJar::saveCookiesFromResponse(&jar, "a=1\nb=2", url);
        QCOMPARE(store.count(), 2);
        QCOMPARE(CookieJar::cookieHeaderForRequest(&jar, url), QByteArray("a=1; b=2"));
        store.clear();
        QCOMPARE(CookieJar::cookieHeaderForRequest(&jar, url), QByteArray());
    }

    void bodyCaptureSendsCopyAndLeavesDeviceToCaller()
    {
        TestHttpServer server;
        NetworkAccess access;
        access.setSaveRequestAndReplyBodies(true);
        // Lives on the stack, so it must never be deleted by the manager or the reply.
        QBuffer body;
        body.setData("name=value");
        body.open(QIODevice::ReadOnly);
        NetworkReply::Pointer reply
                = finishedReply(access.post(QNetworkRequest(server.url()), &body));
        QVERIFY(reply->requestBody().hasValue());
        QCOMPARE(reply->requestBody().value(), QByteArray("name=value"));
        QCOMPARE(server.requests().value(0).body, QByteArray("name=value"));
        QCOMPARE(reply->content()->readAll(), QByteArray("ok"));
        // deleteLater only posts an event. Handling those events now carries out any deletion
        // scheduled with the reply, so that the checks on the device below come after it and not
        // before.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(body.isOpen()); // still the caller's, still usable
        // The 10 bytes have been both recorded and sent by now, yet the device must stand at its
        // start again.
        QCOMPARE(body.pos(), qint64(0));

        // A multipart body owns its device and frees it itself.
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader, "form-data; name=\"field\"");
        part.setBody("multipart value");
        multiPart->append(part);
        // The recorded body also holds boundaries and part headers around the value, so the test
        // looks for the value inside it and does not compare the whole.
        NetworkReply::Pointer multi
                = finishedReply(access.post(QNetworkRequest(server.url()), multiPart));
        QVERIFY(multi->requestBody().value().contains("multipart value"));
        QVERIFY(server.requests().value(1).body.contains("multipart value"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The caller still owns the multipart object after the post. It is deleted only now
        // because its data is read while the request is being sent.
        delete multiPart;
    }

    // Qt writes a request's head and its body apart: without an answer to
    // the head at once the kernel holds the body back 40 ms, so that every
    // upload of a sync against the local stand-in service cost 40 ms of
    // waiting that no program spends.
    void bodiesPostedInTurnOnOneConnectionAreNotHeldBack()
    {
        TestHttpServer server;
        // Without it each post could open a connection of its own, and the delay between head and
        // body on a reused connection would not be measured.
        server.setKeepAlive(true);
        NetworkAccess access;
        // The count sets the margin: 150 posts held back 40 ms each take 6000 ms, twice the limit
        // below. With fewer than 75 posts the delay would stay under the 3000 ms limit and go
        // unnoticed.
        const int posts = 150;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < posts; ++i) {
            QNetworkRequest request(server.url());
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            // Each reply is awaited before the next post starts, so the requests run one after
            // another and their delays add up.
            const NetworkReply::Pointer reply = finishedReply(
                    access.post(request, "{\"id\": \"" + QByteArray::number(i) + "\"}"));
            QCOMPARE(reply->content()->readAll(), QByteArray("ok"));
        }
        const qint64 elapsed = clock.elapsed();
        // Checked ahead of last(), which must not be called on an empty list. The id 149 in the
        // next check is posts - 1 and has to change along with the count.
        QCOMPARE(server.requests().size(), posts);
        QCOMPARE(server.requests().last().body, QByteArray("{\"id\": \"149\"}"));
        // Held back, they take at least 6 s; answered at once, a small part
        // of a second, even on a loaded machine.
        QVERIFY2(elapsed < 3000, qPrintable(QStringLiteral("%1 ms").arg(elapsed)));
    }
};

CORVANTA_TEST_CLASS(NetworkAccessTest)
#include "tst_NetworkAccess.moc"
