#pragma once

#include <QObject>

class HttpRequest;
class HttpResponseData;

// What the local HTTP server reports of every request and response while a
// monitor is set (the request log of the root command).
class Monitor : public QObject
{
    Q_OBJECT

public:
    explicit Monitor(QObject *parent = nullptr);

    virtual void requestReceived(HttpRequest *request) = 0;
    virtual void responseSent(HttpResponseData *response) = 0;
};
