#pragma once

#include "httpServer/HttpCommand.h"

class HttpServer;
class QWidget;

// The server's own routes: what a second start of the program needs to find
// the running one and to hand it a link.
class RootCommand : public HttpCommand
{
    Q_OBJECT

public:
    RootCommand(HttpServer *server, QWidget *window);

signals:
    void handleLink(const QString &link);

public slots:
    void corvantaDorazerInfo(HttpRequest *request, HttpResponseData *response);
    void open(HttpRequest *request, HttpResponseData *response);

private:
    HttpServer *m_server;
    QWidget *m_window;
};
