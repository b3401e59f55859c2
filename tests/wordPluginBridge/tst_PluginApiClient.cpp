/*
 * Runs PluginApiClient against servers in the same process and checks three things after a
 * request: the returned status, the result map and the last error. The server comes first, since
 * the client is built from its port; replies are then scripted per route, and the recorded
 * requests show what really reached the peer. Before the client sends a caller's request it asks
 * the peer for a proof based on the secret file, so several tests change that file or the secret
 * held in this process. Status 0 stands for a request without a usable reply: refused, timed out
 * or withheld.
 */
#include "common/TestRegistry.h"

#include <QElapsedTimer>
#include <QtTest>

#include "common/TestHttpServer.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/PluginApiClient.h"

// The bridge's client against the real local server: what a reply leaves in
// the result map and the last error, the time limit, and that it talks only
// to the user's own running main program.
class PluginApiClientTest : public QObject
{
    Q_OBJECT

    // A request to a peer that did not prove itself fails as "not running",
    // with nothing of the peer's answer handed on.
    static void expectPeerRefused(PluginApiClient &client)
    {
        // The old entry makes it visible that the client clears the map, which an empty map at the
        // start would not show.
        QVariantMap result {{"left", "over"}};
        // Has to be registered before the request. QtTest swallows one matching warning, and fails
        // the test if none arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's running"));
        QCOMPARE(client.getRequest("/userUuid", &result), 0);
        QVERIFY(result.isEmpty());
        QVERIFY2(client.lastError().contains("Corvanta Dorazer is not running"),
                 qPrintable(client.lastError()));
    }

private slots:
    void failedRepliesSetTheLastError_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("lastError");
        QTest::addColumn<QVariantMap>("map");

        // Set as the last error before the request. The two 200 rows expect it back unchanged, so
        // a success neither clears nor replaces it.
        const QString earlier = QStringLiteral("earlier failure");
        // An array is valid JSON but cannot fill the map. The status stays 200, the map is emptied
        // and no error is reported.
        QTest::newRow("200 without an object")
                << 200 << QByteArray("[1, 2]") << QByteArray("application/json") << earlier
                << QVariantMap();
        QTest::newRow("200 with an object")
                << 200 << QByteArray("{\"uuid\": \"u-1\"}") << QByteArray("application/json")
                << earlier << QVariantMap {{"uuid", "u-1"}};
        // The "error" value becomes the last error, while the whole object still reaches the
        // caller.
        QTest::newRow("busy") << 503 << QByteArray("{\"error\": \"Corvanta is busy\"}")
                              << QByteArray("application/json")
                              << QStringLiteral("Corvanta is busy")
                              << QVariantMap {{"error", "Corvanta is busy"}};
        // Without an "error" key the raw body serves as the error text, and the parsed object is
        // still handed on.
        QTest::newRow("object without error")
                << 400 << QByteArray("{\"citationIndex\":2}") << QByteArray("application/json")
                << QStringLiteral("{\"citationIndex\":2}") << QVariantMap {{"citationIndex", 2}};
        // The number becomes the text 42 in the last error but stays a number in the map.
        QTest::newRow("numeric error")
                << 400 << QByteArray("{\"error\": 42}") << QByteArray("application/json")
                << QStringLiteral("42") << QVariantMap {{"error", 42}};
        // A body that is not JSON is taken as the error text word for word and leaves the map
        // empty.
        QTest::newRow("plain text")
                << 501 << QByteArray("This command has not been implemented.")
                << QByteArray("text/plain")
                << QStringLiteral("This command has not been implemented.") << QVariantMap();
    }

    void failedRepliesSetTheLastError()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, lastError);
        QFETCH(QVariantMap, map);

        BridgeTestServer server;
        server.command()->get("/answer", {{status, body, contentType, false}});
        PluginApiClient client(server.port());
        client.setLastError(QStringLiteral("earlier failure"));
        QVariantMap result {{"left", "over"}};
        QCOMPARE(client.getRequest("/answer", &result), status);
        QCOMPARE(result, map);
        QCOMPARE(client.lastError(), lastError);
    }

    void emptyErrorBodyTakesTheNetworkError()
    {
        BridgeTestServer server;
        server.command()->get("/empty", {{500, QByteArray(), QByteArray(), false}});
        PluginApiClient client(server.port());
        QVariantMap result;
        QCOMPARE(client.getRequest("/empty", &result), 500);
        // With no body to quote, the text comes from Qt's network layer. It also names the address
        // with its changing port, so only the stable part is compared.
        QVERIFY2(client.lastError().contains("server replied: Internal Server Error"),
                 qPrintable(client.lastError()));
    }

    void unknownPageSetsThePageText()
    {
        BridgeTestServer server;
        PluginApiClient client(server.port());
        QVariantMap result {{"left", "over"}};
        // No route is scripted here, so the 404 and its text are the server's own answer to an
        // unknown path.
        QCOMPARE(client.postRequest("/no/such/route", {{"a", 1}}, &result), 404);
        QCOMPARE(client.lastError(), QStringLiteral("Corvanta could not find that page."));
        QVERIFY(result.isEmpty());
    }

    void nothingListeningGivesStatusZero()
    {
        PluginApiClient client(TestHttpServer::closedPort());
        QVariantMap result {{"left", "over"}};
        // No HTTP status was ever received, hence 0. A peer without proof gives 0 too; the two
        // cases differ in the last error.
        QCOMPARE(client.getRequest("/userUuid", &result), 0);
        QVERIFY(result.isEmpty());
        QCOMPARE(client.lastError(), QStringLiteral("Connection refused"));
    }

    void failureTextSurvivesALaterSuccess()
    {
        BridgeTestServer server;
        server.command()->post("/busy",
                               {BridgeScriptedCommand::json(503, {{"error", "Corvanta is busy"}})});
        server.command()->get("/userUuid", {BridgeScriptedCommand::json(200, {{"uuid", "u"}})});
        PluginApiClient client(server.port());
        QVariantMap result;
        QCOMPARE(client.postRequest("/busy", {}, &result), 503);
        QCOMPARE(client.getRequest("/userUuid", &result), 200);
        QCOMPARE(result.value("uuid").toString(), QStringLiteral("u"));
        // The text still belongs to the 503, although the later request gave 200. A caller must
        // judge by the status and read the last error only after a failure.
        QCOMPARE(client.lastError(), QStringLiteral("Corvanta is busy"));
    }

    void postCarriesJsonGetNoBody()
    {
        BridgeTestServer server;
        server.command()->post("/posted", {BridgeScriptedCommand::json(200, {})});
        server.command()->get("/got", {BridgeScriptedCommand::json(200, {})});
        PluginApiClient client(server.port());
        QVariantMap result;
        QCOMPARE(client.postRequest("/posted", {{"fieldCode", "x"}}, &result), 200);
        QCOMPARE(client.getRequest("/got", &result), 200);

        const auto posted = server.command()->receivedAt("/posted");
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().method, QStringLiteral("POST"));
        QCOMPARE(posted.first().headers.value("content-type"), QStringLiteral("application/json"));
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // a comma inside them would split the macro's arguments.
        QCOMPARE(posted.first().json(), (QVariantMap {{"fieldCode", "x"}}));
        const auto got = server.command()->receivedAt("/got");
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().method, QStringLiteral("GET"));
        // A GET carries neither a body nor a header that announces one.
        QVERIFY(!got.first().headers.contains("content-type"));
        QVERIFY(got.first().body.isEmpty());
    }

    // A main program that takes a request and never answers would otherwise
    // keep the bridge and the Word plug-in waiting for ever.
    void silentPeerEndsAtTheTimeLimit()
    {
        BridgeTestServer server;
        server.command()->post("/citation/choose/interactive", {BridgeScriptedCommand::hanging()});
        PluginApiClient client(server.port());
        client.setTimeout(400);
        QElapsedTimer timer;
        timer.start();
        QVariantMap result {{"left", "over"}};
        QCOMPARE(client.postRequest("/citation/choose/interactive", {}, &result), 0);
        // The limit is 400 ms. The lower bound of 300 leaves room for coarse timers, and the upper
        // one is wide and scaled so that a slow machine does not fail the test.
        QVERIFY2(timer.elapsed() >= 300 && timer.elapsed() < TestTime::scaled(10000),
                 qPrintable(QString::number(timer.elapsed())));
        QVERIFY(result.isEmpty());
        QVERIFY(!client.lastError().isEmpty());
        // The request did arrive, and the client did not send it a second time after the limit
        // passed.
        QCOMPARE(server.command()->receivedAt("/citation/choose/interactive").size(), 1);
    }

    // Field codes and account data go only to the user's own main program.
    void peerWithoutTheProofGetsNoRequest_data()
    {
        QTest::addColumn<bool>("secretOnDisk");
        QTest::addColumn<bool>("realServer");

        // In the first row the secret file is there but the listener is a foreign server; in the
        // second the real server listens and the file is gone.
        QTest::newRow("another program's server") << true << false;
        QTest::newRow("server without this run's secret") << false << true;
    }

    void peerWithoutTheProofGetsNoRequest()
    {
        QFETCH(bool, secretOnDisk);
        QFETCH(bool, realServer);

        // The user's own secret is on disk; the listener cannot prove it.
        BridgeTestServer owner;
        // Comes after the server is made, and takes the secret out of this process while the file
        // on disk stays as it is.
        InstanceChallenge::setSecret(QByteArray());
        if (!secretOnDisk)
            QFile::remove(PluginApiClient::instanceSecretPath());

        TestHttpServer impostor;
        // Gives the same answer to every path, including a plausible process id, so a client that
        // looked only at the status or the id would accept it.
        impostor.setHandler([](const TestHttpServer::Request &) {
            return TestHttpServer::text(200, "{\"processId\": 4242, \"proof\": \"00\"}",
                                        "application/json");
        });
        const quint16 port = realServer ? owner.port() : impostor.serverPort();
        if (realServer)
            owner.command()->get("/userUuid", {BridgeScriptedCommand::json(200, {{"uuid", "u"}})});

        PluginApiClient client(port);
        expectPeerRefused(client);
        // A failed check inside the helper returns from the helper alone. Without this test the
        // function would carry on after the failure.
        if (QTest::currentTestFailed())
            return;
        // Tells most in the row with the real server: the route is scripted there and would have
        // answered, so an empty list means that the client held the request back.
        QVERIFY(owner.command()->receivedAt("/userUuid").isEmpty());
        // The impostor may see the identity question, but no path that belongs to a caller's
        // request.
        for (const TestHttpServer::Request &request : impostor.requests())
            QCOMPARE(request.path(), QByteArray("/corvantaDorazerInfo"));
    }

    // Without the user's secret there is nothing to prove: a proof under an
    // empty key is one anybody can make.
    void missingOrEmptySecretTrustsNoPeer_data()
    {
        QTest::addColumn<QByteArray>("secretFile");
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("no secret file") << QByteArray() << false;
        QTest::newRow("empty secret file") << QByteArray() << true;
        // Has bytes in it but nothing that could serve as a secret, so it must be refused like the
        // empty file.
        QTest::newRow("only white space") << QByteArray(" \n\t\n") << true;
    }

    void missingOrEmptySecretTrustsNoPeer()
    {
        QFETCH(QByteArray, secretFile);
        QFETCH(bool, fileExists);

        // A peer that answers every challenge with the proof under an empty key.
        BridgeTestServer peer(BridgeTestServer::NoSecret, false);
        peer.command()->answerInfo(QByteArray(), {{{"processId", 4242}}});
        peer.command()->get("/userUuid", {BridgeScriptedCommand::json(200, {{"uuid", "u"}})});
        const QString secretPath = PluginApiClient::instanceSecretPath();
        // Gives the rows a common start: the first stays without a file, the others write theirs
        // anew.
        QFile::remove(secretPath);
        if (fileExists) {
            // The file object ends with this block, which closes and flushes it before the client
            // reads the secret.
            QFile file(secretPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(secretFile), qint64(secretFile.size()));
        }

        PluginApiClient client(peer.port());
        expectPeerRefused(client);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(peer.command()->receivedAt("/userUuid").isEmpty());
        QVariantMap result;
        // The earlier expectation was used up by the GET, so the warning of the POST needs its
        // own.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("is not this user's running"));
        QCOMPARE(client.postRequest("/userUuid", {{"fieldCode", "x"}}, &result), 0);
        // The total equals the number of identity questions, so neither the GET nor the POST got
        // through.
        QCOMPARE(peer.command()->received().size(),
                 peer.command()->receivedAt("/corvantaDorazerInfo").size());
    }

    void provenPeerGetsEveryRequest()
    {
        BridgeTestServer server;
        server.command()->get("/userUuid", {BridgeScriptedCommand::json(200, {{"uuid", "u"}})});
        PluginApiClient client(server.port());
        QVariantMap result;
        QCOMPARE(client.getRequest("/userUuid", &result), 200);
        // A single scripted reply answers both requests, and both are recorded. The client does
        // not reuse the first answer.
        QCOMPARE(client.getRequest("/userUuid", &result), 200);
        QCOMPARE(server.command()->receivedAt("/userUuid").size(), 2);
    }
};

CORVANTA_TEST_CLASS(PluginApiClientTest)

#include "tst_PluginApiClient.moc"
