#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "httpServer/ForkedPeer.h"
#include "httpServer/HttpCommand.h"
#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/QHttpServer.h"

#include <QtTest>

#include <memory>
#include <vector>

// The port filled by other processes on 127.0.0.1 that hold every place and
// connect again the moment one is cut, while a client that behaves like a
// plug-in asks beside them: it writes a request whole and its body soon
// after its head, and reuses its kept connection seconds after an answer.
// Each flood runs from one process, and spread over 64 processes, with as
// many connections as the port's limit (PeerFlood::size()).
class HttpServerFloodsTest : public QObject
{
    Q_OBJECT

    enum Flood {
        // Kept connections that each send a whole POST head and its body
        // 0.9 s later, and the next head once answered.
        SlowBodies,
        // A POST head, and 0.9 s later the same head on a new connection.
        ResentHeads,
        // A POST head and a byte of its body every 0.9 s.
        TrickledBodies,
        // Half the places kept by connections served once and idle since,
        // half by resent heads.
        ServedAndResentHeads
    };
    enum Client {
        // A new connection: a POST head, and its body after the pause.
        PostBodyLater,
        // A new connection: a GET, and once answered a POST head, and its
        // body after the pause.
        GetThenPostBodyLater,
        // A new connection: a GET, and once answered another after the pause.
        ReuseLater
    };

    std::unique_ptr<HttpServer> m_server;
    quint16 m_port = 0;

    bool served(Client client, int pauseMs)
    {
        const int timeout = TestTime::scaled(5000);
        const QByteArray get = HttpTestClient::request("GET", "/echo", m_port);
        const QByteArray post = HttpTestClient::request("POST", "/raw", m_port, {}, "0123456789");
        const int headEnd = post.indexOf("\r\n\r\n") + 4;
        HttpTestClient real;
        if (!real.connectTo(m_port))
            return false;
        bool answered = true;
        if (client != PostBodyLater) {
            real.send(get);
            answered = real.readResponse(timeout).status() == 200;
        }
        if (client == ReuseLater) {
            QTest::qWait(pauseMs);
            real.send(get);
        } else {
            real.send(post.left(headEnd));
            QTest::qWait(pauseMs);
            real.send(post.mid(headEnd));
        }
        const HttpTestClient::Response last = real.readResponse(timeout);
        return answered && last.status() == 200
                && last.body
                == (client == ReuseLater ? QByteArray("get") : QByteArray("0123456789"));
    }

private slots:
    void init()
    {
        m_server.reset(new HttpServer);
        auto *command = new HttpCommand;
        command->addRoute(
                HttpCommand::Route::Get, QStringLiteral("/echo"),
                [](HttpRequest *, HttpResponseData *response) {
                    response->replyWithHtml(200, QStringLiteral("get"));
                },
                HttpCommand::Route::AnyMimeType);
        command->addRoute(
                HttpCommand::Route::Post, QStringLiteral("/raw"),
                [](HttpRequest *request, HttpResponseData *response) {
                    response->replyWithHtml(200, QString::fromUtf8(request->body()));
                },
                HttpCommand::Route::AnyMimeType);
        m_server->addCommand(command);
        QVERIFY(m_server->setup(HttpServer::AvailableListeningPort));
        m_server->setMaxConnections(PeerFlood::size());
        m_port = m_server->listeningPort();
        QVERIFY(m_port != 0);
    }

    void cleanup()
    {
        m_server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(0);
    }

    void aRealClientIsServedInEveryFlood_data()
    {
        QTest::addColumn<int>("flood");
        QTest::addColumn<int>("processes");
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("pauseMs");
        const char *const floodNames[] = {"POST bodies 0.9 s after their heads, kept",
                                          "heads again every 0.9 s", "a byte of body every 0.9 s",
                                          "half served and idle, half heads again every 0.9 s"};
        struct Row
        {
            Flood flood;
            int processes;
            Client client;
            int pauseMs;
        };
        // The shapes and clients a place given to the oldest of the
        // unproven cut: a newcomer's POST whose body follows its head, and
        // a kept connection reused after an answer.
        const Row rows[] = {
                {SlowBodies, 1, PostBodyLater, 200},
                {SlowBodies, 1, GetThenPostBodyLater, 200},
                {SlowBodies, 1, ReuseLater, 1200},
                {SlowBodies, 1, ReuseLater, 2000},
                {SlowBodies, 64, ReuseLater, 1200},
                {SlowBodies, 64, ReuseLater, 2000},
                {ResentHeads, 1, PostBodyLater, 200},
                {ResentHeads, 64, PostBodyLater, 200},
                {ResentHeads, 64, ReuseLater, 1200},
                {ServedAndResentHeads, 1, PostBodyLater, 200},
                {ServedAndResentHeads, 64, PostBodyLater, 200},
                {ServedAndResentHeads, 64, ReuseLater, 1200},
        };
        for (const Row &row : rows) {
            const QByteArray client = row.client == PostBodyLater
                    ? "a POST body " + QByteArray::number(row.pauseMs) + " ms after its head"
                    : row.client == GetThenPostBodyLater ? "a GET, then a POST body "
                            + QByteArray::number(row.pauseMs) + " ms after its head"
                                                         : "a kept connection reused "
                            + QByteArray::number(row.pauseMs / 1000.0) + " s after its answer";
            QTest::addRow("%s, from %d process%s; %s", floodNames[row.flood], row.processes,
                          row.processes == 1 ? "" : "es", client.constData())
                    << int(row.flood) << row.processes << int(row.client) << row.pauseMs;
        }
    }

    void aRealClientIsServedInEveryFlood()
    {
        QFETCH(int, flood);
        QFETCH(int, processes);
        QFETCH(int, client);
        QFETCH(int, pauseMs);
        if (PeerFlood::size() > QHttpServer::defaultMaxConnections())
            QSKIP(qPrintable(QStringLiteral("this process may hold %1 connections only")
                                     .arg(QHttpServer::defaultMaxConnections())));
        // Everything the children use is made here, before the fork.
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
        PeerFlood::Script script;
        script.head = "POST /raw HTTP/1.1\r\n" + host
                + (flood == SlowBodies ? "Content-Length: 10\r\n\r\n"
                                       : "Content-Length: 100000\r\n\r\n");
        script.body = "0123456789";
        script.trickle = "x";
        script.get = HttpTestClient::request("GET", "/echo", m_port);
        const int perProcess = qMax(1, PeerFlood::size() / processes);
        std::vector<std::vector<PeerFlood::Connection>> connections(static_cast<size_t>(processes));
        std::vector<std::vector<pollfd>> polled(static_cast<size_t>(processes));
        for (int process = 0; process < processes; ++process) {
            connections[size_t(process)].resize(size_t(perProcess));
            polled[size_t(process)].resize(size_t(perProcess));
            for (int i = 0; i < perProcess; ++i) {
                const int index = process * perProcess + i;
                PeerFlood::Connection::Role role = PeerFlood::Connection::SlowBodies;
                if (flood == ResentHeads)
                    role = PeerFlood::Connection::ResentHeads;
                else if (flood == TrickledBodies)
                    role = PeerFlood::Connection::TrickledBodies;
                else if (flood == ServedAndResentHeads)
                    role = index % 2 ? PeerFlood::Connection::ResentHeads
                                     : PeerFlood::Connection::ServedIdle;
                connections[size_t(process)][size_t(i)].role = role;
            }
        }
        ForkedFleet fleet(processes, [&](int process) {
            PeerFlood::play(address, connections[size_t(process)], polled[size_t(process)], script,
                            60);
        });
        QVERIFY(fleet.isRunning());
        QVERIFY(TestTime::waitFor(
                [this] { return m_server->connectionCount() >= PeerFlood::size(); }, 20000));
        // Past the floods' first round: every place has been held a while.
        QTest::qWait(1000);

        const int attempts = 3;
        int servedCount = 0;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            if (served(Client(client), pauseMs))
                ++servedCount;
        }
        QVERIFY2(servedCount == attempts,
                 qPrintable(QStringLiteral("%1 of %2 served").arg(servedCount).arg(attempts)));
    }
};

CORVANTA_TEST_CLASS(HttpServerFloodsTest)

#include "tst_HttpServerFloods.moc"
