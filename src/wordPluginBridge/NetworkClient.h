#pragma once

#include <QByteArray>
#include <QString>

// A blocking HTTP client of one host and port: each call returns when the
// answer is in, or when no answer came.
class NetworkClient
{
public:
    struct Response
    {
        int statusCode = 0; // 0 when no HTTP answer arrived
        QByteArray body;
    };

    virtual ~NetworkClient() = default;

    virtual bool connect(const QString &host, quint16 port) = 0;
    virtual void disconnect() = 0;
    // How long one request may wait for its whole answer.
    virtual void setSendReceiveTimeout(int milliseconds) = 0;
    virtual Response get(const QString &path) = 0;
    virtual Response post(const QString &path, const QByteArray &body) = 0;
    virtual QString lastError() const = 0;
};
