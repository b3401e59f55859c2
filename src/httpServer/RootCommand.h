#pragma once

#include "httpServer/HttpCommand.h"

class HttpServer;
class QWidget;
class RequestLogger;

// The server's own routes: an index of every command, a page to try one by
// hand, what a second start of the program needs to find the running one,
// a request log for diagnosis, and the hand-over of a link.
class RootCommand : public HttpCommand
{
    Q_OBJECT

public:
    RootCommand(HttpServer *server, QWidget *window);
    ~RootCommand() override;

    void setLoggingEnabled(bool enabled);

signals:
    void handleLink(const QString &link);

public slots:
    void index(HttpRequest *request, HttpResponseData *response);
    void run(HttpRequest *request, HttpResponseData *response);
    void corvantaDorazerInfo(HttpRequest *request, HttpResponseData *response);
    void open(HttpRequest *request, HttpResponseData *response);
    void log(HttpRequest *request, HttpResponseData *response);
    void logSwitch(HttpRequest *request, HttpResponseData *response);

private:
    bool listedRoute(const Route &route) const;

    HttpServer *m_server;
    QWidget *m_window;
    RequestLogger *m_requestLogger = nullptr;
};
