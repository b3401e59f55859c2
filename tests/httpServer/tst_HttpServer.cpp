#include "common/LogCapture.h"
#include "common/ResidentMemoryWatch.h"
#include "common/TestRegistry.h"

#include "httpServer/HttpCommand.h"
#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/ForkedPeer.h"
#include "httpServer/HttpStatusCodes.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/Monitor.h"
#include "httpServer/QHttpConnection.h"
#include "httpServer/QHttpRequest.h"
#include "httpServer/QHttpResponse.h"
#include "httpServer/QHttpServer.h"
#include "httpServer/RefusedRequestLog.h"
#include "shared/log/ApplicationLog.h"
#include "shared/log/FileDebugLog.h"
#include "shared/settings/Settings.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTcpServer>
#include <QtTest>

#include <algorithm>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Routes for the tests: echo the request, answer late, set nothing.
class HttpServerTestCommand : public HttpCommand
{
    Q_OBJECT

public:
    HttpServerTestCommand()
    {
        addGetRoute(QStringLiteral("/echo/"), "echo");
        addPostRoute(QStringLiteral("/json"), "json", Route::JsonMimeType);
        addPostRoute(QStringLiteral("/raw"), "echo", Route::AnyMimeType);
        addGetRoute(QStringLiteral("/nothing"), "nothing");
        addGetRoute(QStringLiteral("/later"), "later");
        addPostRoute(QStringLiteral("/later"), "later", Route::AnyMimeType);
        addRoute(
                Route::Put, QStringLiteral("/callable"),
                [](HttpRequest *request, HttpResponseData *response) {
                    response->replyWithHtml(200, QStringLiteral("put ") + request->body());
                },
                Route::AnyMimeType);
    }

    int jsonCalls = 0;
    QVariantMap lastJson;
    QList<int> serials;
    HttpResponseData *pending = nullptr;
    // Every request of /later, answered or not, in the order they came.
    QList<HttpResponseData *> allPending;

public slots:
    void echo(HttpRequest *request, HttpResponseData *response)
    {
        serials.append(request->serial());
        QVariantMap map;
        map.insert("method", request->method());
        map.insert("path", request->path());
        map.insert("host", request->url().authority());
        map.insert("body", QString::fromUtf8(request->body()));
        map.insert("query", request->url().query(QUrl::FullyEncoded));
        response->replyWithJson(200, map);
    }

    void json(HttpRequest *, HttpResponseData *response)
    {
        ++jsonCalls;
        lastJson = jsonBody();
        response->replyWithJson(200, lastJson);
    }

    void nothing(HttpRequest *, HttpResponseData *) { }

    void later(HttpRequest *, HttpResponseData *response)
    {
        response->setAsync();
        pending = response;
        allPending.append(response);
    }
};

class HttpServerTestMonitor : public Monitor
{
public:
    QStringList events;
    void requestReceived(HttpRequest *request) override { events << "request " + request->path(); }
    void responseSent(HttpResponseData *response) override
    {
        events << "response " + QString::number(response->status());
    }
};

// Connections that send the same bytes (the first byte of a request, a whole
// head, a whole request) and hold the connection, reading what they are
// answered; one that is cut off connects again at once and does the same.
class Holders
{
public:
    Holders(quint16 port, int count, const QByteArray &bytes)
    {
        for (int i = 0; i < count; ++i) {
            m_sockets.emplace_back(new QTcpSocket);
            QTcpSocket *socket = m_sockets.back().get();
            QObject::connect(socket, &QTcpSocket::connected,
                             [socket, bytes] { socket->write(bytes); });
            QObject::connect(socket, &QTcpSocket::readyRead, [socket] { socket->readAll(); });
            QObject::connect(socket, &QTcpSocket::disconnected, [this, socket, port] {
                ++m_cut;
                QMetaObject::invokeMethod(
                        socket,
                        [socket, port] {
                            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
                        },
                        Qt::QueuedConnection);
            });
            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        }
    }
    ~Holders()
    {
        for (const auto &socket : m_sockets)
            socket->disconnect();
    }
    int cutCount() const { return m_cut; }

private:
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
    int m_cut = 0;
};

// About fifty connections a second, each sending one whole GET, reading its
// answer and staying open.
class KeepAliveFlood
{
public:
    explicit KeepAliveFlood(quint16 port)
    {
        const QByteArray request = HttpTestClient::request("GET", "/echo", port);
        QObject::connect(&m_timer, &QTimer::timeout, [this, port, request] {
            m_sockets.emplace_back(new QTcpSocket);
            QTcpSocket *socket = m_sockets.back().get();
            QObject::connect(socket, &QTcpSocket::connected,
                             [socket, request] { socket->write(request); });
            QObject::connect(socket, &QTcpSocket::readyRead, [socket] { socket->readAll(); });
            socket->connectToHost(QStringLiteral("127.0.0.1"), port);
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
    std::vector<std::unique_ptr<QTcpSocket>> m_sockets;
};

class HttpServerTest : public QObject
{
    Q_OBJECT

private:
    // What the real client does beside the holders.
    enum Client { GetAfterConnect, BodyAfterHead, ReuseAfterAnswer };

    // Most tests fill the server; with this limit they do so quickly.
    static const int SmallLimit = 64;

    std::unique_ptr<HttpServer> m_server;
    HttpServerTestCommand *m_command = nullptr;
    quint16 m_port = 0;

    HttpTestClient::Response exchange(const QByteArray &bytes)
    {
        HttpTestClient client;
        if (!client.connectTo(m_port))
            return HttpTestClient::Response();
        client.send(bytes);
        return client.readResponse();
    }

    QByteArray curl(const QStringList &arguments, int *exitCode = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral("curl"),
                      QStringList {"-s", "--noproxy", "*", "-o", "-", "-w", "\n%{http_code}"}
                              + arguments);
        if (!TestTime::waitFor([&] { return process.state() == QProcess::NotRunning; }, 10000))
            return QByteArray("curl did not finish");
        if (exitCode)
            *exitCode = process.exitCode();
        return process.readAllStandardOutput();
    }

    // Everything a request holds, counted: nothing may outlive its connection.
    bool nothingLeftOpen() const
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return m_server->openRequestCount() == 0 && m_command->pendingRequestCount() == 0
                && HttpRequest::liveCount() == 0 && HttpResponseData::liveCount() == 0
                && QHttpRequest::liveCount() == 0 && QHttpResponse::liveCount() == 0;
    }

    // Answers every request of /later still waiting.
    void answerAllLater()
    {
        for (HttpResponseData *response : qAsConst(m_command->allPending)) {
            response->replyWithHtml(200, "late");
            response->notifyComplete();
        }
        m_command->allPending.clear();
        m_command->pending = nullptr;
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path);
    }

private slots:
    void init()
    {
        m_server.reset(new HttpServer);
        m_command = new HttpServerTestCommand;
        m_server->addCommand(m_command);
        QVERIFY(m_server->setup(HttpServer::AvailableListeningPort));
        m_server->setMaxConnections(SmallLimit);
        m_port = m_server->listeningPort();
        QVERIFY(m_port != 0);
    }

    void cleanup()
    {
        QHttpConnection::setIdleTimeout(QHttpConnection::DefaultIdleTimeoutMs);
        QHttpConnection::setHeadTimeout(QHttpConnection::DefaultHeadTimeoutMs);
        QHttpConnection::setBodyTimeout(QHttpConnection::DefaultBodyTimeoutMs);
        m_server.reset();
        // Let deferred deletions run before the next server starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(0);
    }

    void statusTable()
    {
        const QHash<int, QString> &codes = HttpStatusCodes::codes();
        QCOMPARE(codes.value(418), QStringLiteral("I'm a teapot"));
        QCOMPARE(codes.value(510), QStringLiteral("Not Extended"));
        QCOMPARE(codes.value(302), QStringLiteral("Moved Temporarily"));
        QCOMPARE(codes.value(408), QStringLiteral("Request Time-out"));
        QCOMPARE(codes.value(504), QStringLiteral("Gateway Time-out"));
        QVERIFY(!codes.contains(306));
        QVERIFY(!codes.contains(508));
    }

    void listensOnLoopbackOnly()
    {
        QVERIFY(m_server->isActive());
        QCOMPARE(m_server->serverUrl("/a b").toString(QUrl::FullyEncoded),
                 QStringLiteral("http://127.0.0.1:%1/a%20b").arg(m_port));
        HttpTestClient other;
        QVERIFY(!other.connectTo(m_port, QStringLiteral("127.0.0.2")));
        HttpTestClient loopback;
        QVERIFY(loopback.connectTo(m_port));
    }

    void defaultPortFromSettings()
    {
        QCOMPARE(Settings::global()->defaultValue(Settings::General_HttpServerPort).toInt(), 50002);
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        Settings::global()->setValue(Settings::General_HttpServerPort, port, Settings::RunOnlyStorage);
        HttpServer server;
        const bool listening = server.setup(HttpServer::DefaultListeningPort);
        Settings::global()->remove(Settings::General_HttpServerPort);
        QVERIFY(listening);
        QCOMPARE(server.listeningPort(), port);
        HttpTestClient client;
        QVERIFY(client.connectTo(port));
    }

    void selectedPortInUse()
    {
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        QTemporaryDir dir;
        FileDebugLog *log = applicationFileDebugLog();
        const QString previousPath = log->logFilePath();
        log->setLogFilePath(dir.filePath("log"));

        HttpServer server;
        const bool listening = server.setup(HttpServer::SelectedListeningPort, holder.serverPort());
        log->close();
        log->setLogFilePath(previousPath);
        QVERIFY(!listening);
        QVERIFY(!server.isActive());
        QVERIFY(!server.errorString().isEmpty());
        QCOMPARE(server.listeningPort(), quint16(0));
        QFile logFile(FileDebugLog::mostRecentLogPath(dir.filePath("log")));
        QVERIFY(logFile.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(logFile.readAll());
        QVERIFY2(logged.contains("Error setting up HTTP server on port " + QString::number(holder.serverPort())
                                 + " : " + server.errorString()),
                 qPrintable(logged));

        // A later setup replaces the listener.
        QVERIFY(server.setup(HttpServer::AvailableListeningPort));
        QVERIFY(server.isActive());
        QVERIFY(server.listeningPort() != holder.serverPort());
    }

    void notFound()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("GET", "/missing", m_port));
        const HttpTestClient::Response response = client.readResponse();
        QVERIFY(response.complete);
        QCOMPARE(response.statusLine, QByteArray("HTTP/1.1 404 Not Found"));
        QCOMPARE(response.body, QByteArray("Corvanta could not find that page."));
        QCOMPARE(response.header("Content-Length"), QByteArray("34"));
        QCOMPARE(response.header("Connection"), QByteArray("keep-alive"));
        QVERIFY(response.header("Content-Type").isNull());
        QCOMPARE(response.headers.size(), 2);
        // Connection is the last header line, written without a blank.
        QCOMPARE(response.headers.last().first, QByteArray("Connection"));

        // The connection stays open for the next request.
        client.send(HttpTestClient::request("GET", "/echo", m_port));
        QCOMPARE(client.readResponse().status(), 200);
        QVERIFY(client.isConnected());
    }

    void routing_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("expectedBody");

        QTest::newRow("route") << QByteArray("GET") << QByteArray("/echo") << QByteArray() << 200
                               << QByteArray();
        QTest::newRow("trailing slash")
                << QByteArray("GET") << QByteArray("/echo/") << QByteArray() << 200 << QByteArray();
        QTest::newRow("two slashes") << QByteArray("GET") << QByteArray("/echo//") << QByteArray()
                                     << 404 << QByteArray("Corvanta could not find that page.");
        QTest::newRow("query") << QByteArray("GET") << QByteArray("/echo?x=1") << QByteArray()
                               << 200 << QByteArray();
        QTest::newRow("case-sensitive") << QByteArray("GET") << QByteArray("/Echo") << QByteArray()
                                        << 404 << QByteArray("Corvanta could not find that page.");
        QTest::newRow("wrong verb") << QByteArray("POST") << QByteArray("/echo") << QByteArray("x")
                                    << 404 << QByteArray("Corvanta could not find that page.");
        QTest::newRow("other method") << QByteArray("DELETE") << QByteArray("/echo") << QByteArray()
                                      << 404 << QByteArray("Corvanta could not find that page.");
        QTest::newRow("no status") << QByteArray("GET") << QByteArray("/nothing") << QByteArray()
                                   << 501 << QByteArray("This command has not been implemented.");
        QTest::newRow("bad json") << QByteArray("POST") << QByteArray("/json")
                                  << QByteArray("{nope") << 400
                                  << QByteArray("{\"error\":\"Could not parse JSON request\"}");
        QTest::newRow("json list")
                << QByteArray("POST") << QByteArray("/json") << QByteArray("[1]") << 400
                << QByteArray("{\"error\":\"Could not parse JSON request\"}");
        QTest::newRow("json") << QByteArray("POST") << QByteArray("/json")
                              << QByteArray("{\"a\":1}") << 200 << QByteArray("{\"a\":1}");
        QTest::newRow("raw body") << QByteArray("POST") << QByteArray("/raw") << QByteArray("{nope")
                                  << 200 << QByteArray();
        QTest::newRow("callable") << QByteArray("PUT") << QByteArray("/callable") << QByteArray("x")
                                  << 200 << QByteArray("put x");
    }

    void routing()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QByteArray, expectedBody);

        const QByteArray extra
                = body.isEmpty() ? QByteArray() : QByteArray("Content-Type: text/plain\r\n");
        const HttpTestClient::Response response
                = exchange(HttpTestClient::request(method, path, m_port, extra, body));
        QVERIFY(response.complete);
        QCOMPARE(response.status(), status);
        QCOMPARE(response.header("Content-Length").toInt(), response.body.size());
        if (!expectedBody.isEmpty())
            QCOMPARE(response.body, expectedBody);
        if (status == 400)
            QCOMPARE(m_command->jsonCalls, 0);
        if (path == "/raw")
            QVERIFY(response.body.contains("\"body\":\"{nope\""));
    }

    void requestDetails()
    {
        const HttpTestClient::Response response
                = exchange("GET /echo/?a=%20b HTTP/1.1\r\nHOST: LOCALHOST:"
                           + QByteArray::number(m_port) + "\r\n\r\n");
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("application/json"));
        // The header name arrives in capitals and is still found.
        QVERIFY2(
                response.body.contains("\"host\":\"localhost:" + QByteArray::number(m_port) + "\""),
                response.body);
        QVERIFY(response.body.contains("\"path\":\"/echo/\""));
        QVERIFY(response.body.contains("\"query\":\"a=%20b\""));
    }

    void emptyHeaderValueKeepsTheNextHeader()
    {
        // An empty value must not glue the next header's name onto its own.
        const HttpTestClient::Response response
                = exchange("GET /echo HTTP/1.1\r\nX-Empty:\r\nHost: 127.0.0.1:"
                           + QByteArray::number(m_port) + "\r\nX-Other: \r\n\r\n");
        QCOMPARE(response.status(), 200);
    }

    void consecutiveSerials()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("GET", "/echo", m_port)
                    + HttpTestClient::request("GET", "/echo", m_port));
        QVERIFY(client.readResponse().complete);
        QVERIFY(client.readResponse().complete);
        QCOMPARE(m_command->serials.size(), 2);
        QCOMPARE(m_command->serials.at(1), m_command->serials.at(0) + 1);
    }

    void http10ClosesConnection()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("GET", "/missing", m_port, {}, {}, "1.0"));
        const HttpTestClient::Response response = client.readResponse();
        QCOMPARE(response.status(), 404);
        QCOMPARE(response.header("Connection"), QByteArray("close"));
        QVERIFY(client.waitForDisconnected());
    }

    void missingHandlerSlot()
    {
        QTest::ignoreMessage(
                QtWarningMsg,
                QRegularExpression(
                        "No such method .*absent\\(HttpRequest\\*,HttpResponseData\\*\\).*"));
        auto *command = new HttpServerTestCommand;
        command->addGetRoute("/absent", "absent");
        m_server->addCommand(command);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("Failed to invoke handler for request.*/absent.*"));
        const HttpTestClient::Response response
                = exchange(HttpTestClient::request("GET", "/absent", m_port));
        QCOMPARE(response.status(), 501);
        QCOMPARE(response.body, QByteArray("This command has not been implemented."));
    }

    void asynchronousAnswer()
    {
        QSignalSpy idle(m_server.get(), &HttpServer::idle);
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("GET", "/later", m_port));
        QVERIFY(TestTime::waitFor([this] { return m_command->pending != nullptr; }, 5000));
        QTest::qWait(100);
        QVERIFY(client.socket().bytesAvailable() == 0);
        QCOMPARE(idle.count(), 0);

        m_command->pending->replyWithJsonError(503, QStringLiteral("Corvanta is busy"));
        m_command->pending->notifyComplete();
        m_command->pending = nullptr;
        const HttpTestClient::Response response = client.readResponse();
        QCOMPARE(response.status(), 503);
        QCOMPARE(response.body, QByteArray("{\"error\":\"Corvanta is busy\"}"));
        QCOMPARE(idle.count(), 1);
    }

    void clientGoneBeforeAsynchronousAnswer()
    {
        QSignalSpy idle(m_server.get(), &HttpServer::idle);
        {
            HttpTestClient client;
            QVERIFY(client.connectTo(m_port));
            client.send(HttpTestClient::request("GET", "/later", m_port));
            QVERIFY(TestTime::waitFor([this] { return m_command->pending != nullptr; }, 5000));
            client.socket().disconnectFromHost();
            QVERIFY(client.waitForDisconnected());
        }
        QTRY_COMPARE(m_server->connectionCount(), 0);
        QTest::ignoreMessage(QtWarningMsg,
                             "Connection closed before response could be delivered: \"/later\"");
        m_command->pending->replyWithHtml(200, "late");
        m_command->pending->notifyComplete();
        m_command->pending = nullptr;
        QCOMPARE(idle.count(), 1);
    }

    void monitorSeesRequestsAndResponses()
    {
        HttpServerTestMonitor monitor;
        m_server->setMonitor(&monitor);
        QCOMPARE(exchange(HttpTestClient::request("POST", "/json", m_port, {}, "{}")).status(),
                 200);
        m_server->setMonitor(nullptr);
        QCOMPARE(monitor.events, QStringList({"request /json", "response 200"}));
    }

    void refusedRequests_data()
    {
        QTest::addColumn<QByteArray>("headers");
        QTest::addColumn<int>("status");
        const QByteArray port("PORT");
        QTest::newRow("localhost") << QByteArray("Host: localhost:" + port + "\r\n") << 200;
        QTest::newRow("browser origin") << QByteArray("Origin: http://example.com\r\n") << 403;
        QTest::newRow("null origin") << QByteArray("Origin: null\r\n") << 403;
        QTest::newRow("same-host origin")
                << QByteArray("Origin: http://127.0.0.1:" + port + "\r\n") << 403;
        QTest::newRow("rebound host name")
                << QByteArray("Host: attacker.example:" + port + "\r\n") << 403;
        QTest::newRow("other port") << QByteArray("Host: 127.0.0.1:1\r\n") << 403;
        QTest::newRow("no port") << QByteArray("Host: 127.0.0.1\r\n") << 403;
        QTest::newRow("empty host") << QByteArray("Host: \r\n") << 403;
    }

    void refusedRequests()
    {
        QFETCH(QByteArray, headers);
        QFETCH(int, status);
        // The rows are built before init() chooses the port.
        QByteArray fixed = headers;
        fixed.replace("PORT", QByteArray::number(m_port));
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("POST", "/json", m_port, fixed, "{\"a\":1}"));
        const HttpTestClient::Response response = client.readResponse();
        QCOMPARE(response.status(), status);
        if (status == 403) {
            QVERIFY(response.body.startsWith("{\"error\":"));
            QCOMPARE(m_command->jsonCalls, 0);
            QVERIFY(client.waitForDisconnected());
        } else {
            QCOMPARE(m_command->jsonCalls, 1);
        }
    }

    void requestWithoutHost()
    {
        const HttpTestClient::Response response = exchange("GET /echo HTTP/1.0\r\n\r\n");
        QCOMPARE(response.status(), 403);
        QVERIFY(m_command->serials.isEmpty());
    }

    void bodyLimit()
    {
        // Declared too large: refused before the application sees it.
        HttpTestClient declared;
        QVERIFY(declared.connectTo(m_port));
        declared.send("POST /json HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                      + "\r\nContent-Length: "
                      + QByteArray::number(QHttpConnection::MaxBodySize + 1) + "\r\n\r\n{");
        const HttpTestClient::Response refused = declared.readResponse();
        QCOMPARE(refused.status(), 413);
        QVERIFY(declared.waitForDisconnected());

        // Declared too large and still being sent when the refusal comes:
        // the answer is not lost to a reset connection.
        for (int attempt = 0; attempt < 3; ++attempt) {
            HttpTestClient sending;
            QVERIFY(sending.connectTo(m_port));
            sending.send("POST /json HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                         + "\r\nContent-Length: "
                         + QByteArray::number(QHttpConnection::MaxBodySize + 1) + "\r\n\r\n"
                         + QByteArray(8 * 1024 * 1024, 'x'));
            const HttpTestClient::Response answer = sending.readResponse(20000);
            QCOMPARE(answer.status(), 413);
        }

        // Chunked, growing past the limit while it arrives.
        HttpTestClient chunked;
        QVERIFY(chunked.connectTo(m_port));
        chunked.send("POST /raw HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                     + "\r\nTransfer-Encoding: chunked\r\n\r\n");
        const QByteArray piece(1024 * 1024, 'x');
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        for (qint64 sent = 0; sent <= QHttpConnection::MaxBodySize && chunked.isConnected();
             sent += piece.size()) {
            chunked.send(chunk);
            QTest::qWait(0);
        }
        QVERIFY(chunked.waitForDisconnected(20000));
        QVERIFY(m_command->serials.isEmpty());

        // Within the limit all is well.
        QCOMPARE(exchange(HttpTestClient::request("POST", "/raw", m_port, {},
                                                  QByteArray(100000, 'y')))
                         .status(),
                 200);
    }

    // Connections waiting on an answer of ours are never cut off to make
    // room; with all of them taken, a newcomer is turned away.
    void connectionLimit()
    {
        std::vector<std::unique_ptr<HttpTestClient>> clients;
        for (int i = 0; i < SmallLimit; ++i) {
            clients.emplace_back(new HttpTestClient);
            QVERIFY(clients.back()->connectTo(m_port));
            clients.back()->send(HttpTestClient::request("GET", "/later", m_port));
        }
        QVERIFY(TestTime::waitFor([this] { return m_command->allPending.size() == SmallLimit; }));
        HttpTestClient extra;
        extra.connectTo(m_port);
        QVERIFY(extra.waitForDisconnected());
        QCOMPARE(m_server->connectionCount(), SmallLimit);
        for (const auto &client : clients)
            QVERIFY(client->isConnected());

        // Once answered, a connection waits on its client again and can go.
        answerAllLater();
        for (const auto &client : clients)
            QCOMPARE(client->readResponse().status(), 200);
        // Its client may reuse it at once; past a moment it can go.
        QTest::qWait(QHttpConnection::KeepAliveGraceMs + 100);
        HttpTestClient again;
        QVERIFY(again.connectTo(m_port));
        again.send(HttpTestClient::request("GET", "/echo", m_port));
        QCOMPARE(again.readResponse().status(), 200);
        QCOMPARE(m_server->connectionCount(), SmallLimit);
    }

    // Clients that connect and send nothing, or half a request, cannot lock
    // the others out: the one that has waited longest makes room at once.
    void stalledSocketsLeaveRoom()
    {
        const QByteArray port = QByteArray::number(m_port);
        // The oldest connection waits on an answer of ours: it must stay.
        HttpTestClient waiting;
        QVERIFY(waiting.connectTo(m_port));
        waiting.send(HttpTestClient::request("GET", "/later", m_port));
        QVERIFY(TestTime::waitFor([this] { return m_command->pending != nullptr; }));
        std::vector<std::unique_ptr<HttpTestClient>> stalled;
        for (int i = 0; i < SmallLimit; ++i) {
            stalled.emplace_back(new HttpTestClient);
            QVERIFY(stalled.back()->connectTo(m_port));
            if (i % 2)
                stalled.back()->send("GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-");
        }
        QVERIFY(TestTime::waitFor([this] { return m_server->connectionCount() == SmallLimit; }));

        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            HttpTestClient client;
            QVERIFY(client.connectTo(m_port));
            client.send(HttpTestClient::request("GET", "/echo", m_port));
            const HttpTestClient::Response response = client.readResponse(TestTime::scaled(2000));
            QCOMPARE(response.status(), 200);
            QVERIFY2(timer.elapsed() < TestTime::scaled(2000),
                     QByteArray::number(timer.elapsed()).constData());
        }
        QVERIFY(stalled.front()->waitForDisconnected(TestTime::scaled(1000)));
        QVERIFY(waiting.isConnected());
        m_command->pending->replyWithHtml(200, "late");
        m_command->pending->notifyComplete();
        m_command->pending = nullptr;
        QCOMPARE(waiting.readResponse().status(), 200);
    }

    // Requests pipelined on one connection are read and answered one at a
    // time: the next is read once the last is answered and its answer mostly
    // sent, so the server holds one request and a bounded buffer whatever
    // the client sends ahead, and the rest waits in the client's socket.
    void pipelinedRequestsAreTakenOneAtATime()
    {
        const int count = 100000;
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        ResidentMemoryWatch watch;
        client.send(HttpTestClient::request("GET", "/echo", m_port).repeated(count));
        // Nothing is read at first: the server stops once its answers fill
        // the socket's buffers.
        QTest::qWait(200);
        int mostHeld = 0;
        int answered = 0;
        QByteArray tail;
        const QByteArray status("HTTP/1.1 200 ");
        const bool all = TestTime::waitFor(
                [&] {
                    mostHeld = qMax(mostHeld, QHttpRequest::liveCount());
                    const QByteArray data = tail + client.socket().readAll();
                    answered += data.count(status);
                    tail = data.right(status.size() - 1);
                    return answered >= count;
                },
                120000);
        const qint64 growth = watch.stop();
        QVERIFY2(all, qPrintable(QString::number(answered)));
        QVERIFY2(mostHeld <= 2, qPrintable(QString::number(mostHeld)));
        QVERIFY2(growth < (50 << 20), qPrintable(QString::number(growth)));
        QVERIFY(client.isConnected());
    }

    // Connections that began a request and hold it there, coming back as
    // soon as they are cut off, do not lock real clients out: the one that
    // has waited longest makes room, and a real client is answered at once.
    void oneByteHoldersLeaveRoom_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray("/echo") << QByteArray();
        QTest::newRow("POST") << QByteArray("POST") << QByteArray("/raw") << QByteArray("payload");
    }

    void oneByteHoldersLeaveRoom()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, body);
        Holders holders(m_port, SmallLimit, "G");
        // Each holds a request begun.
        QVERIFY(TestTime::waitFor([] { return QHttpRequest::liveCount() == SmallLimit; }));
        for (int round = 0; round < 3; ++round) {
            QElapsedTimer timer;
            timer.start();
            HttpTestClient client;
            QVERIFY(client.connectAndSend(m_port,
                                          HttpTestClient::request(method, path, m_port, {}, body)));
            const HttpTestClient::Response response = client.readResponse(TestTime::scaled(1000));
            QCOMPARE(response.status(), 200);
            QVERIFY2(timer.elapsed() < TestTime::scaled(1000),
                     QByteArray::number(timer.elapsed()).constData());
        }
        QVERIFY(holders.cutCount() >= 3);
    }

    // Up to a thousand local connections that hold a request begun, a whole
    // POST head, a kept-alive connection or a huge declared body, coming
    // back as soon as they are cut off, stay within the connection limit
    // and the body budget: a real client that sends its request within a
    // second of its connect, pauses up to a second between head and body,
    // or reuses its connection a second after an answer, is answered.
    void aRealClientIsServedBesideHolders_data()
    {
        QTest::addColumn<QByteArray>("holding");
        QTest::addColumn<int>("holders");
        QTest::addColumn<int>("client");
        QTest::addColumn<int>("pauseMs");
        const QByteArray host = "Host: 127.0.0.1:PORT\r\n";
        const QByteArray oneByte("G");
        const QByteArray postHead = "POST /raw HTTP/1.1\r\n" + host + "Content-Length: 10\r\n\r\n";
        const QByteArray get = "GET /echo HTTP/1.1\r\n" + host + "\r\n";
        const QByteArray huge
                = "POST /raw HTTP/1.1\r\n" + host + "Content-Length: 33554432\r\n\r\n";
        for (int pause : {5, 20, 100})
            QTest::addRow("G x64, GET %d ms after the connect", pause)
                    << oneByte << 64 << int(GetAfterConnect) << pause;
        QTest::newRow("G x1000, GET 100 ms after the connect")
                << oneByte << 1000 << int(GetAfterConnect) << 100;
        for (int pause : {50, 200, 1000})
            QTest::addRow("POST heads x64, body %d ms after the head", pause)
                    << postHead << 64 << int(BodyAfterHead) << pause;
        QTest::newRow("POST heads x1000, body 1000 ms after the head")
                << postHead << 1000 << int(BodyAfterHead) << 1000;
        for (int pause : {50, 300, 1000})
            QTest::addRow("POST heads x64, reuse %d ms after the answer", pause)
                    << postHead << 64 << int(ReuseAfterAnswer) << pause;
        for (int pause : {50, 300, 1000})
            QTest::addRow("kept-alive GETs x64, reuse %d ms after the answer", pause)
                    << get << 64 << int(ReuseAfterAnswer) << pause;
        QTest::newRow("two 32 MiB bodies declared, none sent; a POST")
                << huge << 2 << int(BodyAfterHead) << 0;
    }

    void aRealClientIsServedBesideHolders()
    {
        QFETCH(QByteArray, holding);
        QFETCH(int, holders);
        QFETCH(int, client);
        QFETCH(int, pauseMs);
        m_server->setMaxConnections(QHttpServer::defaultMaxConnections());
        // The limit follows the descriptors the process may open.
        if (holders + 16 > m_server->maxConnections())
            QSKIP(qPrintable(QStringLiteral("this process may hold %1 connections only")
                                     .arg(m_server->maxConnections())));
        Holders held(m_port, holders, holding.replace("PORT", QByteArray::number(m_port)));
        QVERIFY(TestTime::waitFor([&] { return m_server->connectionCount() >= holders; }, 20000));
        QTest::qWait(200);

        const QByteArray get = HttpTestClient::request("GET", "/echo", m_port);
        const QByteArray post = HttpTestClient::request("POST", "/raw", m_port, {}, "0123456789");
        const int headEnd = post.indexOf("\r\n\r\n") + 4;
        const int timeout = TestTime::scaled(2000);
        int served = 0;
        for (int attempt = 0; attempt < 5; ++attempt) {
            HttpTestClient real;
            if (!real.connectTo(m_port))
                continue;
            bool answered = false;
            switch (client) {
            case GetAfterConnect:
                QTest::qWait(pauseMs);
                real.send(get);
                answered = real.readResponse(timeout).status() == 200;
                break;
            case BodyAfterHead:
                real.send(post.left(headEnd));
                QTest::qWait(pauseMs);
                real.send(post.mid(headEnd));
                answered = real.readResponse(timeout).status() == 200;
                break;
            case ReuseAfterAnswer:
                real.send(get);
                answered = real.readResponse(timeout).status() == 200;
                QTest::qWait(pauseMs);
                real.send(get);
                answered = answered && real.readResponse(timeout).status() == 200;
                break;
            }
            if (answered)
                ++served;
        }
        QCOMPARE(served, 5);
    }

    // A connection chosen to make room whose whole request has arrived but
    // is not read yet is read first, and served: the client wrote its GET
    // before the event loop ran, then half-heads and a newcomer came.
    void aRequestArrivedButUnreadIsNotTakenForASilentOne()
    {
        const int limit = 32;
        m_server->setMaxConnections(limit);
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        std::vector<int> sockets;
        auto connected = [&](const QByteArray &bytes) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            sockets.push_back(socket);
            return socket >= 0
                    && ::connect(socket, reinterpret_cast<const sockaddr *>(&address),
                                 sizeof address)
                    == 0
                    && ::write(socket, bytes.constData(), size_t(bytes.size()))
                    == ssize_t(bytes.size());
        };
        // All of them connect and write before the server takes any.
        bool all = connected(HttpTestClient::request("GET", "/echo", m_port));
        for (int i = 1; i < limit; ++i)
            all = connected("GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port))
                    && all;
        all = connected("G") && all;
        QByteArray answer;
        if (all) {
            TestTime::waitFor(
                    [&] {
                        char buffer[4096];
                        const ssize_t got
                                = ::recv(sockets.front(), buffer, sizeof buffer, MSG_DONTWAIT);
                        if (got > 0)
                            answer.append(buffer, int(got));
                        return got == 0 || answer.contains("\r\n\r\n");
                    },
                    5000);
        }
        for (int socket : sockets)
            ::close(socket);
        QVERIFY(all);
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.constData());
    }

    // A thousand connects queued before the event loop runs are taken a
    // batch per pass, so the sockets that have data are read in between.
    void queuedConnectsAreTakenOverSeveralPasses()
    {
        m_server->setMaxConnections(QHttpServer::defaultMaxConnections());
        const int count = qMin(1000, m_server->maxConnections());
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        std::vector<int> sockets;
        for (int i = 0; i < count; ++i) {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            if (socket < 0)
                break;
            sockets.push_back(socket);
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                != 0)
                break;
        }
        const bool allConnected = int(sockets.size()) == count;
        int passes = 0;
        int mostInOnePass = 0;
        QElapsedTimer timer;
        timer.start();
        while (allConnected && m_server->connectionCount() < count && timer.elapsed() < 10000) {
            const int before = m_server->connectionCount();
            QCoreApplication::processEvents();
            mostInOnePass = qMax(mostInOnePass, m_server->connectionCount() - before);
            ++passes;
        }
        const int taken = m_server->connectionCount();
        for (int socket : sockets)
            ::close(socket);
        QVERIFY(allConnected);
        QCOMPARE(taken, count);
        QVERIFY2(mostInOnePass <= QHttpServer::AcceptBatch,
                 QByteArray::number(mostInOnePass).constData());
        QVERIFY(passes >= count / QHttpServer::AcceptBatch);
    }

    // A body has its own deadline from the end of its head, not from the
    // connect: one that stalls is cut, one that takes a while is served.
    void requestBodiesHaveADeadline()
    {
        QHttpConnection::setBodyTimeout(500);
        const QByteArray post = HttpTestClient::request("POST", "/raw", m_port, {}, "0123456789");
        const int headEnd = post.indexOf("\r\n\r\n") + 4;

        HttpTestClient late;
        QVERIFY(late.connectTo(m_port));
        QTest::qWait(400);
        late.send(post.left(headEnd));
        QTest::qWait(300);
        late.send(post.mid(headEnd));
        QCOMPARE(late.readResponse().status(), 200);

        HttpTestClient stalled;
        QVERIFY(stalled.connectTo(m_port));
        stalled.send(post.left(headEnd + 3));
        QElapsedTimer timer;
        timer.start();
        QVERIFY(stalled.waitForDisconnected(TestTime::scaled(3000)));
        QVERIFY2(timer.elapsed() >= 400, QByteArray::number(timer.elapsed()).constData());
    }

    // Clients that open a connection, ask once, read the answer and keep it
    // open, fifty a second, push out the connection idle the longest: a real
    // client reusing its connection after a pause is still answered, and so
    // is a new one.
    void aKeepAliveFloodLeavesRealClientsServed()
    {
        KeepAliveFlood flood(m_port);
        QVERIFY(TestTime::waitFor([this] { return m_server->connectionCount() == SmallLimit; }));
        const QByteArray request = HttpTestClient::request("GET", "/echo", m_port);
        HttpTestClient kept;
        QVERIFY(kept.connectAndSend(m_port, request));
        QCOMPARE(kept.readResponse(TestTime::scaled(1000)).status(), 200);
        int reused = 0;
        int fresh = 0;
        for (int round = 0; round < 5; ++round) {
            QTest::qWait(300);
            kept.send(request);
            if (kept.readResponse(TestTime::scaled(1000)).status() == 200)
                ++reused;
            HttpTestClient client;
            if (client.connectAndSend(m_port, request)
                && client.readResponse(TestTime::scaled(1000)).status() == 200)
                ++fresh;
        }
        QCOMPARE(reused, 5);
        QCOMPARE(fresh, 5);
    }

    // Thousands of connects a second from another process, none of which
    // says a word and 256 of which are open at a time, cut no real POST,
    // however long it pauses between its head and its body: they stay
    // within the connection limit.
    void aFloodOfSilentConnectsCutsNoPost_data()
    {
        QTest::addColumn<int>("pauseMs");
        QTest::newRow("body at once") << 0;
        QTest::newRow("body after a pause") << 300;
    }

    void aFloodOfSilentConnectsCutsNoPost()
    {
        QFETCH(int, pauseMs);
        m_server->setMaxConnections(QHttpServer::defaultMaxConnections());
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        std::vector<int> open(256);
        ForkedPeer flood(
                [&address, &open] { PeerFlood::silentConnects(address, open, 20L * 1000, 60); });
        QVERIFY(flood.isRunning());
        QVERIFY(TestTime::waitFor([this] { return m_server->connectionCount() >= SmallLimit; }));
        const QByteArray request = HttpTestClient::request("POST", "/raw", m_port, {}, "payload");
        const int headEnd = request.indexOf("\r\n\r\n") + 4;
        int answered = 0;
        for (int i = 0; i < 5; ++i) {
            HttpTestClient client;
            if (!client.connectAndSend(m_port, request.left(headEnd)))
                continue;
            QTest::qWait(pauseMs);
            client.send(request.mid(headEnd));
            if (client.readResponse(TestTime::scaled(2000)).status() == 200)
                ++answered;
        }
        QCOMPARE(answered, 5);
    }

    // A command that answers later sees the second of two pipelined requests
    // only once it has answered the first.
    void aPipelinedRequestWaitsForTheAnswerBeforeIt()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("GET", "/later", m_port).repeated(2));
        QVERIFY(TestTime::waitFor([this] { return !m_command->allPending.isEmpty(); }));
        QTest::qWait(300);
        QCOMPARE(m_command->allPending.size(), 1);
        for (const QByteArray &answer : {QByteArray("first"), QByteArray("second")}) {
            QVERIFY(TestTime::waitFor([this] { return !m_command->allPending.isEmpty(); }));
            HttpResponseData *response = m_command->allPending.takeFirst();
            response->replyWithHtml(200, QString::fromLatin1(answer));
            response->notifyComplete();
            QCOMPARE(client.readResponse().body, answer);
        }
        m_command->pending = nullptr;
        QVERIFY(m_command->allPending.isEmpty());
    }

    // A client in another process that pipelines hundreds of megabytes and
    // reads nothing: what the server has not parsed stays in the system's
    // buffers and the client's, not in this process.
    void aPipeliningClientElsewhereLeavesMemoryFlat()
    {
        const QByteArray requests = HttpTestClient::request("GET", "/echo", m_port).repeated(20000);
        const qint64 total = qint64(400) << 20;
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        ResidentMemoryWatch watch;
        ForkedPeer writer([&] {
            const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
            if (::connect(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                != 0)
                return;
            qint64 sent = 0;
            while (sent < total) {
                const qint64 at = sent % requests.size();
                const ssize_t written
                        = ::write(socket, requests.constData() + at, size_t(requests.size() - at));
                if (written <= 0)
                    return;
                sent += written;
            }
        });
        QVERIFY(writer.isRunning());
        QVERIFY(TestTime::waitFor([this] { return m_server->connectionCount() == 1; }));
        // Time for the writer to push what the server takes; without a bound
        // that is all of it.
        QTest::qWait(2000);
        const qint64 growth = watch.stop();
        QVERIFY2(growth < (50 << 20), qPrintable(QString::number(growth)));
        QCOMPARE(m_server->connectionCount(), 1);
    }

    // A connection has a few seconds for each request head from its first
    // byte (a new one from its start); a body under way or a kept-alive
    // connection between requests is not held to it.
    void requestHeadsHaveADeadline_data()
    {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cut");
        const QByteArray get = "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n\r\n";
        QTest::newRow("nothing") << QByteArray() << QByteArray() << true;
        QTest::newRow("one byte") << QByteArray() << QByteArray("G") << true;
        QTest::newRow("head without its end")
                << QByteArray() << QByteArray("GET /echo HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n")
                << true;
        QTest::newRow("head whole, body to come")
                << QByteArray()
                << QByteArray("POST /raw HTTP/1.1\r\nHost: 127.0.0.1:PORT\r\n"
                              "Content-Length: 4\r\n\r\n")
                << false;
        QTest::newRow("idle after an answer") << get << QByteArray() << false;
        QTest::newRow("next head begun after an answer") << get << QByteArray("GET /ec") << true;
    }

    void requestHeadsHaveADeadline()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cut);
        const QByteArray port = QByteArray::number(m_port);
        QHttpConnection::setHeadTimeout(300);
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        if (!before.isEmpty()) {
            client.send(before.replace("PORT", port));
            QCOMPARE(client.readResponse().status(), 200);
        }
        client.send(bytes.replace("PORT", port));
        if (cut) {
            QVERIFY(client.waitForDisconnected(TestTime::scaled(2000)));
        } else {
            QTest::qWait(1000);
            QVERIFY(client.isConnected());
        }
    }

    // A flood of new connections that send nothing, beyond the limit,
    // pushes out the oldest incomplete connections, its own once the older
    // ones are gone: never the newest, never a connection whose request
    // waits on our answer, nor a keep-alive one answered a moment ago. The
    // waiting request is answered, the kept connection serves its next one.
    void aFloodOfIdleConnectionsCutsNoRequest()
    {
        HttpTestClient waiting;
        QVERIFY(waiting.connectTo(m_port));
        waiting.send(HttpTestClient::request("GET", "/later", m_port));
        QVERIFY(TestTime::waitFor([this] { return m_command->pending != nullptr; }));
        HttpTestClient older;
        QVERIFY(older.connectTo(m_port));
        older.send("GET /echo HTTP/1.1\r\n");
        HttpTestClient kept;
        QVERIFY(kept.connectTo(m_port));
        kept.send(HttpTestClient::request("GET", "/echo", m_port));
        QCOMPARE(kept.readResponse().status(), 200);

        // All at once: the kept connection was answered a moment ago.
        const int floodSize = 3 * SmallLimit;
        std::vector<std::unique_ptr<HttpTestClient>> flood;
        for (int i = 0; i < floodSize; ++i) {
            flood.emplace_back(new HttpTestClient);
            flood.back()->socket().connectToHost(QStringLiteral("127.0.0.1"), m_port);
        }
        // Room for the flood is what the two kept clients leave.
        const int room = SmallLimit - 2;
        QVERIFY(TestTime::waitFor([&] {
            return std::count_if(flood.begin(), flood.end(),
                                 [](const std::unique_ptr<HttpTestClient> &client) {
                                     return !client->isConnected();
                                 })
                    >= floodSize - room;
        }));
        QVERIFY(older.waitForDisconnected(1000));
        QVERIFY(!flood.front()->isConnected());
        QVERIFY(flood.back()->isConnected());
        QVERIFY(waiting.isConnected());
        QVERIFY(kept.isConnected());

        kept.send(HttpTestClient::request("GET", "/echo", m_port));
        QCOMPARE(kept.readResponse().status(), 200);
        m_command->pending->replyWithHtml(200, "late");
        m_command->pending->notifyComplete();
        m_command->pending = nullptr;
        QCOMPARE(waiting.readResponse().status(), 200);
        QCOMPARE(m_server->connectionCount(), SmallLimit);
    }

    // A client served a while ago, between requests on its kept connection,
    // outranks connections whose bodies came a byte and stopped, a moment
    // or a second ago: a newcomer takes the place of one of those, and the
    // client's next request on its own connection is answered.
    void aServedClientOutranksTrickledBodies_data()
    {
        QTest::addColumn<int>("afterBytesMs");
        QTest::newRow("a byte a moment ago") << 50;
        QTest::newRow("a byte over a second ago") << QHttpConnection::KeepAliveGraceMs + 100;
    }

    void aServedClientOutranksTrickledBodies()
    {
        QFETCH(int, afterBytesMs);
        const QByteArray request = HttpTestClient::request("GET", "/echo", m_port);
        HttpTestClient kept;
        QVERIFY(kept.connectAndSend(m_port, request));
        QCOMPARE(kept.readResponse().status(), 200);
        QTest::qWait(QHttpConnection::KeepAliveGraceMs + 200 - qMin(afterBytesMs, 1000));
        const QByteArray oneByte = "POST /raw HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                + "\r\nContent-Length: 100\r\n\r\nx";
        std::vector<std::unique_ptr<HttpTestClient>> trickling;
        for (int i = 0; i < SmallLimit - 1; ++i) {
            trickling.emplace_back(new HttpTestClient);
            QVERIFY(trickling.back()->connectAndSend(m_port, oneByte));
        }
        QVERIFY(TestTime::waitFor([this] {
            return m_server->connectionCount() == SmallLimit
                    && QHttpRequest::liveCount() == SmallLimit - 1;
        }));
        QTest::qWait(afterBytesMs);

        HttpTestClient newcomer;
        QVERIFY(newcomer.connectAndSend(m_port, request));
        QCOMPARE(newcomer.readResponse().status(), 200);
        QVERIFY(kept.isConnected());
        kept.send(request);
        QCOMPARE(kept.readResponse().status(), 200);
        QVERIFY(TestTime::waitFor([&] {
            return std::count_if(trickling.begin(), trickling.end(),
                                 [](const std::unique_ptr<HttpTestClient> &client) {
                                     return !client->isConnected();
                                 })
                    == 1;
        }));
    }

    // Another process fills the port exactly with requests that never end
    // and connects again the moment one is cut, so that every newcomer
    // sets off a chain of cuts through its connections: a client served
    // on its kept connection, reusing it two seconds after the answer, is
    // answered again, and so is a new connection.
    void aServedClientOutlastsAReconnectingFlood_data()
    {
        QTest::addColumn<QByteArray>("trickle");
        QTest::newRow("a byte of body every 0.9 s") << QByteArray("x");
        QTest::newRow("the whole head again every 0.9 s, on a new connection") << QByteArray();
    }

    void aServedClientOutlastsAReconnectingFlood()
    {
        QFETCH(QByteArray, trickle);
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        const QByteArray head = "POST /raw HTTP/1.1\r\nHost: 127.0.0.1:"
                + QByteArray::number(m_port) + "\r\nContent-Length: 100000\r\n\r\n";
        std::vector<PeerFlood::Connection> flooding(SmallLimit);
        std::vector<pollfd> polled(flooding.size());
        ForkedPeer flood(
                [&] { PeerFlood::heldHeads(address, flooding, polled, head, trickle, 900, 60); });
        QVERIFY(flood.isRunning());
        QVERIFY(TestTime::waitFor([this] { return m_server->connectionCount() == SmallLimit; }));
        QTest::qWait(500);

        const QByteArray request = HttpTestClient::request("GET", "/echo", m_port);
        int reused = 0;
        int fresh = 0;
        const int attempts = 3;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            HttpTestClient kept;
            if (!kept.connectAndSend(m_port, request)
                || kept.readResponse(TestTime::scaled(2000)).status() != 200)
                continue;
            QTest::qWait(2000);
            kept.send(request);
            if (kept.readResponse(TestTime::scaled(2000)).status() == 200)
                ++reused;
            HttpTestClient client;
            if (client.connectAndSend(m_port, request)
                && client.readResponse(TestTime::scaled(2000)).status() == 200)
                ++fresh;
        }
        QCOMPARE(reused, attempts);
        QCOMPARE(fresh, attempts);
    }

    // A client writes a request's head and its body apart. While every other
    // place holds a connection answered a moment ago, a newcomer must not
    // take the place of the request whose body is on its way, also when
    // that request took the place of one of them (a client whose kept
    // connection was cut and who sends its request again).
    void aBodyOnItsWayKeepsItsPlaceBesideConnectionsJustAnswered_data()
    {
        QTest::addColumn<int>("answeredCount");
        QTest::newRow("let in while there was room") << SmallLimit - 1;
        QTest::newRow("let in in the place of one answered") << int(SmallLimit);
    }

    void aBodyOnItsWayKeepsItsPlaceBesideConnectionsJustAnswered()
    {
        QFETCH(int, answeredCount);
        std::vector<std::unique_ptr<HttpTestClient>> answered;
        for (int i = 0; i < answeredCount; ++i) {
            answered.emplace_back(new HttpTestClient);
            QVERIFY(answered.back()->connectTo(m_port));
        }
        // Asked again all at once, so that all were answered within a moment.
        for (const std::unique_ptr<HttpTestClient> &client : answered)
            client->send(HttpTestClient::request("GET", "/echo", m_port));
        for (const std::unique_ptr<HttpTestClient> &client : answered)
            QCOMPARE(client->readResponse().status(), 200);
        HttpTestClient posting;
        QVERIFY(posting.connectTo(m_port));
        posting.send("POST /json HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                     + "\r\nContent-Type: application/json\r\nContent-Length: 7\r\n\r\n");
        QVERIFY(TestTime::waitFor([this] { return m_server->connectionCount() == SmallLimit; }));
        // The head is read before the newcomer is let in.
        QTest::qWait(50);

        HttpTestClient newcomer;
        QVERIFY(newcomer.connectTo(m_port));
        newcomer.send(HttpTestClient::request("GET", "/echo", m_port));
        QCOMPARE(newcomer.readResponse().status(), 200);

        posting.send("{\"a\":1}");
        QCOMPARE(posting.readResponse().status(), 200);
        // The posting and the newcomer took the places of answered ones
        // past the limit.
        QVERIFY(TestTime::waitFor([&] {
            return std::count_if(answered.begin(), answered.end(),
                                 [](const std::unique_ptr<HttpTestClient> &client) {
                                     return !client->isConnected();
                                 })
                    == answeredCount + 2 - SmallLimit;
        }));
    }

    // A long answer on a connection its client asked to close, still going
    // out to a client that reads it slowly, keeps its place when a newcomer
    // comes while every other place holds a served kept-alive connection
    // idle between requests: one of those gives way, and the whole answer
    // arrives.
    void aClosingAnswerStillGoingOutKeepsItsPlace()
    {
        // The system takes little of the answer for this client: most of it
        // waits in the server's buffer while the client reads nothing.
        struct Socket
        {
            int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ~Socket() { ::close(fd); }
        } slow;
        QVERIFY(slow.fd >= 0);
        const int little = 64 * 1024;
        ::setsockopt(slow.fd, SOL_SOCKET, SO_RCVBUF, &little, sizeof little);
        const sockaddr_in address = ForkedPeer::loopback(m_port);
        const QByteArray ask
                = HttpTestClient::request("GET", "/later", m_port, "Connection: close\r\n");
        QVERIFY(::connect(slow.fd, reinterpret_cast<const sockaddr *>(&address), sizeof address)
                == 0);
        QCOMPARE(::send(slow.fd, ask.constData(), size_t(ask.size()), MSG_NOSIGNAL),
                 ssize_t(ask.size()));
        QVERIFY(TestTime::waitFor([this] { return m_command->pending != nullptr; }));

        const QByteArray get = HttpTestClient::request("GET", "/echo", m_port);
        std::vector<std::unique_ptr<HttpTestClient>> kept;
        for (int i = 0; i < SmallLimit - 1; ++i) {
            kept.emplace_back(new HttpTestClient);
            QVERIFY(kept.back()->connectAndSend(m_port, get));
            QCOMPARE(kept.back()->readResponse().status(), 200);
        }
        const int answerSize = 24 * 1024 * 1024;
        m_command->pending->replyWithHtml(200, QString(answerSize, QLatin1Char('a')));
        m_command->pending->notifyComplete();
        m_command->pending = nullptr;
        m_command->allPending.clear();
        // Past the moment in which any of them counts as just answered.
        QTest::qWait(QHttpConnection::KeepAliveGraceMs + 300);

        HttpTestClient newcomer;
        QVERIFY(newcomer.connectAndSend(m_port, get));
        QCOMPARE(newcomer.readResponse().status(), 200);
        QByteArray answer;
        TestTime::waitFor(
                [&] {
                    char buffer[65536];
                    for (;;) {
                        const ssize_t got = ::recv(slow.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                        if (got <= 0)
                            return got == 0;
                        answer.append(buffer, int(got));
                    }
                },
                TestTime::scaled(20000));
        QVERIFY2(answer.startsWith("HTTP/1.1 200 "), answer.left(100).constData());
        QCOMPARE(answer.size() - answer.indexOf("\r\n\r\n") - 4, answerSize);
        QVERIFY(TestTime::waitFor([&] {
            return std::count_if(kept.begin(), kept.end(),
                                 [](const std::unique_ptr<HttpTestClient> &client) {
                                     return !client->isConnected();
                                 })
                    == 1;
        }));
    }

    void malformedRequestClosesConnection()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send("NOT HTTP AT ALL\r\n\r\n");
        QVERIFY(client.waitForDisconnected());
        QVERIFY(m_command->serials.isEmpty());
    }

    // Stalled clients (silent, mid-headers, mid-body) are cut off after the
    // idle time-out, so they cannot hold every connection of the server.
    void stalledConnectionsAreClosed()
    {
        // Long enough to open all of them before the first is cut off.
        QHttpConnection::setIdleTimeout(2000);
        m_server.reset();
        init();
        QSignalSpy idle(m_server.get(), &HttpServer::idle);
        const QByteArray port = QByteArray::number(m_port);
        const QList<QByteArray> stalls {
                QByteArray(),
                "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:" + port + "\r\nX-Half",
                "POST /raw HTTP/1.1\r\nHost: 127.0.0.1:" + port
                        + "\r\nContent-Length: 1000\r\n\r\nabc",
                "POST /raw HTTP/1.1\r\nHost: 127.0.0.1:" + port
                        + "\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nab",
        };
        std::vector<std::unique_ptr<HttpTestClient>> clients;
        for (int i = 0; i < SmallLimit; ++i) {
            clients.emplace_back(new HttpTestClient);
            QVERIFY(clients.back()->connectTo(m_port));
            clients.back()->send(stalls.at(i % stalls.size()));
        }

        for (const auto &client : clients)
            QVERIFY(client->waitForDisconnected(10000));
        QTRY_VERIFY(nothingLeftOpen());
        QVERIFY(idle.count() >= 1);

        HttpTestClient again;
        QVERIFY(again.connectTo(m_port));
        again.send(HttpTestClient::request("GET", "/echo", m_port));
        QCOMPARE(again.readResponse().status(), 200);
    }

    // A client that keeps sending is not idle; one waiting for a slow answer
    // of ours is not cut off either.
    void busyConnectionsStayOpen()
    {
        QHttpConnection::setIdleTimeout(1500);
        m_server.reset();
        init();
        HttpTestClient slow;
        QVERIFY(slow.connectTo(m_port));
        slow.send("POST /raw HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(m_port)
                  + "\r\nContent-Length: 6\r\n\r\n");
        for (const char *piece : {"ab", "cd", "ef"}) {
            QTest::qWait(200);
            slow.send(piece);
        }
        QCOMPARE(slow.readResponse().status(), 200);

        HttpTestClient waiting;
        QVERIFY(waiting.connectTo(m_port));
        waiting.send(HttpTestClient::request("GET", "/later", m_port));
        QVERIFY(TestTime::waitFor([this] { return m_command->pending != nullptr; }, 5000));
        QTest::qWait(1200);
        QVERIFY(waiting.isConnected());
        m_command->pending->replyWithHtml(200, "late");
        m_command->pending->notifyComplete();
        m_command->pending = nullptr;
        QCOMPARE(waiting.readResponse().status(), 200);
    }

    // Each byte does not buy a slow client more time: the whole request must
    // arrive within the time-out.
    void dribblingClientsAreCutAtTheDeadline()
    {
        QHttpConnection::setIdleTimeout(500);
        m_server.reset();
        init();
        HttpTestClient slow;
        QVERIFY(slow.connectTo(m_port));
        const QByteArray request = "GET /echo HTTP/1.1\r\nHost: 127.0.0.1:"
                + QByteArray::number(m_port) + "\r\nX-Slow: " + QByteArray(40, 'a');
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < request.size() && slow.isConnected(); ++i) {
            slow.send(request.mid(i, 1));
            QTest::qWait(100);
        }
        QVERIFY(slow.waitForDisconnected(500));
        QVERIFY2(timer.elapsed() < 2500, QByteArray::number(timer.elapsed()).constData());

        // After an answer the next request has its own time again.
        HttpTestClient kept;
        QVERIFY(kept.connectTo(m_port));
        for (int i = 0; i < 3; ++i) {
            QTest::qWait(300);
            kept.send(HttpTestClient::request("GET", "/echo", m_port));
            QCOMPARE(kept.readResponse().status(), 200);
        }
    }

    void connectionCloseIsHonoured()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(HttpTestClient::request("GET", "/echo", m_port, "Connection: close\r\n"));
        const HttpTestClient::Response response = client.readResponse();
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Connection").toLower(), QByteArray("close"));
        QVERIFY(client.waitForDisconnected(2000));
    }

    // The bodies of all requests share a budget of the bytes that arrived.
    // Incomplete bodies that would pass it push out the oldest incomplete
    // one, not the newest; bodies read whole, waiting on our answer, never
    // give way, and a body that has waited longest itself is refused.
    void bodiesCountTogether()
    {
        const QByteArray port = QByteArray::number(m_port);
        const qint64 part = QHttpConnection::MaxHeldBodyBytes / 2 - (2 << 20);
        const QByteArray head = "POST /raw HTTP/1.1\r\nHost: 127.0.0.1:" + port
                + "\r\nContent-Length: " + QByteArray::number(QHttpConnection::MaxBodySize)
                + "\r\n\r\n";
        std::vector<std::unique_ptr<HttpTestClient>> uploads;
        for (int i = 0; i < 3; ++i) {
            uploads.emplace_back(new HttpTestClient);
            QVERIFY(uploads.back()->connectTo(m_port));
            uploads.back()->send(head + QByteArray(int(part), 'x'));
            QVERIFY2(TestTime::waitFor(
                             [&] {
                                 return !uploads.front()->isConnected()
                                         || QHttpConnection::heldBodyBytes() >= (i + 1) * part;
                             },
                             20000),
                     QByteArray::number(QHttpConnection::heldBodyBytes()).constData());
            QVERIFY(QHttpConnection::heldBodyBytes() <= QHttpConnection::MaxHeldBodyBytes);
        }
        QVERIFY(uploads.at(0)->waitForDisconnected());
        QVERIFY(uploads.at(1)->isConnected());
        QVERIFY(uploads.at(2)->isConnected());
        QTRY_COMPARE(QHttpConnection::heldBodyBytes(), 2 * part);
        uploads.clear();
        QTRY_VERIFY(nothingLeftOpen());
        QCOMPARE(QHttpConnection::heldBodyBytes(), qint64(0));

        // Two bodies read whole, waiting on answers, hold the budget.
        const QByteArray whole = QByteArray(int(part), 'w');
        std::vector<std::unique_ptr<HttpTestClient>> waiting;
        for (int i = 0; i < 2; ++i) {
            waiting.emplace_back(new HttpTestClient);
            QVERIFY(waiting.back()->connectTo(m_port));
            waiting.back()->send(HttpTestClient::request("POST", "/later", m_port, {}, whole));
        }
        QVERIFY(TestTime::waitFor([this] { return m_command->allPending.size() == 2; }, 20000));
        HttpTestClient refused;
        QVERIFY(refused.connectTo(m_port));
        refused.send(HttpTestClient::request("POST", "/raw", m_port, {}, QByteArray(5 << 20, 'r')));
        QCOMPARE(refused.readResponse(10000).status(), 503);
        answerAllLater();
        for (const auto &client : waiting)
            QCOMPARE(client->readResponse().status(), 200);
        waiting.clear();
        QTRY_VERIFY(nothingLeftOpen());
        QCOMPARE(exchange(HttpTestClient::request("POST", "/raw", m_port, {},
                                                  QByteArray(5 << 20, 'r')))
                         .status(),
                 200);
    }

    // Uploads that never finish, a chunked body over the limit and malformed
    // chunks: once their connections are gone, nothing of them is left.
    void abortedUploadsAreFreed()
    {
        QSignalSpy idle(m_server.get(), &HttpServer::idle);
        const QByteArray host = "Host: 127.0.0.1:" + QByteArray::number(m_port) + "\r\n";
        const QByteArray part(256 * 1024, 'u');
        for (int i = 0; i < 20; ++i) {
            HttpTestClient client;
            QVERIFY(client.connectTo(m_port));
            client.send("POST /raw HTTP/1.1\r\n" + host + "Content-Length: 8000000\r\n\r\n" + part);
            QVERIFY(client.socket().waitForBytesWritten(5000));
            QTRY_VERIFY(m_server->openRequestCount() == 1);
            client.socket().abort();
            QTRY_VERIFY(m_server->openRequestCount() == 0);
        }

        HttpTestClient chunked;
        QVERIFY(chunked.connectTo(m_port));
        chunked.send("POST /raw HTTP/1.1\r\n" + host + "Transfer-Encoding: chunked\r\n\r\n");
        const QByteArray piece(1024 * 1024, 'x');
        const QByteArray chunk = QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n";
        for (qint64 sent = 0; sent <= QHttpConnection::MaxBodySize && chunked.isConnected();
             sent += piece.size()) {
            chunked.send(chunk);
            QTest::qWait(0);
        }
        QVERIFY(chunked.waitForDisconnected(20000));

        HttpTestClient malformed;
        QVERIFY(malformed.connectTo(m_port));
        malformed.send("POST /raw HTTP/1.1\r\n" + host
                       + "Transfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\nzz\r\n");
        QVERIFY(malformed.waitForDisconnected());

        QTRY_VERIFY(nothingLeftOpen());
        QVERIFY(idle.count() >= 21);
        QVERIFY(m_command->serials.isEmpty());
    }

    // The requests of a keep-alive connection go once they are answered, not
    // when the connection closes.
    void keepAliveReleasesAnsweredRequests()
    {
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        for (int i = 0; i < 10; ++i) {
            client.send(HttpTestClient::request("POST", "/raw", m_port, {}, QByteArray(1000, 'k')));
            QCOMPARE(client.readResponse().status(), 200);
        }
        QVERIFY(client.isConnected());
        QTRY_VERIFY(nothingLeftOpen());
    }

    void malformedHeadersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::newRow("two hosts")
                << QByteArray("Host: 127.0.0.1:PORT\r\nHost: attacker.example\r\n");
        QTest::newRow("two hosts, same value")
                << QByteArray("Host: 127.0.0.1:PORT\r\nhost: 127.0.0.1:PORT\r\n");
        QTest::newRow("space before colon") << QByteArray("Host : 127.0.0.1:PORT\r\n");
        QTest::newRow("space before colon, other header")
                << QByteArray("Host: 127.0.0.1:PORT\r\nContent-Length : 5\r\n");
    }

    void malformedHeadersAreRefused()
    {
        QFETCH(QByteArray, head);
        head.replace("PORT", QByteArray::number(m_port));
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send("GET /echo HTTP/1.1\r\n" + head + "\r\n");
        QCOMPARE(client.readResponse().status(), 400);
        QVERIFY(client.waitForDisconnected());
        QVERIFY(m_command->serials.isEmpty());
    }

    // A path cannot write a line of its own into the log, nor fill the disk.
    void refusalsAreLoggedSafelyAndSparingly()
    {
        RefusedRequestLog::reset();
        LogCapture log;
        const QByteArray forged = "/x%0A2026-01-01%2000:00:00%20Forged%20line%0D%1B[2J";
        QCOMPARE(exchange(HttpTestClient::request("GET", forged, m_port,
                                                  "Origin: http://evil.example\r\n"))
                         .status(),
                 403);
        const QByteArray longPath = "/" + QByteArray(5000, 'p');
        QCOMPARE(exchange(HttpTestClient::request("GET", longPath, m_port,
                                                  "Origin: http://evil.example\r\n"))
                         .status(),
                 403);
        for (int i = 0; i < 40; ++i)
            exchange(HttpTestClient::request("GET", "/flood", m_port,
                                             "Origin: http://evil.example\r\n"));
        QTest::qWait(1100);
        exchange(HttpTestClient::request("GET", "/after", m_port,
                                         "Origin: http://evil.example\r\n"));

        const QStringList lines = log.text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        const QStringList refusals = lines.filter(QStringLiteral("Refused local HTTP request for"));
        // However the 43 refusals fell into seconds, each was logged or counted.
        int dropped = 0;
        for (const QString &line :
             lines.filter(QStringLiteral("Refused local HTTP requests not logged:")))
            dropped += line.trimmed().section(QLatin1Char(' '), -1).toInt();
        QCOMPARE(refusals.size() + dropped, 43);
        QVERIFY2(dropped > 0, qPrintable(refusals.join('\n')));
        QVERIFY(refusals.first().contains(
                QStringLiteral("/x\\x0a2026-01-01 00:00:00 Forged line\\x0d\\x1b[2J")));
        QVERIFY(lines.filter(QStringLiteral("Forged line")).size() == 1);
        QVERIFY(refusals.at(1).contains(
                QString(RefusedRequestLog::MaxPathLength - 1, QLatin1Char('p'))));
        QVERIFY(!refusals.at(1).contains(
                QString(RefusedRequestLog::MaxPathLength, QLatin1Char('p'))));
        QVERIFY(refusals.last().contains(QStringLiteral("/after")));
        for (const QString &line : lines)
            QVERIFY2(line.size() < 600, qPrintable(line.left(100)));
    }

    void curlClient()
    {
        QByteArray output = curl({url("/echo?x=1")});
        QVERIFY2(output.endsWith("\n200"), output);
        QVERIFY(output.contains("\"query\":\"x=1\""));

        output = curl({"-H", "Origin: http://example.com", url("/echo")});
        QVERIFY2(output.endsWith("\n403"), output);

        output = curl({"-H", "Host: rebound.example:" + QString::number(m_port), url("/echo")});
        QVERIFY2(output.endsWith("\n403"), output);

        output = curl({"-X", "POST", "--data-binary", "{\"k\":\"v\"}", url("/json")});
        QVERIFY2(output.endsWith("\n200"), output);
        QCOMPARE(m_command->lastJson.value("k").toString(), QStringLiteral("v"));

        output = curl({"--http1.0", url("/nowhere")});
        QCOMPARE(output, QByteArray("Corvanta could not find that page.\n404"));
    }
};

CORVANTA_TEST_CLASS(HttpServerTest)
#include "tst_HttpServer.moc"
