/*
 * Loads pages from local servers through the web engine's default profile and checks which
 * requests get the sign-in headers, which are redirected and which stay as they are. init() puts a
 * recording session behind ApplicationOAuth2 and installs the interceptor; send() then loads one
 * URL, and the test compares what the server received. The session notes the thread of each token
 * read, and cleanup() checks those threads once everything is taken down. The session must be set
 * before its provider is used, and the interceptor must leave the profile before it is destroyed.
 */
#include "common/TestHttpServer.h"
#include "common/TestRegistry.h"

#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkAccess.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/account/InMemoryOAuth2Session.h"
#include "shared/settings/Settings.h"
#include "ui/webViews/UrlRequestInterceptor.h"

#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QUrlQuery>
#include <QWebEngineCertificateError>
#include <QWebEngineHttpRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QtTest>

// The tests' way to reach the web host over https: a page that accepts the
// committed test certificate, and only that one.
class TestCertificatePage : public QWebEnginePage
{
public:
    using QWebEnginePage::QWebEnginePage;

protected:
    // The first certificate of the chain is the server's own. For an empty chain value(0) gives a
    // null certificate, which does not match either.
    bool certificateError(const QWebEngineCertificateError &error) override
    {
        return error.certificateChain().value(0) == TestHttpServer::testCertificate();
    }
};

// The process-wide session while a test runs; writes down the threads on
// which its access token was read.
class ThreadRecordingSession : public InMemoryOAuth2Session
{
public:
    // The lock is needed because the point of the recording is to notice reads from other threads,
    // which could come at the same time. The list and mutex are mutable since the overridden
    // getter is const.
    QString accessToken() const override
    {
        QMutexLocker locker(&m_mutex);
        m_readers.append(QThread::currentThread());
        return InMemoryOAuth2Session::accessToken();
    }

    QList<QThread *> readers() const
    {
        QMutexLocker locker(&m_mutex);
        return m_readers;
    }

    // The provider is a plain function without context, so the session it returns has to be
    // reached through a static. It is null between tests.
    static ThreadRecordingSession *&current()
    {
        static ThreadRecordingSession *session = nullptr;
        return session;
    }

    // Dereferences without a check: current() must be set for as long as this is installed as the
    // provider.
    static OAuth2Session &provide() { return *current(); }

private:
    mutable QMutex m_mutex;
    mutable QList<QThread *> m_readers;
};

class UrlRequestInterceptorTest : public QObject
{
    Q_OBJECT

private:
    TestHttpServer::Response servePage(const TestHttpServer::Request &) const
    {
        TestHttpServer::Response response
                = TestHttpServer::text(200, "<html><body>page</body></html>", "text/html");
        response.header("Cache-Control", "no-store");
        return response;
    }

    // Works on its own copy, so the caller's URL stays as it was and can be compared with the
    // result.
    static QUrl standardQueryUrl(QUrl url)
    {
        CorvantaWebQueryFactory::addStandardRequestParameters(url);
        return url;
    }

    // True only if the load finished in time and reported success. The spy is made before load()
    // so the signal is not missed; a method other than "POST" is sent as GET.
    static bool send(QWebEnginePage &page, const QUrl &url, const QByteArray &method)
    {
        QSignalSpy finished(&page, &QWebEnginePage::loadFinished);
        QWebEngineHttpRequest request(
                url, method == "POST" ? QWebEngineHttpRequest::Post : QWebEngineHttpRequest::Get);
        if (method == "POST")
            request.setPostData("field=value");
        page.load(request);
        return finished.wait(TestTime::scaled(20000)) && finished.last().at(0).toBool();
    }

    std::unique_ptr<ThreadRecordingSession> m_session;
    std::unique_ptr<UrlRequestInterceptor> m_interceptor;

private slots:
    // The session is made current before its provider is installed, and the setting is in place
    // before the interceptor is built.
    void init()
    {
        m_session = std::make_unique<ThreadRecordingSession>();
        m_session->setAccessToken(QStringLiteral("access-token-1"));
        ThreadRecordingSession::current() = m_session.get();
        ApplicationOAuth2::setSessionProvider(&ThreadRecordingSession::provide);
        // Names no port. The servers here listen on ports of their own, and requests() still
        // expects them to count as the web host; localStandInOverHttp() covers a value with a
        // port.
        Settings::global()->setValue(Settings::CorvantaWeb_Server, QStringLiteral("127.0.0.1"),
                                     Settings::RunOnlyStorage);
        m_interceptor = std::make_unique<UrlRequestInterceptor>();
        // Pages constructed without a profile, like those in these tests, use the default one, so
        // they come under the interceptor without further setup.
        m_interceptor->installOnDefaultProfile();
    }

    void cleanup()
    {
        // The profile does not own the interceptor, so it has to let go of it before the object is
        // deleted.
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
        m_interceptor.reset();
        Settings::global()->remove(Settings::CorvantaWeb_Server);
        // Removed before current() becomes null, because provide() would otherwise dereference a
        // null pointer.
        ApplicationOAuth2::setSessionProvider(nullptr);
        ThreadRecordingSession::current() = nullptr;
        // Copied out before the session is deleted. The comparison comes last because a failing
        // QCOMPARE returns at once, and the teardown is then already done. The thread pointers are
        // only compared, never followed.
        const QList<QThread *> readers = m_session->readers();
        m_session.reset();

        // The engine reads the token on the GUI thread only, where the
        // session renews it: no read races with a renewal.
        for (QThread *reader : readers)
            QCOMPARE(reader, qApp->thread());
    }

    void requests_data()
    {
        QTest::addColumn<bool>("secure");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("query"); // "standard" for the standard items
        QTest::addColumn<bool>("signedIn"); // gets "Authorization" and "User-Agent"
        QTest::addColumn<bool>("redirected");

        const QString web = QStringLiteral("127.0.0.1");
        const QString other = QStringLiteral("localhost");
        const QString standard = QStringLiteral("standard");
        QTest::newRow("GET web host")
                << true << web << QByteArray("GET") << QString() << true << true;
        // A GET that already has a query is sent as it is, with the headers; only the one without
        // a query is redirected to gain the standard items.
        QTest::newRow("GET web host with a query")
                << true << web << QByteArray("GET") << QStringLiteral("page=2") << true << false;
        // This is also the form a redirected request has on its second pass. As it is neither
        // redirected again nor signed in, the redirect ends after one step.
        QTest::newRow("GET web host with standard items")
                << true << web << QByteArray("GET") << standard << false << false;
        QTest::newRow("POST web host")
                << true << web << QByteArray("POST") << QString() << true << false;
        QTest::newRow("POST web host with standard items")
                << true << web << QByteArray("POST") << standard << false << false;
        // Reaches the same machine under another name: the host is judged by its name in the URL,
        // not by where it leads.
        QTest::newRow("GET other host")
                << true << other << QByteArray("GET") << QString() << false << false;
        QTest::newRow("POST other host")
                << true << other << QByteArray("POST") << QString() << false << false;
        // The right host alone is not enough: without https the token stays out of the request.
        QTest::newRow("GET web host over http")
                << false << web << QByteArray("GET") << QString() << false << false;
        QTest::newRow("POST web host over http")
                << false << web << QByteArray("POST") << QString() << false << false;
    }

    void requests()
    {
        QFETCH(bool, secure);
        QFETCH(QString, host);
        QFETCH(QByteArray, method);
        QFETCH(QString, query);
        QFETCH(bool, signedIn);
        QFETCH(bool, redirected);

        TestHttpServer server(secure);
        server.setHandler(
                [this](const TestHttpServer::Request &request) { return servePage(request); });
        QUrl url = server.url(QStringLiteral("/page"));
        // Swaps the name only. The port from server.url() stays, so "localhost" still arrives at
        // this server.
        url.setHost(host);
        if (query == QLatin1String("standard"))
            url = standardQueryUrl(url);
        else if (!query.isEmpty())
            url.setQuery(query);

        TestCertificatePage page;
        QVERIFY(send(page, url, method));

        // Redirected or not, the server sees one request, the one that was meant.
        const QList<TestHttpServer::Request> received = server.requestsTo("/page");
        QCOMPARE(received.size(), 1);
        const TestHttpServer::Request &request = received.first();
        QCOMPARE(request.method, method);
        // For the redirected row the standard items are added here as well, so the same
        // comparisons hold for all rows.
        const QUrl expected = redirected ? standardQueryUrl(url) : url;
        const QUrl seen = QUrl::fromEncoded(request.target);
        // Compared as decoded items, so a different percent-encoding of the same query does not
        // count as a difference.
        QCOMPARE(QUrlQuery(seen).queryItems(QUrl::FullyDecoded),
                 QUrlQuery(expected).queryItems(QUrl::FullyDecoded));
        QCOMPARE(page.url().query(QUrl::FullyDecoded), expected.query(QUrl::FullyDecoded));

        // Checked before the return below, so the redirected row also proves that the token was
        // read.
        if (signedIn)
            QVERIFY(!m_session->readers().isEmpty());
        // The redirected request is the engine's: it carries the first
        // pass's headers over; the interceptor adds none of its own.
        if (redirected)
            return;
        const QByteArray userAgent = NetworkAccess::userAgent().toLatin1();
        if (signedIn) {
            QCOMPARE(request.header("Authorization"), QByteArray("Bearer access-token-1"));
            QCOMPARE(request.header("User-Agent"), userAgent);
        } else {
            // The request must still name the engine's own agent: an empty header would differ
            // from ours as well, hence the second check on it.
            QCOMPARE(request.header("Authorization"), QByteArray());
            QVERIFY(request.header("User-Agent") != userAgent);
            QVERIFY(!request.header("User-Agent").isEmpty());
        }
    }

    // A local stand-in of the service, named by its URL, is reached over
    // plain HTTP on its own port: its pages get the sign-in there and only
    // there.
    void localStandInOverHttp_data()
    {
        QTest::addColumn<bool>("samePort");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("the stand-in's port") << true << true;
        QTest::newRow("another port of the same host") << false << false;
    }

    void localStandInOverHttp()
    {
        QFETCH(bool, samePort);
        QFETCH(bool, signedIn);
        TestHttpServer standIn;
        TestHttpServer other;
        for (TestHttpServer *server : {&standIn, &other})
            server->setHandler(
                    [this](const TestHttpServer::Request &request) { return servePage(request); });
        // Unlike the bare host from init(), this value fixes scheme and port, which is what lets
        // plain http be signed in.
        Settings::global()->setValue(Settings::CorvantaWeb_Server,
                                     QStringLiteral("http://127.0.0.1:%1").arg(standIn.serverPort()),
                                     Settings::RunOnlyStorage);
        QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(nullptr);
        m_interceptor = std::make_unique<UrlRequestInterceptor>();
        m_interceptor->installOnDefaultProfile();

        // Both servers are reached over the same host and scheme, so only the port can explain a
        // different result.
        TestHttpServer &server = samePort ? standIn : other;
        TestCertificatePage page;
        // Sent as POST because a GET without a query may be redirected, and its headers would then
        // not show what the interceptor added.
        QVERIFY(send(page, server.url(QStringLiteral("/page")), "POST"));
        const QList<TestHttpServer::Request> received = server.requestsTo("/page");
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().header("Authorization"),
                 signedIn ? QByteArray("Bearer access-token-1") : QByteArray());
    }

    void renewedTokenIsSent()
    {
        TestHttpServer server(true);
        server.setHandler(
                [this](const TestHttpServer::Request &request) { return servePage(request); });
        TestCertificatePage page;
        QVERIFY(send(page, server.url(QStringLiteral("/first")), "POST"));
        // Changed on the session alone, with the interceptor and page left in place. The second
        // request can carry the new token only if it is read anew and not kept from the first.
        m_session->setAccessToken(QStringLiteral("access-token-2"));
        QVERIFY(send(page, server.url(QStringLiteral("/second")), "POST"));

        // If the request is missing, value(0) gives an empty one, and the comparison fails instead
        // of reading beyond the list.
        QCOMPARE(server.requestsTo("/first").value(0).header("Authorization"),
                 QByteArray("Bearer access-token-1"));
        QCOMPARE(server.requestsTo("/second").value(0).header("Authorization"),
                 QByteArray("Bearer access-token-2"));
        // Makes sure that the thread check in cleanup() has reads to look at; with an empty list
        // it would pass without testing anything.
        QVERIFY(!m_session->readers().isEmpty());
    }
};

CORVANTA_TEST_CLASS(UrlRequestInterceptorTest)
#include "tst_UrlRequestInterceptor.moc"
