/*
 * Sets up the HTTP server with its root command, passes that command's links on as its own signal
 * and tries to listen. When listening fails, the error is logged and shown, and server() still
 * returns the inactive server.
 */
#include "httpServer/HttpServerController.h"

#include <QDebug>

#include "httpServer/RootCommand.h"
#include "data/Notification.h"
#include "ui/notifications/NotificationView.h"

HttpServerController::HttpServerController(HttpServer::PortType portType, QWidget *window,
                                           NotificationView *notificationView)
    : m_server(new HttpServer)
    , m_notificationView(notificationView)
{
    // First, so that it is asked before any command added later.
    auto *rootCommand = new RootCommand(m_server, window);
    m_server->addCommand(rootCommand);
    connect(rootCommand, &RootCommand::handleLink, this, &HttpServerController::handleLink);

    // The 0 is read only for SelectedListeningPort, where it leaves the choice of port to the
    // system.
    if (m_server->setup(portType, 0))
        return;
    const QString error = m_server->errorString();
    qWarning().noquote() << "Failed to setup HTTP server" << error;
    // The view may be null; the log line is then the only report.
    if (m_notificationView) {
        m_notificationView->addNotification(Notification::create(
                tr("There was a problem setting up Word plugin communication: %1")
                        .arg(error.toHtmlEscaped()),
                false));
    }
}

HttpServerController::~HttpServerController()
{
    delete m_server;
}

void HttpServerController::addCommand(HttpCommand *command)
{
    m_server->addCommand(command);
}

#include "moc_HttpServerController.cpp"
