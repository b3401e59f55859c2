#include "common/ApiTestEnvironment.h"
#include "common/LogCapture.h"
#include "common/ScopedEnvironment.h"
#include "common/TestRegistry.h"

#include "remote/NetworkIdTracker.h"
#include "remote/OAuth2Authentication.h"
#include "remote/OpenApiQueryFactory.h"
#include "shared/utils/Singleton.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

TestHttpServer::Response status(int code, const QByteArray &body = QByteArray(),
                                const QByteArray &contentType = "text/plain")
{
    return TestHttpServer::text(code, body, contentType);
}

bool tokenClientIdle()
{
    return TestTime::waitFor(
            [] { return !Singleton<OAuth2Authentication>::instance()->isRunning(); }, 10000);
}

} // namespace

class OpenApiRequestTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QVERIFY(tokenClientIdle()); }

    void queryPaths_data()
    {
        QTest::addColumn<QString>("resource");
        QTest::addColumn<int>("pathKind");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("queryPath");
        QTest::newRow("kind 2") << "documents" << 2 << "abc"
                                << "/documents/abc/";
        QTest::newRow("closing slash kept single") << "folders" << 2 << "abc/"
                                                   << "/folders/abc/";
        QTest::newRow("empty path") << "folders" << 2 << ""
                                    << "/folders/";
        QTest::newRow("kind 1") << "groups/v2" << 1 << "x"
                                << "/oapi/groups/v2/x/";
        QTest::newRow("other kind") << "folders" << 3 << "abc"
                                    << "/";
    }

    void queryPaths()
    {
        QFETCH(QString, resource);
        QFETCH(int, pathKind);
        QFETCH(QString, path);
        QFETCH(QString, queryPath);
        const RecordingApiRequest request(resource, pathKind);
        QCOMPARE(request.createQueryPath(path), queryPath);
    }

    // Which requests the factory gives the session's access token.
    void bearerOnlyForTheApiHost_data()
    {
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<bool>("fakePlatform");
        QTest::addColumn<QByteArray>("authorization"); // empty: none

        const QString api = QStringLiteral("https://api.example.org");
        QTest::newRow("API host over https") << api << "https://api.example.org/documents/"
                                             << "t-1" << false << QByteArray("Bearer t-1");
        QTest::newRow("API host over plain http") << api << "http://api.example.org/documents/"
                                                  << "t-1" << false << QByteArray();
        QTest::newRow("other host over https") << api << "https://files.example.net/f"
                                               << "t-1" << false << QByteArray();
        // Hosts that merely end with the API host's name are other hosts.
        QTest::newRow("host ending with the API host's name")
                << api << "https://xapi.example.org/documents/"
                << "t-1" << false << QByteArray();
        QTest::newRow("subdomain of the API host")
                << api << "https://eu.api.example.org/documents/"
                << "t-1" << false << QByteArray();
        QTest::newRow("fake platform, host ending with its name")
                << "http://api.example.org:8080"
                << "http://xapi.example.org:8080/documents/"
                << "t-1" << true << QByteArray();
        QTest::newRow("no access token") << api << "https://api.example.org/documents/"
                                         << "" << false << QByteArray();
        QTest::newRow("fake platform over plain http") << "http://127.0.0.1:8080"
                                                       << "http://127.0.0.1:8080/documents/"
                                                       << "t-1" << true << QByteArray("Bearer t-1");
        QTest::newRow("fake platform keeps other hosts out") << "http://127.0.0.1:8080"
                                                             << "http://files.example.net/f"
                                                             << "t-1" << true << QByteArray();
        QTest::newRow("fake platform without a token") << "http://127.0.0.1:8080"
                                                       << "http://127.0.0.1:8080/documents/"
                                                       << "" << true << QByteArray("Bearer ");
        // A local stand-in named by the host settings, without the tests' switch.
        QTest::newRow("local stand-in over plain http") << "http://127.0.0.1:8080"
                                                        << "http://127.0.0.1:8080/documents/"
                                                        << "t-1" << false << QByteArray("Bearer t-1");
        QTest::newRow("local stand-in, another port") << "http://127.0.0.1:8080"
                                                      << "http://127.0.0.1:9090/documents/"
                                                      << "t-1" << false << QByteArray();
        QTest::newRow("plain http endpoint of another host")
                << "http://api.example.org:8080"
                << "http://api.example.org:8080/documents/"
                << "t-1" << false << QByteArray();
    }

    void bearerOnlyForTheApiHost()
    {
        QFETCH(QString, endpoint);
        QFETCH(QString, url);
        QFETCH(QString, accessToken);
        QFETCH(bool, fakePlatform);
        QFETCH(QByteArray, authorization);

        ScopedEnvironment environment;
        environment.set("TEST_FAKE_PLATFORM_ENDPOINT",
                        fakePlatform ? QByteArray("1") : QByteArray());
        InMemoryOAuth2Session session;
        session.setEndpoint(QUrl(endpoint));
        session.setAccessToken(accessToken);
        session.setIdentifier(QUuid::createUuid());

        QUuid identifier;
        const QNetworkRequest request = OpenApiQueryFactory::createRequest(
                QUrl(url), QStringLiteral("get"), {}, &session, identifier);
        QCOMPARE(request.rawHeader("Authorization"), authorization);
        QCOMPARE(request.hasRawHeader("Authorization"), !authorization.isEmpty());
        // The identifier tells which session's token a request carried.
        QCOMPARE(identifier, authorization.isEmpty() ? QUuid() : session.identifier());
        QVERIFY(!request.rawHeader("User-Agent").isEmpty());
    }

    void bearerNeverReachesPlainOrForeignServers()
    {
        ApiTestEnvironment api {QStringLiteral("secret-access")};
        TestHttpServer foreign; // plain HTTP
        // Another host: an encrypted call may be redirected there, never to
        // plain HTTP.
        TestHttpServer foreignSecure(true);
        api.server.script("/documents/moved/",
                          {TestHttpServer::redirect(
                                  302, foreignSecure.url(QStringLiteral("/elsewhere")).toEncoded())});

        RecordingApiRequest request;
        request.send(QStringLiteral("get"), QStringLiteral("moved"));
        QVERIFY(request.waitForOutcomes(1));
        QVERIFY(!request.outcomes.first().failed);
        QCOMPARE(api.server.requests().first().header("Authorization"),
                 QByteArray("Bearer secret-access"));
        QCOMPARE(foreignSecure.requestCount(), 1);
        QVERIFY(foreignSecure.requests().first().header("Authorization").isEmpty());

        // A session whose API server speaks plain HTTP on a loopback port is
        // a local stand-in of the service: it gets the token on that port,
        // and a plain-HTTP server on another port does not.
        api.session().setEndpoint(foreign.url(QString()));
        request.send(QStringLiteral("get"), QStringLiteral("plain"));
        QVERIFY(request.waitForOutcomes(2));
        QCOMPARE(foreign.requestCount(), 1);
        QCOMPARE(foreign.requests().last().header("Authorization"),
                 QByteArray("Bearer secret-access"));
        TestHttpServer otherPort;
        const QUrl elsewhere = otherPort.url(QStringLiteral("/documents/plain"));
        QUuid identifier;
        QVERIFY(!OpenApiQueryFactory::createRequest(elsewhere, QStringLiteral("get"), {},
                                                    &api.session(), identifier)
                         .hasRawHeader("Authorization"));

        // The fake platform gets it too.
        ScopedEnvironment environment;
        environment.set("TEST_FAKE_PLATFORM_ENDPOINT", "1");
        request.send(QStringLiteral("get"), QStringLiteral("plain"));
        QVERIFY(request.waitForOutcomes(3));
        QCOMPARE(foreign.requests().last().header("Authorization"),
                 QByteArray("Bearer secret-access"));
    }

    void callWaitsForAToken()
    {
        ApiTestEnvironment api {QString(), QStringLiteral("refresh-1")};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                      QStringLiteral("refresh-2"))});
        RecordingApiRequest request;
        request.send(QStringLiteral("get"), QStringLiteral("abc"));
        QVERIFY(request.waitForOutcomes(1));
        QVERIFY(!request.outcomes.first().failed);

        const QList<TestHttpServer::Request> sent = api.server.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.at(0).path(), ApiTestEnvironment::tokenPath());
        QVERIFY(sent.at(0).header("Authorization").isEmpty());
        QVERIFY(sent.at(0).body.endsWith("&grant_type=refresh_token&refresh_token=refresh-1"));
        QCOMPARE(sent.at(1).header("Authorization"), QByteArray("Bearer access-2"));
        QCOMPARE(api.session().accessToken(), QStringLiteral("access-2"));
        QCOMPARE(api.session().refreshToken(), QStringLiteral("refresh-2"));
    }

    void requestsShareOneRenewal()
    {
        ApiTestEnvironment api {QString()};
        TestHttpServer::Response tokens = ApiTestEnvironment::tokens(QStringLiteral("access-2"),
                                                                     QStringLiteral("refresh-2"));
        tokens.delayMs = 200;
        api.server.script(ApiTestEnvironment::tokenPath(), {tokens});

        RecordingApiRequest first, second, third;
        first.send(QStringLiteral("get"), QStringLiteral("1"));
        second.send(QStringLiteral("get"), QStringLiteral("2"));
        third.send(QStringLiteral("get"), QStringLiteral("3"));
        QTest::qWait(0);
        QVERIFY(first.isRunning() && second.isRunning() && third.isRunning());
        QVERIFY(first.waitForOutcomes(1) && second.waitForOutcomes(1) && third.waitForOutcomes(1));

        QCOMPARE(api.server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 1);
        const QList<TestHttpServer::Request> sent = api.server.requests();
        QCOMPARE(sent.size(), 4);
        QCOMPARE(sent.first().path(), ApiTestEnvironment::tokenPath());
        for (int i = 1; i < sent.size(); ++i)
            QCOMPARE(sent.at(i).header("Authorization"), QByteArray("Bearer access-2"));
        QVERIFY(!first.isRunning() && !second.isRunning() && !third.isRunning());
    }

    void refusedRenewalFailsWaitingCalls_data()
    {
        QTest::addColumn<int>("tokenStatus");
        QTest::addColumn<QByteArray>("tokenBody");
        QTest::addColumn<int>("errorType");
        QTest::addColumn<QString>("message");

        QTest::newRow("refused") << 400
                                 << QByteArray("{\"error\":\"invalid_grant\","
                                               "\"error_description\":\"Token revoked\"}")
                                 << int(ApiError::AuthFailed) << "Token revoked";
        QTest::newRow("unavailable")
                << 503 << QByteArray("down") << int(ApiError::ServiceUnavailable) << "";
    }

    void refusedRenewalFailsWaitingCalls()
    {
        QFETCH(int, tokenStatus);
        QFETCH(QByteArray, tokenBody);
        QFETCH(int, errorType);
        QFETCH(QString, message);

        ApiTestEnvironment api {QString()};
        api.server.script(ApiTestEnvironment::tokenPath(),
                          {status(tokenStatus, tokenBody, "application/json")});
        RecordingApiRequest request;
        CallDetails::Attributes attributes;
        attributes.userData = 7;
        request.send(QStringLiteral("get"), QStringLiteral("a"), attributes);
        request.send(QStringLiteral("get"), QStringLiteral("b"), attributes);
        QVERIFY(request.waitForOutcomes(2));
        QTest::qWait(50);
        QCOMPARE(request.outcomes.size(), 2);
        for (const RecordingApiRequest::Outcome &outcome : qAsConst(request.outcomes)) {
            QVERIFY(outcome.failed);
            QCOMPARE(int(outcome.error.errorType()), errorType);
            QCOMPARE(outcome.userData, QVariant(7));
            QVERIFY(outcome.url.isEmpty());
            if (!message.isEmpty())
                QCOMPARE(outcome.error.errorMessage(), message);
        }
        // Nothing reached the resource.
        QCOMPARE(api.server.requestCount(), 1);
        QVERIFY(!request.isRunning());
        QCOMPARE(api.session().accessToken(), QString());
        QCOMPARE(api.session().refreshToken(), QStringLiteral("refresh-1"));
    }

    void unauthorizedRenewsFiveTimes()
    {
        ApiTestEnvironment api;
        QList<TestHttpServer::Response> unauthorized;
        QList<TestHttpServer::Response> renewals;
        for (int i = 0; i < 6; ++i) {
            unauthorized.append(status(401, "{\"message\":\"expired\"}", "application/json"));
            renewals.append(ApiTestEnvironment::tokens(QStringLiteral("access-r%1").arg(i),
                                                       QStringLiteral("refresh-r%1").arg(i)));
        }
        api.server.script("/documents/abc/", unauthorized);
        api.server.script(ApiTestEnvironment::tokenPath(), renewals);

        RecordingApiRequest request;
        QSignalSpy retried(&request, &ApiRequest::retried);
        request.send(QStringLiteral("get"), QStringLiteral("abc"));
        QVERIFY(request.waitForOutcomes(1));
        QTest::qWait(50);

        QCOMPARE(request.outcomes.size(), 1);
        const ApiError error = request.outcomes.first().error;
        QVERIFY(request.outcomes.first().failed);
        QCOMPARE(error.httpStatus().valueOr(0), 401);
        QCOMPARE(error.errorType(), ApiError::CommandFailed);
        QCOMPARE(error.errorMessage(), QStringLiteral("expired"));
        QCOMPARE(api.server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 5);
        const QList<TestHttpServer::Request> calls = api.server.requestsTo("/documents/abc/");
        QCOMPARE(calls.size(), 6);
        QCOMPARE(calls.first().header("Authorization"), QByteArray("Bearer access-1"));
        QCOMPARE(calls.last().header("Authorization"), QByteArray("Bearer access-r4"));
        QList<int> counts;
        for (const QList<QVariant> &arguments : qAsConst(retried))
            counts.append(arguments.first().toInt());
        QCOMPARE(counts, QList<int>({1, 2, 3, 4, 5}));
        QCOMPARE(request.events.count(QStringLiteral("finished")), 1);
    }

    void gatewayTimeoutResends_data()
    {
        QTest::addColumn<int>("timeouts");
        QTest::addColumn<bool>("failed");
        QTest::newRow("two timeouts then success") << 2 << false;
        QTest::newRow("third timeout fails") << 3 << true;
    }

    void gatewayTimeoutResends()
    {
        QFETCH(int, timeouts);
        QFETCH(bool, failed);

        ApiTestEnvironment api;
        QList<TestHttpServer::Response> answers;
        for (int i = 0; i < timeouts; ++i)
            answers.append(status(504, "gateway"));
        answers.append(ApiTestEnvironment::json(200, QVariantMap {{QStringLiteral("ok"), true}}));
        api.server.script("/documents/abc/", answers);

        RecordingApiRequest request;
        QSignalSpy retried(&request, &ApiRequest::retried);
        request.send(QStringLiteral("get"), QStringLiteral("abc"));
        QVERIFY(request.waitForOutcomes(1));
        QTest::qWait(50);

        QCOMPARE(request.outcomes.size(), 1);
        QCOMPARE(request.outcomes.first().failed, failed);
        if (failed)
            QCOMPARE(request.outcomes.first().error.httpStatus().valueOr(0), 504);
        const QList<TestHttpServer::Request> calls = api.server.requestsTo("/documents/abc/");
        QCOMPARE(calls.size(), 3);
        for (int i = 1; i < calls.size(); ++i)
            QVERIFY2(calls.at(i).receivedMs - calls.at(i - 1).receivedMs >= 200,
                     qPrintable(
                             QString::number(calls.at(i).receivedMs - calls.at(i - 1).receivedMs)));
        QCOMPARE(retried.count(), 2);
        QCOMPARE(api.server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 0);
    }

    void otherErrorsFailAtOnce_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("too many requests") << 429;
        QTest::newRow("service unavailable") << 503;
        QTest::newRow("server error") << 500;
    }

    void otherErrorsFailAtOnce()
    {
        QFETCH(int, code);
        ApiTestEnvironment api;
        api.server.script("/documents/abc/",
                          {status(code, "slow down").header("Retry-After", "30")});
        RecordingApiRequest request;
        request.send(QStringLiteral("get"), QStringLiteral("abc"));
        QVERIFY(request.waitForOutcomes(1));
        QTest::qWait(300);

        QCOMPARE(api.server.requestCount(), 1);
        QCOMPARE(request.outcomes.size(), 1);
        const ApiError error = request.outcomes.first().error;
        QCOMPARE(error.errorType(), ApiError::CommandFailed);
        QCOMPARE(error.httpStatus().valueOr(0), code);
        bool retryAfter = false;
        for (const auto &header : error.networkError().headers())
            retryAfter = retryAfter || (header.first == "Retry-After" && header.second == "30");
        QVERIFY(retryAfter);
    }

    void serverMessages_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("message");
        QTest::newRow("message") << QByteArray("{\"message\":\"X\"}")
                                 << QByteArray("application/json") << "X";
        QTest::newRow("error") << QByteArray("{\"error\":\"Y\"}") << QByteArray("application/json")
                               << "Y";
        QTest::newRow("message before error") << QByteArray("{\"error\":\"Y\",\"message\":\"X\"}")
                                              << QByteArray("application/json") << "X";
        QTest::newRow("plain text") << QByteArray("Bad things happened") << QByteArray("text/plain")
                                    << "Bad things happened";
        QTest::newRow("JSON without either")
                << QByteArray("[1]") << QByteArray("application/json") << "[1]";
        QTest::newRow("text up to a NUL")
                << QByteArray("cut\0here", 8) << QByteArray("text/plain") << "cut";
    }

    void serverMessages()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, message);

        ApiTestEnvironment api;
        api.server.script(
                "/documents/abc/",
                {status(422, body, contentType).header("X-Corvanta-Trace-Id", "trace-7")});
        RecordingApiRequest request;
        request.send(QStringLiteral("get"), QStringLiteral("abc"));
        QVERIFY(request.waitForOutcomes(1));
        const ApiError error = request.outcomes.first().error;
        QCOMPARE(error.errorType(), ApiError::CommandFailed);
        QCOMPARE(error.errorMessage(), message);
        QCOMPARE(error.traceId(), QStringLiteral("trace-7"));
        QCOMPARE(error.httpStatus().valueOr(0), 422);
    }

    void expectedErrorStatusIsNotLogged()
    {
        ApiTestEnvironment api;
        LogCapture log;
        applicationDebugLog()->setLogLevel(DebugLog::Standard);
        api.server.script("/documents/quiet/", {status(404, "none")});
        api.server.script("/documents/loud/", {status(404, "none")});

        RecordingApiRequest quiet;
        quiet.addExpectedStatus(404);
        quiet.send(QStringLiteral("get"), QStringLiteral("quiet"));
        RecordingApiRequest loud;
        loud.send(QStringLiteral("get"), QStringLiteral("loud"));
        QVERIFY(quiet.waitForOutcomes(1) && loud.waitForOutcomes(1));

        QVERIFY(quiet.outcomes.first().failed);
        QCOMPARE(quiet.outcomes.first().error.httpStatus().valueOr(0), 404);
        QVERIFY(loud.outcomes.first().failed);
        const QString text = log.text();
        QVERIFY2(text.contains(QStringLiteral("/documents/loud/")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Status 404")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("/documents/quiet/")), qPrintable(text));
    }

    void cancelReportsNothing()
    {
        ApiTestEnvironment api;
        TestHttpServer::Response hang;
        hang.hang = true;
        api.server.script("/documents/slow/", {hang});

        RecordingApiRequest request;
        QSignalSpy canceled(&request, &ApiRequest::canceled);
        request.send(QStringLiteral("get"), QStringLiteral("slow"));
        QVERIFY(TestTime::waitFor([&] { return api.server.requestCount() == 1; }, 10000));
        QVERIFY(request.isRunning());

        request.cancel();
        QCOMPARE(canceled.count(), 1);
        QVERIFY(request.isCanceled());
        QVERIFY(!request.isRunning());
        QTest::qWait(300);
        QVERIFY(request.outcomes.isEmpty());
        QVERIFY(request.events.isEmpty());

        // The next call sent clears the flag.
        request.send(QStringLiteral("get"), QStringLiteral("next"));
        QVERIFY(request.isCanceled());
        QVERIFY(request.waitForOutcomes(1));
        QVERIFY(!request.isCanceled());
        QCOMPARE(canceled.count(), 1);
    }

    void originatingObjectTravelsWithTheCall()
    {
        ApiTestEnvironment api;
        api.server.script("/documents/bad/", {status(500, "broken")});
        const auto good = NetworkIdTracker::create(QStringLiteral("good"));
        const auto bad = NetworkIdTracker::create(QStringLiteral("bad"));

        RecordingApiRequest request;
        request.setOriginatingObject(good.data());
        request.send(QStringLiteral("get"), QStringLiteral("good"));
        request.clearOriginatingObjectLock();
        request.setOriginatingObject(bad.data());
        request.send(QStringLiteral("get"), QStringLiteral("bad"));
        request.clearOriginatingObjectLock();
        request.send(QStringLiteral("get"), QStringLiteral("untagged"));
        QVERIFY(request.waitForOutcomes(3));

        QHash<QString, QObject *> byPath;
        for (const RecordingApiRequest::Outcome &outcome : qAsConst(request.outcomes))
            byPath.insert(outcome.url.path(), outcome.originatingObject);
        QCOMPARE(byPath.value(QStringLiteral("/documents/good/")), good.data());
        QCOMPARE(byPath.value(QStringLiteral("/documents/bad/")), bad.data());
        QCOMPARE(byPath.value(QStringLiteral("/documents/untagged/")), nullptr);
        QCOMPARE(qobject_cast<NetworkIdTracker *>(byPath.value(QStringLiteral("/documents/bad/")))
                         ->id(),
                 QStringLiteral("bad"));
        QCOMPARE(request.originatingObject(), nullptr);
    }

    void credentialRequestReportedOnce()
    {
        ApiTestEnvironment api;
        api.server.script(
                "/documents/basic/",
                {status(401, "who are you").header("WWW-Authenticate", "Basic realm=\"x\"")});
        RecordingApiRequest request;
        RecordingApiRequest bystander; // on the same access manager
        request.send(QStringLiteral("get"), QStringLiteral("basic"));
        QVERIFY(request.waitForOutcomes(1));
        QTest::qWait(300);

        QCOMPARE(request.outcomes.size(), 1);
        QCOMPARE(request.outcomes.first().error.errorType(), ApiError::AuthFailed);
        QVERIFY(bystander.outcomes.isEmpty());
        QCOMPARE(api.server.requestsTo(ApiTestEnvironment::tokenPath()).size(), 0);
        QCOMPARE(api.server.requestsTo("/documents/basic/").size(), 1);
        QCOMPARE(request.events.count(QStringLiteral("finished")), 1);
    }
};

CORVANTA_TEST_CLASS(OpenApiRequestTest)

#include "tst_OpenApiRequest.moc"
