#pragma once

#include <QHash>

#include "httpServer/HttpCommand.h"

class LocalWebService;

// Hands every request the local HTTP server lets through (127.0.0.1, own
// host name, no web page's Origin) to the local web service, once its whole
// body has arrived, and writes the service's answer back.
class LocalWebServiceCommand : public HttpCommand
{
    Q_OBJECT

public:
    explicit LocalWebServiceCommand(LocalWebService *service, QObject *parent = nullptr);

    bool handle(HttpRequest *request, HttpResponseData *response) override;

private slots:
    void serveWholeRequest();

private:
    LocalWebService *m_service;
    QHash<HttpRequest *, HttpResponseData *> m_waiting;
};
