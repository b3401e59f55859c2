#include "common/TestRegistry.h"

#include "httpServer/HttpServer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/JsonHttpClient.h"
#include "httpServer/RootCommand.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWidget>
#include <QtTest>

#include <memory>

class RootCommandTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QWidget> m_window;
    std::unique_ptr<HttpServer> m_server;
    RootCommand *m_root = nullptr;
    quint16 m_port = 0;

private slots:
    void init()
    {
        m_window.reset(new QWidget);
        m_server.reset(new HttpServer);
        m_root = new RootCommand(m_server.get(), m_window.get());
        m_server->addCommand(m_root);
        QVERIFY(m_server->setup(HttpServer::AvailableListeningPort));
        m_port = m_server->listeningPort();
    }

    void cleanup()
    {
        m_server.reset();
        m_window.reset();
    }

    void info()
    {
        JsonHttpClient client(m_port);
        const QVariantMap info = client.get(QStringLiteral("/corvantaDorazerInfo"));
        QCOMPARE(info.value("processId").toLongLong(), QCoreApplication::applicationPid());
        QCOMPARE(info.value("version").toString(), QCoreApplication::applicationVersion());
        QVERIFY(info.value("mainWindowId").toULongLong() != 0);
        QCOMPARE(info.value("mainWindowId").toULongLong(), static_cast<quint64>(m_window->winId()));
    }

    void infoWithoutWindow()
    {
        HttpServer server;
        server.addCommand(new RootCommand(&server, nullptr));
        QVERIFY(server.setup(HttpServer::AvailableListeningPort));
        const QVariantMap info = JsonHttpClient(server.listeningPort()).get("/corvantaDorazerInfo");
        QVERIFY(info.contains("mainWindowId"));
        QCOMPARE(info.value("mainWindowId").toULongLong(), quint64(0));
    }

    void openHandsLinkOver()
    {
        QSignalSpy links(m_root, &RootCommand::handleLink);
        HttpTestClient raw;
        QVERIFY(raw.connectTo(m_port));
        raw.send(HttpTestClient::request("POST", "/open", m_port, {},
                                         "{\"link\":\"corvanta://library/x\"}"));
        const HttpTestClient::Response response = raw.readResponse();
        QCOMPARE(response.status(), 200);
        QCOMPARE(response.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(response.header("Content-Length"), QByteArray("0"));
        QCOMPARE(links.count(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("corvanta://library/x"));

        // Through the client: no data comes back.
        JsonHttpClient client(m_port);
        QVERIFY(client.post("/open", {{"link", "file.pdf"}}).isEmpty());
        QCOMPARE(links.count(), 2);
        QVERIFY(client.post("/open", {{"link", ""}}).isEmpty());
        QVERIFY(client.post("/open", {}).isEmpty());
        QCOMPARE(links.count(), 2);
    }

    void openRefusals_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("GET") << QByteArray("GET") << QByteArray() << 404;
        QTest::newRow("not JSON") << QByteArray("POST") << QByteArray("link=x") << 400;
        QTest::newRow("trailing slash")
                << QByteArray("POST") << QByteArray("{\"link\":\"\"}") << 200;
    }

    void openRefusals()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QSignalSpy links(m_root, &RootCommand::handleLink);
        HttpTestClient raw;
        QVERIFY(raw.connectTo(m_port));
        raw.send(HttpTestClient::request(method, "/open/", m_port, {}, body));
        const HttpTestClient::Response response = raw.readResponse();
        QCOMPARE(response.status(), status);
        if (status == 400)
            QCOMPARE(response.body, QByteArray("{\"error\":\"Could not parse JSON request\"}"));
        QCOMPARE(links.count(), 0);
    }

    void clientConnectionRefused()
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 freePort = probe.serverPort();
        probe.close();
        JsonHttpClient client(freePort);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(client.get("/corvantaDorazerInfo").isEmpty());
        QVERIFY(timer.elapsed() < JsonHttpClient::DefaultTimeoutMsecs);
    }

    void clientTimesOut()
    {
        // Accepts the connection and never answers.
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress::LocalHost, 0));
        JsonHttpClient client(silent.serverPort());
        client.setTimeout(300);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(client.get("/corvantaDorazerInfo").isEmpty());
        QVERIFY(timer.elapsed() >= 250);
        QVERIFY(timer.elapsed() < 5000);
    }

    void clientIgnoresOtherStatus()
    {
        JsonHttpClient client(m_port);
        QVERIFY(client.get("/missing").isEmpty());
    }
};

CORVANTA_TEST_CLASS(RootCommandTest)
#include "tst_RootCommand.moc"
