#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QTcpSocket>

// A raw HTTP client for the tests: writes bytes as given and reads answers
// while the event loop runs, so a server in the same thread keeps working.
class HttpTestClient
{
public:
    struct Response
    {
        bool complete = false;
        QByteArray statusLine;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QByteArray header(const QByteArray &name) const;
        int status() const;
    };

    bool connectTo(quint16 port, const QString &host = QStringLiteral("127.0.0.1"));
    // Connects and hands the bytes to the system before it returns, as a
    // client in a process of its own does: they are on their way before the
    // server has even accepted the connection.
    bool connectAndSend(quint16 port, const QByteArray &bytes);
    void send(const QByteArray &bytes);
    // Waits for the next complete answer; an incomplete one on time-out.
    Response readResponse(int timeoutMsecs = 5000);
    bool waitForDisconnected(int timeoutMsecs = 5000);
    bool isConnected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    QTcpSocket &socket() { return m_socket; }

    // One request with the given method, path, extra header lines and body;
    // Host is 127.0.0.1 with the port unless the extra headers name one.
    static QByteArray request(const QByteArray &method, const QByteArray &path, quint16 port,
                              const QByteArray &extraHeaders = QByteArray(),
                              const QByteArray &body = QByteArray(),
                              const QByteArray &version = QByteArrayLiteral("1.1"));

private:
    bool takeResponse(Response *response);

    QTcpSocket m_socket;
    QByteArray m_buffer;
};
