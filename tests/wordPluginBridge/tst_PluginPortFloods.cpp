#include "common/TestRegistry.h"

#include <QElapsedTimer>
#include <QtTest>

#include "httpServer/ForkedPeer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/QHttpConnection.h"
#include "httpServer/QHttpServer.h"
#include "wordPluginBridge/BridgeTestServer.h"
#include "wordPluginBridge/QtNetworkClient.h"

// The plug-in port while one local process sends whatever it can: the
// bridge's own client and the LibreOffice extension's calls still get a GET
// and then a POST with a JSON body through. The server's connection limit is
// scaled down with the floods; CORVANTA_FLOOD_CONNECTIONS=1024 runs them at
// the program's own limit.
class PluginPortFloodsTest : public QObject
{
    Q_OBJECT

    enum Flood {
        // Each connection asks GET /userUuid, reads the answer and asks again
        // 0.9 s later.
        KeptRequests,
        // Each connection sends a POST head declaring 999,999,999 bytes and
        // keeps the socket after the 413, opening the next one.
        RefusedHeads,
        // Connections that never say a word, some 600 a second.
        SilentConnects,
        // The same, as fast as one process can open them.
        FastSilentConnects,
        // Each connection sends a POST head and a byte of its body every
        // 0.9 s; one cut off connects again at once.
        TrickledBodies,
        // Each connection sends a POST head, and 0.9 s later the same head
        // on a new connection; one cut off connects again at once.
        ResentHeads,
        // Each connection sends a whole POST head and its body 0.9 s later,
        // and the next head once answered, on the same connection; one cut
        // off connects again at once.
        SlowBodies
    };
    // Who calls beside the flood.
    enum Client {
        // The bridge's client, which keeps its connection and opens another
        // when it finds it closed.
        Bridge,
        // The LibreOffice extension's calls (its package carries no code of
        // its own here): a connection per call, closed after the answer.
        Extension,
        // A client that reuses its kept connection and never opens another.
        KeptConnection,
        // A POST whose body follows its head after the pause.
        SlowBody
    };

    static const QByteArray &jsonBody()
    {
        static const QByteArray body("{\"wordProcessor\":\"LibreOffice\"}");
        return body;
    }

    // One GET and one POST as the client makes them, `pauseMs` between the
    // GET's answer and the POST (or the POST's head and body). asSaid is
    // cleared where the pause, on a busy machine, ran so long that a body
    // came later than the server waits for one after its head: that
    // attempt is no client of the row's kind.
    static bool served(Client client, quint16 port, int pauseMs, bool *asSaid)
    {
        *asSaid = true;
        const int timeout = TestTime::scaled(5000);
        const QByteArray json = "Content-Type: application/json\r\n";
        switch (client) {
        case Bridge: {
            QtNetworkClient bridge;
            bridge.connect(QStringLiteral("127.0.0.1"), port);
            bridge.setSendReceiveTimeout(timeout);
            const NetworkClient::Response got = bridge.get(QStringLiteral("/userUuid"));
            QTest::qWait(pauseMs);
            const NetworkClient::Response posted
                    = bridge.post(QStringLiteral("/wordProcessor/set"), jsonBody());
            return got.statusCode == 200 && got.body.contains("uuid") && posted.statusCode == 200
                    && posted.body.contains("done");
        }
        case Extension: {
            const QByteArray close = "Connection: close\r\n";
            HttpTestClient get;
            const bool gotSent = get.connectAndSend(
                    port, HttpTestClient::request("GET", "/userUuid", port, close));
            const HttpTestClient::Response got = get.readResponse(timeout);
            QTest::qWait(pauseMs);
            HttpTestClient post;
            const bool postSent
                    = post.connectAndSend(port,
                                          HttpTestClient::request("POST", "/wordProcessor/set",
                                                                  port, json + close, jsonBody()));
            const HttpTestClient::Response posted = post.readResponse(timeout);
            return gotSent && postSent && got.status() == 200 && got.body.contains("uuid")
                    && posted.status() == 200 && posted.body.contains("done");
        }
        case KeptConnection: {
            HttpTestClient kept;
            const bool sent
                    = kept.connectAndSend(port, HttpTestClient::request("GET", "/userUuid", port));
            const HttpTestClient::Response got = kept.readResponse(timeout);
            QTest::qWait(pauseMs);
            kept.send(
                    HttpTestClient::request("POST", "/wordProcessor/set", port, json, jsonBody()));
            const HttpTestClient::Response posted = kept.readResponse(timeout);
            return sent && got.status() == 200 && posted.status() == 200
                    && posted.body.contains("done");
        }
        case SlowBody: {
            const QByteArray post
                    = HttpTestClient::request("POST", "/wordProcessor/set", port, json, jsonBody());
            const int headEnd = post.indexOf("\r\n\r\n") + 4;
            HttpTestClient slow;
            const bool sent = slow.connectAndSend(port, post.left(headEnd));
            QElapsedTimer sinceHead;
            sinceHead.start();
            QTest::qWait(pauseMs);
            slow.send(post.mid(headEnd));
            slow.socket().flush();
            *asSaid = sinceHead.elapsed() <= QHttpConnection::BodyAfterHeadMs;
            const HttpTestClient::Response posted = slow.readResponse(timeout);
            return sent && posted.status() == 200 && posted.body.contains("done");
        }
        }
        return false;
    }

private slots:
    void aClientIsServedInEveryFlood_data()
    {
        QTest::addColumn<int>("flood");
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("pauseMs");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("processes");
        for (const auto &[name, client] :
             {std::make_pair("the bridge", Bridge), std::make_pair("the extension", Extension)}) {
            QTest::addRow("kept GETs 0.9 s apart; %s", name)
                    << int(KeptRequests) << int(client) << 0 << 5 << 1;
            QTest::addRow("refused heads kept after the 413; %s", name)
                    << int(RefusedHeads) << int(client) << 0 << 5 << 1;
            QTest::addRow("silent connects; %s, POST 2 s after the GET", name)
                    << int(SilentConnects) << int(client) << 2000 << 3 << 1;
            QTest::addRow("fast silent connects; %s", name)
                    << int(FastSilentConnects) << int(client) << 0 << 5 << 1;
        }
        QTest::newRow("silent connects; a kept connection reused 2 s after its answer")
                << int(SilentConnects) << int(KeptConnection) << 2000 << 3 << 1;
        QTest::newRow("fast silent connects; a POST body 200 ms after its head")
                << int(FastSilentConnects) << int(SlowBody) << 200 << 5 << 1;
        QTest::newRow("a byte of body every 0.9 s; a kept connection reused 2 s after its answer")
                << int(TrickledBodies) << int(KeptConnection) << 2000 << 3 << 1;
        QTest::newRow("heads again every 0.9 s; a kept connection reused 2 s after its answer")
                << int(ResentHeads) << int(KeptConnection) << 2000 << 3 << 1;
        // Kept connections whose bodies follow their heads 0.9 s later,
        // from one process and spread over many.
        for (const int processes : {1, 64}) {
            QTest::addRow("POST bodies 0.9 s after their heads, kept, from %d process%s; a POST "
                          "body 200 ms after its head",
                          processes, processes == 1 ? "" : "es")
                    << int(SlowBodies) << int(SlowBody) << 200 << 3 << processes;
        }
    }

    void aClientIsServedInEveryFlood()
    {
        QFETCH(int, flood);
        QFETCH(int, client);
        QFETCH(int, pauseMs);
        QFETCH(int, attempts);
        QFETCH(int, processes);
        const int connections = PeerFlood::size();
        if (connections > QHttpServer::defaultMaxConnections())
            QSKIP(qPrintable(QStringLiteral("this process may hold %1 connections only")
                                     .arg(QHttpServer::defaultMaxConnections())));
        BridgeTestServer port(BridgeTestServer::NoSecret, false);
        HttpServer *server = port.server();
        server->setMaxConnections(connections);
        BridgeScriptedCommand *command = port.command();
        command->get(QStringLiteral("/userUuid"),
                     {BridgeScriptedCommand::json(
                             200, {{QStringLiteral("uuid"), QStringLiteral("4a1d-user")}})});
        command->post(QStringLiteral("/wordProcessor/set"),
                      {BridgeScriptedCommand::json(200, {{QStringLiteral("done"), true}})});

        // Everything the child needs is made here, before the fork.
        const sockaddr_in address = ForkedPeer::loopback(port.port());
        const QByteArray get = HttpTestClient::request("GET", "/userUuid", port.port());
        const QByteArray hugeHead = "POST /wordProcessor/set HTTP/1.1\r\nHost: 127.0.0.1:"
                + QByteArray::number(port.port())
                + "\r\nContent-Type: application/json\r\nContent-Length: 999999999\r\n\r\n";
        // Within the body limit, so that the head is not refused at once.
        const QByteArray bodyHead = "POST /wordProcessor/set HTTP/1.1\r\nHost: 127.0.0.1:"
                + QByteArray::number(port.port())
                + "\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n";
        // Each process its share of the connections.
        const size_t share = static_cast<size_t>(qMax(1, connections / processes));
        std::vector<std::vector<PeerFlood::Connection>> flooding(static_cast<size_t>(processes));
        std::vector<std::vector<pollfd>> polled(static_cast<size_t>(processes));
        for (size_t process = 0; process < flooding.size(); ++process) {
            flooding[process].resize(share);
            polled[process].resize(share);
            for (PeerFlood::Connection &connection : flooding[process])
                connection.role = PeerFlood::Connection::SlowBodies;
        }
        std::vector<int> kept(static_cast<size_t>(flood == RefusedHeads ? 4 * connections : 0));
        // The fast flood keeps each silent connection a few tens of
        // milliseconds: on a busy machine the server could otherwise not
        // take them as fast as they are reset, and the port never filled.
        std::vector<int> silent(static_cast<size_t>(
                flood == FastSilentConnects ? qMax(2 * connections, 1024) : 2 * connections));
        PeerFlood::Script slowBodies;
        slowBodies.head = "POST /wordProcessor/set HTTP/1.1\r\nHost: 127.0.0.1:"
                + QByteArray::number(port.port())
                + "\r\nContent-Type: application/json\r\nContent-Length: "
                + QByteArray::number(jsonBody().size()) + "\r\n\r\n";
        slowBodies.body = jsonBody();
        const int seconds = 60;
        ForkedFleet peer(processes, [&](int process) {
            std::vector<PeerFlood::Connection> &mine = flooding[size_t(process)];
            std::vector<pollfd> &myPolled = polled[size_t(process)];
            switch (flood) {
            case KeptRequests:
                PeerFlood::requests(address, mine, myPolled, kept, get, 900, seconds);
                break;
            case RefusedHeads:
                PeerFlood::requests(address, mine, myPolled, kept, hugeHead, -1, seconds);
                break;
            case SilentConnects:
                PeerFlood::silentConnects(address, silent, 1600L * 1000, seconds);
                break;
            case FastSilentConnects:
                PeerFlood::silentConnects(address, silent, 20L * 1000, seconds);
                break;
            case TrickledBodies:
                PeerFlood::heldHeads(address, mine, myPolled, bodyHead, "x", 900, seconds);
                break;
            case ResentHeads:
                PeerFlood::heldHeads(address, mine, myPolled, bodyHead, {}, 900, seconds);
                break;
            case SlowBodies:
                PeerFlood::play(address, mine, myPolled, slowBodies, seconds);
                break;
            }
        });
        QVERIFY(peer.isRunning());
        QVERIFY(TestTime::waitFor([&] { return server->connectionCount() >= connections; }, 20000));
        QTest::qWait(500);

        // Attempts whose pause overran the server's wait and that were not
        // served are tried again, a few times at most.
        int servedCount = 0;
        int counted = 0;
        int late = 0;
        for (int attempt = 0; counted < attempts && attempt < attempts + 5; ++attempt) {
            bool asSaid = true;
            const bool ok = served(Client(client), port.port(), pauseMs, &asSaid);
            if (!ok && !asSaid) {
                ++late;
                continue;
            }
            ++counted;
            if (ok)
                ++servedCount;
        }
        QVERIFY2(counted == attempts && servedCount == attempts,
                 qPrintable(QStringLiteral("%1 of %2 served; %3 more came too late to count")
                                    .arg(servedCount)
                                    .arg(counted)
                                    .arg(late)));
    }
};

CORVANTA_TEST_CLASS(PluginPortFloodsTest)

#include "tst_PluginPortFloods.moc"
