#pragma once

#include <QObject>
#include <QString>

#include "httpServer/HttpServer.h"

class HttpCommand;
class NotificationView;
class QWidget;

// Brings the local HTTP server up for the main window: creates it with the
// root command first, starts listening and tells the user when that failed.
// The program runs on without the server then.
class HttpServerController : public QObject
{
    Q_OBJECT

public:
    HttpServerController(HttpServer::PortType portType, QWidget *window,
                         NotificationView *notificationView);
    ~HttpServerController() override;

    // The server takes ownership of the command.
    void addCommand(HttpCommand *command);
    HttpServer *server() const { return m_server; }

signals:
    // A link a second start of the program handed over.
    void handleLink(QString link);

private:
    HttpServer *m_server;
    NotificationView *m_notificationView;
};
