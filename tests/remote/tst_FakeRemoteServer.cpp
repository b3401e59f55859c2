#include "common/ApiTestEnvironment.h"
#include "common/TestRegistry.h"

#include "httpServer/HttpServer.h"
#include "libCorvanta/JsonUtils.h"
#include "network/NetworkAccess.h"
#include "remote/ApiFakePlatform.h"
#include "remote/FakeRemoteServer.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

struct Answer
{
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

QVariantMap pair(const QString &verb, const QString &path, const QString &parameters,
                 const QString &answer, const QVariant &requestBody = QVariant())
{
    QVariantMap record {
            {"verb", verb},
            {"path", path},
            {"parameters", parameters},
            {"response", QVariantMap {{"body", answer}, {"content-type", "text/plain"}}}};
    if (requestBody.isValid())
        record.insert("request", QVariantMap {{"body", requestBody}});
    return record;
}

} // namespace

class FakeRemoteServerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HttpServer> m_server;
    FakeRemoteServer *m_fake = nullptr;
    QTemporaryDir m_dir;

    Answer send(const QByteArray &verb, const QString &pathAndQuery,
                const QByteArray &body = QByteArray())
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                                             .arg(m_server->listeningPort())
                                             .arg(pathAndQuery)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply *reply = manager.sendCustomRequest(request, verb, body);
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        Answer answer;
        answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        answer.contentType = reply->rawHeader("Content-Type");
        answer.body = reply->readAll();
        delete reply;
        return answer;
    }

    QString writeFile(const QString &name, const QVariantMap &records)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(JsonUtils::formatJson(records));
        return path;
    }

private slots:
    void init()
    {
        m_server.reset(new HttpServer);
        m_fake = new FakeRemoteServer;
        m_server->addCommand(m_fake);
        QVERIFY(m_server->setup(HttpServer::AvailableListeningPort));
    }

    void cleanup() { m_server.reset(); }

    void canonicalQuery_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("no query") << "http://h/x"
                                  << "";
        QTest::newRow("sorted") << "http://h/x?b=2&a=1"
                                << "a=1&b=2";
        QTest::newRow("upper case sorts first") << "http://h/x?a=1&B=2"
                                                << "B=2&a=1";
        QTest::newRow("decoded") << "http://h/x?q=a%20b&p=%C3%A9"
                                 << QStringLiteral("p=\u00e9&q=a b");
        QTest::newRow("repeated key") << "http://h/x?k=2&k=1"
                                      << "k=1&k=2";
    }

    void canonicalQuery()
    {
        QFETCH(QString, url);
        QFETCH(QString, canonical);
        QCOMPARE(FakeRemoteServer::urlQueryItemsToString(QUrl(url)), canonical);
    }

    // A pair matches on the canonical query only: one written out of order
    // can never be reached.
    void matchesOnCanonicalQuery()
    {
        m_fake->addRequestResponse(pair("GET", "/x", "b=2&a=1", "unsorted"));
        m_fake->addRequestResponse(pair("GET", "/x", "a=1&b=2", "sorted"));
        m_fake->addRequestResponse(pair("GET", "/x", "", "bare"));

        QCOMPARE(send("GET", "/x?b=2&a=1").body, QByteArray("sorted"));
        QCOMPARE(send("GET", "/x?a=1&b=2").body, QByteArray("sorted"));
        QCOMPARE(send("GET", "/x").body, QByteArray("bare"));
        // Same path and query, other verb: no pair for POST /x.
        QCOMPARE(send("POST", "/x?a=1&b=2").status, 404);
    }

    void matchesOnBody_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("answer");
        QTest::newRow("exact body") << QByteArray("{\"id\":1}") << QByteArray("one");
        QTest::newRow("other body") << QByteArray("{\"id\":2}") << QByteArray("any");
        QTest::newRow("no body") << QByteArray() << QByteArray("any");
        QTest::newRow("body ends at NUL")
                << QByteArray("{\"id\":1}\0tail", 13) << QByteArray("one");
    }

    void matchesOnBody()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        m_fake->addRequestResponse(pair("POST", "/docs", "", "one", "{\"id\":1}"));
        m_fake->addRequestResponse(pair("POST", "/docs", "", "any"));
        // A body that does not parse as JSON reaches the handler unparsed.
        const Answer reply = send("POST", "/docs", body);
        QCOMPARE(reply.status, 200);
        QCOMPARE(reply.body, answer);
    }

    void answerFields()
    {
        m_fake->addRequestResponse(pair("GET", "/plain", "", "p"));
        m_fake->addRequestResponse(
                {{"verb", "GET"},
                 {"path", "/made"},
                 {"response",
                  QVariantMap {{"body", QStringLiteral("gr\u00fc\u00df")},
                               {"content-type", "application/vnd.corvanta-document.1+json"},
                               {"status", 201}}}});

        const Answer plain = send("GET", "/plain");
        QCOMPARE(plain.status, 200);
        QCOMPARE(plain.contentType, QByteArray("text/plain"));
        const Answer made = send("GET", "/made");
        QCOMPARE(made.status, 201);
        QCOMPARE(made.contentType, QByteArray("application/vnd.corvanta-document.1+json"));
        QCOMPARE(made.body, QStringLiteral("gr\u00fc\u00df").toUtf8());
    }

    void putIsStoredWithoutRoute()
    {
        m_fake->addRequestResponse(pair("PUT", "/put", "", "never"));
        QCOMPARE(m_fake->requestResponses().size(), 1);
        QCOMPARE(m_fake->requestResponses().first().verb, QStringLiteral("PUT"));
        QVERIFY(m_fake->routes().isEmpty());
        QCOMPARE(send("PUT", "/put").status, 404);
    }

    void firstAddedAnswers()
    {
        m_fake->addRequestResponse(pair("GET", "/same", "", "first"));
        m_fake->addRequestResponse(pair("GET", "/same", "", "second"));
        QCOMPARE(send("GET", "/same").body, QByteArray("first"));
    }

    // Labels only fix the order, as texts: "10" comes before "9".
    void fileLabelsFixTheOrder()
    {
        const QString path = writeFile("answers.json",
                                       {{"9", pair("GET", "/same", "", "nine")},
                                        {"b", pair("GET", "/same", "", "b")},
                                        {"10", pair("GET", "/same", "", "ten")}});
        m_fake->addResponsesFromFile(path);
        QCOMPARE(m_fake->requestResponses().size(), 3);
        QCOMPARE(send("GET", "/same").body, QByteArray("ten"));
    }

    // The routes of the first file stay, its pairs go: its requests get the
    // server's answer for a response nobody filled.
    void secondFileReplacesPairs()
    {
        m_fake->addResponsesFromFile(
                writeFile("first.json", {{"a", pair("GET", "/old", "", "old")}}));
        QCOMPARE(send("GET", "/old").body, QByteArray("old"));

        m_fake->addResponsesFromFile(
                writeFile("second.json", {{"a", pair("GET", "/new", "", "new")}}));
        QCOMPARE(m_fake->requestResponses().size(), 1);
        QCOMPARE(m_fake->routes().size(), 2);
        QCOMPARE(send("GET", "/new").body, QByteArray("new"));
        const Answer old = send("GET", "/old");
        QCOMPARE(old.status, 501);
        QCOMPARE(old.body, QByteArray("This command has not been implemented."));
    }

    void unreadableFileLeavesNoPairs_data()
    {
        QTest::addColumn<QByteArray>("contents"); // empty: no file at all
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"a\": ");
        QTest::newRow("array") << QByteArray("[{\"verb\":\"GET\"}]");
    }

    void unreadableFileLeavesNoPairs()
    {
        QFETCH(QByteArray, contents);
        m_fake->addRequestResponse(pair("GET", "/kept", "", "kept"));
        const QString path = m_dir.filePath(QStringLiteral("bad.json"));
        QFile::remove(path);
        if (!contents.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        m_fake->addResponsesFromFile(path);
        QVERIFY(m_fake->requestResponses().isEmpty());
        QCOMPARE(send("GET", "/kept").status, 501);
    }
};

class ApiFakePlatformTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { NetworkAccess::setDefaultUserAgent(); }

    void scenarioRequest()
    {
        const QString defaultAgent = NetworkAccess::userAgent();
        TestHttpServer server;
        server.setHandler(
                [](const TestHttpServer::Request &) { return TestHttpServer::text(200, "ok"); });
        auto *platform = new ApiFakePlatform(server.url(QString()));
        QSignalSpy finished(platform, &ApiFakePlatform::operationFinished);
        QSignalSpy failed(platform, &ApiFakePlatform::operationFailed);

        platform->createScenario(QStringLiteral("x"));
        // Answered before the call returned.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(server.requestCount(), 1);
        const TestHttpServer::Request request = server.requests().first();
        QCOMPARE(request.method, QByteArray("PUT"));
        QCOMPARE(request.target, QByteArray("/scenario"));
        QCOMPARE(request.body, QByteArray("name=x"));
        QCOMPARE(request.header("User-Agent"), QByteArray("x"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));

        // Every later request of the program carries the scenario.
        QCOMPARE(NetworkAccess::userAgent(), QStringLiteral("x"));
        {
            ApiTestEnvironment api;
            api.server.setHandler([](const TestHttpServer::Request &) {
                return ApiTestEnvironment::json(200, QVariantMap());
            });
            RecordingApiRequest later;
            later.send(QStringLiteral("get"), QStringLiteral("abc"));
            QVERIFY(later.waitForOutcomes(1));
            QCOMPARE(api.server.requestCount(), 1);
            QCOMPARE(api.server.requests().first().header("User-Agent"), QByteArray("x"));
        }

        platform->createScenario(QStringLiteral("y"));
        QCOMPARE(server.requests().last().header("User-Agent"), QByteArray("y"));
        QCOMPARE(server.requests().last().body, QByteArray("name=y"));

        delete platform;
        QCOMPARE(NetworkAccess::userAgent(), defaultAgent);
    }

    void failedScenario_data()
    {
        QTest::addColumn<bool>("serverRuns");
        QTest::newRow("HTTP error") << true;
        QTest::newRow("nobody listening") << false;
    }

    void failedScenario()
    {
        QFETCH(bool, serverRuns);
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(500, "broken");
        });
        QUrl endpoint = server.url(QString());
        if (!serverRuns)
            server.close();
        ApiFakePlatform platform(endpoint);
        QSignalSpy finished(&platform, &ApiFakePlatform::operationFinished);
        QSignalSpy failed(&platform, &ApiFakePlatform::operationFailed);
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(QStringLiteral("^Fake platform scenario request failed")));
        platform.createScenario(QStringLiteral("broken-scenario"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(finished.count(), 0);
        // The scenario stays the User-Agent all the same.
        QCOMPARE(NetworkAccess::userAgent(), QStringLiteral("broken-scenario"));
    }

    // A platform on this machine may use a self-signed certificate.
    void selfSignedLocalPlatform()
    {
        // Make sure the test certificate is not trusted while this runs.
        const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
        QSslConfiguration untrusting = saved;
        untrusting.setCaCertificates(QSslConfiguration::systemCaCertificates());
        QSslConfiguration::setDefaultConfiguration(untrusting);

        TestHttpServer server(true);
        server.setHandler(
                [](const TestHttpServer::Request &) { return TestHttpServer::text(200, "ok"); });
        ApiFakePlatform platform(server.url(QString()));
        QSignalSpy finished(&platform, &ApiFakePlatform::operationFinished);
        platform.createScenario(QStringLiteral("tls"));
        QSslConfiguration::setDefaultConfiguration(saved);
        QCOMPARE(finished.count(), 1);
        QCOMPARE(server.requestCount(), 1);
    }

    void certificateErrorsOnlyForThisMachine_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("ignored");
        QTest::newRow("loopback address") << "https://127.0.0.1:8443" << true;
        QTest::newRow("localhost") << "https://localhost:8443" << true;
        QTest::newRow("LOCALHOST") << "https://LOCALHOST" << true;
        QTest::newRow("other host") << "https://platform.example.org" << false;
        QTest::newRow("name starting like localhost") << "https://localhost.example.org" << false;
        QTest::newRow("other address") << "https://10.0.0.1" << false;
    }

    void certificateErrorsOnlyForThisMachine()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, ignored);
        QCOMPARE(ApiFakePlatform::ignoresCertificateErrors(QUrl(endpoint)), ignored);
    }
};

CORVANTA_TEST_CLASS(FakeRemoteServerTest)
CORVANTA_TEST_CLASS(ApiFakePlatformTest)

#include "tst_FakeRemoteServer.moc"
