/*
 * Checks three places where the application must judge what comes from outside: the answer to a
 * connectivity check, the link that ends an OAuth login, and a proxy that refuses the login it is
 * given. Local HTTP servers play the remote side, and signal spies record what the tested object
 * reports. Order matters most for OAuth: the handler first has to learn a temporary token from a
 * token reply, because a callback link is accepted only if it carries that same token.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "common/TestHttpServer.h"
#include "network/NetworkAccess.h"
#include "network/NetworkError.h"
#include "network/OAuthLinkReplyHandler.h"
#include "network/OnlineStatus.h"

#include <QSignalSpy>
#include <QtTest>

// Each check ends in one of two signals, online() or offline(), and carries back the value given
// to checkConnectivity(), so that a caller can match the report to its question.
class OnlineStatusTest : public QObject
{
    Q_OBJECT

private slots:
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("online");
        // Only this row counts as online: status 200 and the string "yes" in lower case. A JSON
        // true, other capitals, a missing key or an error status all mean offline, even if the
        // body says yes.
        QTest::newRow("yes") << 200 << QByteArray(R"({"online": "yes"})") << true;
        QTest::newRow("boolean") << 200 << QByteArray(R"({"online": true})") << false;
        QTest::newRow("capitals") << 200 << QByteArray(R"({"online": "YES"})") << false;
        QTest::newRow("empty object") << 200 << QByteArray("{}") << false;
        QTest::newRow("not json") << 200 << QByteArray("yes") << false;
        QTest::newRow("503 saying yes") << 503 << QByteArray(R"({"online": "yes"})") << false;
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, online);
        TestHttpServer server;
        server.setHandler([&](const TestHttpServer::Request &) {
            return TestHttpServer::text(status, body, "application/json");
        });
        OnlineStatus check;
        check.setUrl(server.url(QStringLiteral("/connectivity")));
        QSignalSpy onlineSpy(&check, &OnlineStatus::online);
        QSignalSpy offlineSpy(&check, &OnlineStatus::offline);
        check.checkConnectivity(QStringLiteral("event-17"));
        // The sum ends the wait whichever signal comes, so a wrong answer fails at once in the
        // next check and does not sit out ten seconds.
        QTRY_COMPARE_WITH_TIMEOUT(onlineSpy.count() + offlineSpy.count(), 1, 10000);
        QSignalSpy &reported = online ? onlineSpy : offlineSpy;
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.at(0).at(0), QVariant(QStringLiteral("event-17")));
        // value(0) gives an empty request when the list is empty, so a check that sent nothing
        // fails here and does not abort the run as at(0) could.
        QCOMPARE(server.requests().value(0).method, QByteArray("GET"));
    }

    void onlyTheNewerCheckReports()
    {
        TestHttpServer server;
        server.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(200, R"({"online": "yes"})");
            // The delay keeps the first answer outstanding while the second check begins. Both
            // calls are made in the same turn, so neither answer can come between them.
            response.delayMs = 200;
            return response;
        });
        OnlineStatus check;
        check.setUrl(server.url());
        QSignalSpy onlineSpy(&check, &OnlineStatus::online);
        QSignalSpy offlineSpy(&check, &OnlineStatus::offline);
        check.checkConnectivity(1);
        check.checkConnectivity(2);
        QTRY_COMPARE_WITH_TIMEOUT(onlineSpy.count(), 1, 10000);
        // Twice the server's delay gives a late report of the first check time to show up. The
        // older check must stay silent altogether, with no offline() either.
        QTest::qWait(400);
        QCOMPARE(onlineSpy.count(), 1);
        QCOMPARE(onlineSpy.at(0).at(0), QVariant(2));
        QCOMPARE(offlineSpy.count(), 0);
    }
};

// A login has two steps here: startGrant() gives the handler its temporary token, then
// setReceivedOAuth1Callback() brings the link the user came back with.
class OAuthLinkReplyHandlerTest : public QObject
{
    Q_OBJECT

private:
    // Feeds the handler the temporary credentials of a grant, as the
    // service's token reply carries them.
    static void startGrant(OAuthLinkReplyHandler *handler, const QByteArray &token)
    {
        TestHttpServer server;
        server.setHandler([&token](const TestHttpServer::Request &) {
            return TestHttpServer::text(
                    200,
                    "oauth_token=" + token + "&oauth_token_secret=s3&oauth_callback_confirmed=true",
                    "application/x-www-form-urlencoded");
        });
        QNetworkAccessManager access;
        QNetworkReply *reply = access.post(
                QNetworkRequest(server.url(QStringLiteral("/oauth/request"))), QByteArray());
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A failed check leaves only this helper. The calling case goes on, with a handler that
        // has received no token.
        QVERIFY(finished.wait(TestTime::scaled(10000)));
        // The handler is called by hand, as a network manager would do it, and has to read the
        // body before the reply is deleted.
        handler->networkReplyFinished(reply);
        delete reply;
    }

private slots:
    void callbackSetsVerifier_data()
    {
        QTest::addColumn<QString>("link");
        // The link may come with or without its leading "/?". In "v%2042" the escape is %20 and 42
        // follows it, so the verifier is "v 42".
        QTest::newRow("with /?") << "/?oauth_token=tmp-1&oauth_verifier=v%2042";
        QTest::newRow("without") << "oauth_token=tmp-1&oauth_verifier=v%2042";
    }

    void callbackSetsVerifier()
    {
        QFETCH(QString, link);
        OAuthLinkReplyHandler handler(QUrl(QStringLiteral("corvanta://zotero.example/")));
        QCOMPARE(handler.callback(), QStringLiteral("corvanta://zotero.example/"));
        startGrant(&handler, "tmp-1");
        QCOMPARE(handler.temporaryToken(), QStringLiteral("tmp-1"));
        // Set up after startGrant(), the spy counts only what the callback link causes and nothing
        // the token reply may have sent.
        QSignalSpy tokens(&handler, &QAbstractOAuthReplyHandler::tokensReceived);
        handler.setReceivedOAuth1Callback(link);
        QCOMPARE(handler.oauthVerifier(), QStringLiteral("v 42"));
        QCOMPARE(tokens.count(), 1);
        const QVariantMap values = tokens.at(0).at(0).toMap();
        QCOMPARE(values.value(QStringLiteral("oauth_token")).toString(), QStringLiteral("tmp-1"));
        QCOMPARE(values.value(QStringLiteral("oauth_verifier")).toString(), QStringLiteral("v 42"));
        // Just the token and the verifier are handed on; the token secret from the first step is
        // not among them.
        QCOMPARE(values.size(), 2);
    }

    void missingVerifierIsLoggedAndHandedOn()
    {
        LogCapture log;
        OAuthLinkReplyHandler handler(QUrl(QStringLiteral("corvanta://zotero.example/")));
        startGrant(&handler, "tmp-2");
        QSignalSpy tokens(&handler, &QAbstractOAuthReplyHandler::tokensReceived);
        // The token matches, so the link belongs to this login and is passed on without a
        // verifier. The log entry is what explains the failure that follows.
        handler.setReceivedOAuth1Callback(QStringLiteral("/?oauth_token=tmp-2"));
        QVERIFY(handler.oauthVerifier().isEmpty());
        QCOMPARE(tokens.count(), 1);
        QVERIFY(log.text().contains(
                QStringLiteral("OAuth verifier missing in the Zotero callback response")));
    }

    void foreignCallbacksAreDropped_data()
    {
        QTest::addColumn<QByteArray>("grantToken");
        QTest::addColumn<QString>("link");
        QTest::newRow("other token") << QByteArray("tmp-3") << "oauth_token=evil&oauth_verifier=x";
        QTest::newRow("no token") << QByteArray("tmp-3") << "oauth_verifier=x";
        // The dangerous case is equality of nothing: without a login the handler's token is empty,
        // and so is the one in the link. Comparing the two alone would accept it.
        QTest::newRow("no grant in progress") << QByteArray() << "oauth_token=&oauth_verifier=x";
    }

    void foreignCallbacksAreDropped()
    {
        QFETCH(QByteArray, grantToken);
        QFETCH(QString, link);
        LogCapture log;
        OAuthLinkReplyHandler handler(QUrl(QStringLiteral("corvanta://zotero.example/")));
        if (!grantToken.isEmpty())
            startGrant(&handler, grantToken);
        QSignalSpy tokens(&handler, &QAbstractOAuthReplyHandler::tokensReceived);
        QSignalSpy data(&handler, &QAbstractOAuthReplyHandler::replyDataReceived);
        handler.setReceivedOAuth1Callback(link);
        // A dropped link leaves no trace but the log entry: neither signal is sent and the
        // verifier stays empty, so a login under way is not disturbed.
        QCOMPARE(tokens.count(), 0);
        QCOMPARE(data.count(), 0);
        QVERIFY(handler.oauthVerifier().isEmpty());
        QVERIFY(log.text().contains(QStringLiteral("OAuth callback ignored")));
    }
};

class ProxyAuthenticationTest : public QObject
{
    Q_OBJECT

private slots:
    void proxyAskingForMoreGetsNothing()
    {
        // An ordinary test server stands in for the proxy. It answers 407 to everything, even to
        // the right password, so the request can never succeed.
        TestHttpServer proxy;
        proxy.setHandler([](const TestHttpServer::Request &) {
            TestHttpServer::Response response = TestHttpServer::text(407, "who are you?");
            response.header("Proxy-Authenticate", "Basic realm=\"tests\"");
            return response;
        });
        LogCapture log;
        NetworkAccess access;
        access.setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"),
                                      proxy.serverPort(), QStringLiteral("ann"),
                                      QStringLiteral("proxy-secret")));
        QSignalSpy asked(&access, &QNetworkAccessManager::proxyAuthenticationRequired);
        NetworkReply::Pointer reply = NetworkReply::create(
                access.get(QNetworkRequest(QUrl(QStringLiteral("http://service.invalid/data")))));
        QSignalSpy finished(reply.data(), &NetworkReply::finished);
        QVERIFY(finished.wait(TestTime::scaled(10000)));

        QCOMPARE(reply->internalReply()->error(), QNetworkReply::ProxyAuthenticationRequiredError);
        QVERIFY(asked.count() >= 1);
        QVERIFY(NetworkError(reply).isProxyError());
        // Basic authentication sends "user:password" in base64, so this is the exact header value
        // the proxy should have seen.
        const QByteArray offered = "Basic " + QByteArray("ann:proxy-secret").toBase64();
        bool credentialsOffered = false;
        // One request with the credentials is enough. Others may lack them, since a client can
        // wait for the proxy's challenge before it sends any.
        for (const auto &request : proxy.requests())
            credentialsOffered |= request.header("Proxy-Authorization") == offered;
        QVERIFY(credentialsOffered);

        reply->logResponse(reply->content()->readAll());
        const QString logged = log.text();
        QVERIFY(logged.contains(QStringLiteral("407"))
                || logged.contains(QStringLiteral("Error:")));
        QVERIFY(!logged.contains(QStringLiteral("proxy-secret")));
        // Base64 is only an encoding and gives the password back to anyone, so the log must not
        // hold that form either.
        QVERIFY(!logged.contains(QString::fromLatin1(QByteArray("ann:proxy-secret").toBase64())));
    }
};

CORVANTA_TEST_CLASS(OnlineStatusTest)
CORVANTA_TEST_CLASS(OAuthLinkReplyHandlerTest)
CORVANTA_TEST_CLASS(ProxyAuthenticationTest)
#include "tst_OnlineStatus.moc"
