#pragma once

#include "httpServer/Monitor.h"

// Watches the local HTTP server through signals: one per request received
// and one per response about to be written.
class MonitorSpy : public Monitor
{
    Q_OBJECT

public:
    explicit MonitorSpy(QObject *parent = nullptr);

    void requestReceived(HttpRequest *request) override;
    void responseSent(HttpResponseData *response) override;

signals:
    void requestReceivedSignal(HttpRequest *httpRequest);
    void responseSentSignal(HttpResponseData *httpResponseData);
};
