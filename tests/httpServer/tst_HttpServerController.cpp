#include "common/TestRegistry.h"
#include "common/TestTime.h"

#include "httpServer/HttpCommand.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/HttpServer.h"
#include "httpServer/HttpServerController.h"
#include "httpServer/HttpTestClient.h"
#include "httpServer/RootCommand.h"
#include "shared/settings/Settings.h"
#include "ui/notifications/NotificationBar.h"
#include "ui/widgets/CompactLabel.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QVBoxLayout>
#include <QWidget>
#include <QtTest>

#include <memory>

class HttpServerControllerTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Settings::global()->remove(Settings::General_HttpServerPort); }

    void portInUseIsReported_data()
    {
        QTest::addColumn<bool>("withView");
        QTest::newRow("notification bar") << true;
        QTest::newRow("no view") << false;
    }

    void portInUseIsReported()
    {
        QFETCH(bool, withView);
        QTcpServer holder;
        QVERIFY(holder.listen(QHostAddress::LocalHost, 0));
        Settings::global()->setValue(Settings::General_HttpServerPort, holder.serverPort(),
                                     Settings::RunOnlyStorage);
        // What the listener says about the held port.
        HttpServer probe;
        QVERIFY(!probe.setup(HttpServer::SelectedListeningPort, holder.serverPort()));
        const QString listenerError = probe.errorString();
        QVERIFY(!listenerError.isEmpty());

        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *bar = new NotificationBar(&window);
        layout->addWidget(bar);
        layout->addStretch();
        window.resize(500, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestTime::scaled(5000)));

        QTest::ignoreMessage(
                QtWarningMsg,
                qPrintable(QStringLiteral("Failed to setup HTTP server ") + listenerError));
        auto controller = std::make_unique<HttpServerController>(HttpServer::DefaultListeningPort,
                                                                 &window, withView ? bar : nullptr);
        HttpServer *server = controller->server();
        QVERIFY(server);
        QVERIFY(!server->isActive());
        QCOMPARE(server->listeningPort(), quint16(0));
        QCOMPARE(server->errorString(), listenerError);

        const QString expected = QStringLiteral("There was a problem setting up Word plugin "
                                                "communication: %1")
                                         .arg(listenerError);
        auto *label = bar->findChild<CompactLabel *>(QStringLiteral("notificationBarTextLabel"));
        QVERIFY(label);
        if (withView) {
            QVERIFY(bar->currentNotification());
            QCOMPARE(bar->currentNotification()->text(), expected);
            QVERIFY(!bar->currentNotification()->isBusy());
            QTRY_VERIFY(label->isVisible());
            QCOMPARE(label->text(), expected);
        } else {
            QVERIFY(!bar->currentNotification());
            QVERIFY(label->text().isEmpty());
        }

        // The controller stays usable: commands can be added and the server
        // can listen once the port is free.
        auto *later = new HttpCommand;
        controller->addCommand(later);
        QCOMPARE(server->commands().size(), 2);
        QCOMPARE(server->commands().last(), later);
        holder.close();
        QVERIFY(server->setup(HttpServer::DefaultListeningPort));
        HttpTestClient client;
        QVERIFY(client.connectTo(server->listeningPort()));
        client.send(
                HttpTestClient::request("GET", "/corvantaDorazerInfo", server->listeningPort()));
        QCOMPARE(client.readResponse().status(), 200);
        controller.reset();
    }

    // The main window takes links through a queued connection, so the
    // second start gets its answer whatever the link handling does.
    void rootCommandFirstAndLinkAfterAnswer()
    {
        QWidget window;
        HttpServerController controller(HttpServer::AvailableListeningPort, &window, nullptr);
        HttpServer *server = controller.server();
        QVERIFY(server->isActive());
        QVERIFY(server->listeningPort() != 0);
        QCOMPARE(server->commands().size(), 1);
        QVERIFY(qobject_cast<RootCommand *>(server->commands().first()));

        // A later command with the same route is not asked.
        auto *later = new HttpCommand;
        int laterCalls = 0;
        later->addRoute(
                HttpCommand::Route::Post, QStringLiteral("/open"),
                [&laterCalls](HttpRequest *, HttpResponseData *response) {
                    ++laterCalls;
                    response->replyWithHtml(500, QStringLiteral("later"));
                },
                HttpCommand::Route::JsonMimeType);
        controller.addCommand(later);
        QCOMPARE(server->commands().size(), 2);

        const quint16 port = server->listeningPort();
        HttpTestClient client;
        QVERIFY(client.connectTo(port));

        QObject mainWindow;
        QStringList links;
        HttpTestClient::Response answerSeenByHandler;
        connect(
                &controller, &HttpServerController::handleLink, &mainWindow,
                [&](const QString &link) {
                    links.append(link);
                    // Link handling may take its time (a dialog); the client
                    // reads its answer meanwhile.
                    answerSeenByHandler = client.readResponse(3000);
                },
                Qt::QueuedConnection);

        client.send(HttpTestClient::request("POST", "/open", port, {},
                                            "{\"link\":\"corvanta://library/doc\"}"));
        QTRY_COMPARE(links, QStringList {QStringLiteral("corvanta://library/doc")});
        QVERIFY(answerSeenByHandler.complete);
        QCOMPARE(answerSeenByHandler.status(), 200);
        QCOMPARE(answerSeenByHandler.header("Content-Type"), QByteArray("text/html"));
        QCOMPARE(answerSeenByHandler.body, QByteArray());
        QCOMPARE(laterCalls, 0);
    }
};

CORVANTA_TEST_CLASS(HttpServerControllerTest)
#include "tst_HttpServerController.moc"
