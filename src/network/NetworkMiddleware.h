#pragma once

#include <QNetworkAccessManager>

class QNetworkRequest;

// A hook that may rewrite every outgoing request of an access manager (URL,
// headers, attributes) before it is sent.
class NetworkMiddleware
{
public:
    virtual ~NetworkMiddleware() = default;
    virtual void handleRequest(QNetworkAccessManager::Operation operation, QNetworkRequest *request)
            = 0;
};
