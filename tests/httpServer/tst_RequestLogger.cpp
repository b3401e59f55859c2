#include "common/TestRegistry.h"

#include "httpServer/HttpCommand.h"
#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/MonitorSpy.h"
#include "httpServer/RequestLogger.h"

#include <QtTest>

#include <memory>

// Echoes bodies, and answers "/later" only when the test says so.
class RequestLoggerTestRoutes : public HttpCommand
{
    Q_OBJECT

public:
    RequestLoggerTestRoutes()
    {
        addPostRoute(QStringLiteral("/echo"), "echo", Route::AnyMimeType);
        addGetRoute(QStringLiteral("/later"), "later");
    }

    HttpResponseData *pending = nullptr;

public slots:
    void echo(HttpRequest *request, HttpResponseData *response)
    {
        response->replyWithHtml(200, QString::fromUtf8(request->body()));
    }

    void later(HttpRequest *, HttpResponseData *response)
    {
        response->setAsync();
        pending = response;
    }
};

class RequestLoggerTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<HttpServer> m_server;
    RequestLoggerTestRoutes *m_routes = nullptr;
    quint16 m_port = 0;

    QByteArray request(const QByteArray &method, const QByteArray &path,
                       const QByteArray &body = QByteArray()) const
    {
        return HttpTestClient::request(method, path, m_port, {}, body);
    }

    static QString describe(const RequestLogger::Event &event)
    {
        return QStringLiteral("%1 %2 %3")
                .arg(event.type == RequestLogger::Event::Request ? "request" : "response",
                     event.path, QString::fromUtf8(event.body));
    }

    static QStringList describe(const QVector<RequestLogger::Event> &events)
    {
        QStringList list;
        for (const RequestLogger::Event &event : events)
            list << describe(event);
        return list;
    }

private slots:
    void init()
    {
        m_server.reset(new HttpServer);
        m_routes = new RequestLoggerTestRoutes;
        m_server->addCommand(m_routes);
        QVERIFY(m_server->setup(HttpServer::AvailableListeningPort));
        m_port = m_server->listeningPort();
    }

    void cleanup()
    {
        m_server->setMonitor(nullptr);
        m_server.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A response waits for its own request, not the last or first one
    // recorded.
    void responseFindsItsRequestBySerial()
    {
        RequestLogger logger;
        m_server->setMonitor(&logger);
        HttpTestClient first, slow, last;
        QVERIFY(first.connectTo(m_port) && slow.connectTo(m_port) && last.connectTo(m_port));

        first.send(request("POST", "/echo", "first"));
        QCOMPARE(first.readResponse().status(), 200);
        QTest::qWait(150);
        slow.send(request("GET", "/later"));
        QTRY_VERIFY(m_routes->pending);
        QTest::qWait(150);
        last.send(request("POST", "/echo", "last"));
        QCOMPARE(last.readResponse().status(), 200);
        m_routes->pending->replyWithHtml(202, QStringLiteral("late"));
        m_routes->pending->notifyComplete();
        QCOMPARE(slow.readResponse().status(), 202);

        const QVector<RequestLogger::Event> events = logger.events();
        QCOMPARE(
                describe(events),
                QStringList({"request /echo first", "response /echo first", "request /later ",
                             "request /echo last", "response /echo last", "response /later late"}));
        for (int responseIndex : {1, 4, 5}) {
            const RequestLogger::Event &response = events.at(responseIndex);
            const RequestLogger::Event &request
                    = events.at(responseIndex == 5 ? 2 : responseIndex - 1);
            QCOMPARE(request.status, 0);
            QCOMPARE(request.duration, 0);
            QVERIFY(request.serial > 0);
            QCOMPARE(response.serial, 0);
            QCOMPARE(response.duration, request.time.msecsTo(response.time));
        }
        QCOMPARE(events.at(1).status, 200);
        QCOMPARE(events.at(5).status, 202);
        QCOMPARE(events.at(3).serial, events.at(2).serial + 1);
        QVERIFY(events.at(5).duration >= 140);

        logger.clear();
        QVERIFY(logger.events().isEmpty());
    }

    void requestOnItsWayHasNoDuration()
    {
        HttpTestClient early, other;
        QVERIFY(early.connectTo(m_port) && other.connectTo(m_port));
        // Head and half the body before the logger exists.
        early.send(request("POST", "/echo", "0123456789").chopped(5));
        QTRY_COMPARE(m_server->openRequestCount(), 1);

        RequestLogger logger;
        m_server->setMonitor(&logger);
        other.send(request("POST", "/echo", "other"));
        QCOMPARE(other.readResponse().status(), 200);
        QTest::qWait(150);
        early.send("56789");
        QCOMPARE(early.readResponse().body, QByteArray("0123456789"));

        const QVector<RequestLogger::Event> events = logger.events();
        QCOMPARE(describe(events),
                 QStringList({"request /echo other", "response /echo other",
                              "response /echo 0123456789"}));
        QCOMPARE(events.at(2).status, 200);
        QCOMPARE(events.at(2).duration, 0);
    }

    void logPageItselfIsNotRecorded()
    {
        RequestLogger logger;
        m_server->setMonitor(&logger);
        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(request("GET", "/log"));
        QCOMPARE(client.readResponse().status(), 404);
        client.send(request("GET", "/log?enable=1"));
        QCOMPARE(client.readResponse().status(), 404);
        client.send(request("GET", "/logs"));
        QCOMPARE(client.readResponse().status(), 404);
        // A 404 goes out as soon as the head is read, before the request ends.
        QStringList recorded = describe(logger.events());
        recorded.sort();
        QCOMPARE(recorded,
                 QStringList(
                         {"request /logs ", "response /logs Corvanta could not find that page."}));
    }

    void spyEmitsOncePerRequestAndResponse()
    {
        MonitorSpy spy;
        m_server->setMonitor(&spy);
        QStringList seen;
        connect(&spy, &MonitorSpy::requestReceivedSignal, this,
                [&seen](HttpRequest *request) { seen << "request " + request->path(); });
        connect(&spy, &MonitorSpy::responseSentSignal, this, [&seen](HttpResponseData *response) {
            seen << QStringLiteral("response %1 %2")
                            .arg(response->request()->path())
                            .arg(response->status());
        });

        HttpTestClient client;
        QVERIFY(client.connectTo(m_port));
        client.send(request("POST", "/echo", "a"));
        QCOMPARE(client.readResponse().status(), 200);
        client.send(request("GET", "/later"));
        QTRY_VERIFY(m_routes->pending);
        QCOMPARE(seen, QStringList({"request /echo", "response /echo 200", "request /later"}));
        m_routes->pending->replyWithHtml(200, QString());
        m_routes->pending->notifyComplete();
        QCOMPARE(client.readResponse().status(), 200);
        QCOMPARE(seen.size(), 4);
        QCOMPARE(seen.last(), QStringLiteral("response /later 200"));
    }
};

CORVANTA_TEST_CLASS(RequestLoggerTest)
#include "tst_RequestLogger.moc"
