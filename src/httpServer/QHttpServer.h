#pragma once

#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

class QHttpConnection;
class QHttpRequest;
class QHttpResponse;
class QTcpServer;

// The TCP listener of the local HTTP server: one QHttpConnection per accepted
// socket, up to a limit set well above what local clients open (as far as
// the process's descriptors allow), so connections that hold, trickle or
// flood rarely make anyone wait. Past the limit a connection makes room for
// the newcomer, the one whose client got least far first
// (QHttpConnection::GiveWay); never the newcomer and never one whose request
// waits on our answer. Only when all of them wait is the newcomer turned
// away.
class QHttpServer : public QObject
{
    Q_OBJECT

public:
    // Connections taken from the listener per pass of the event loop, so a
    // flood of connects leaves the loop free to read the clients in between.
    static const int AcceptBatch = 256;
    // The default limit: min(1024, half the descriptors the process may open).
    static int defaultMaxConnections();

    explicit QHttpServer(QObject *parent = nullptr);
    ~QHttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    bool listen(quint16 port);
    quint16 serverPort() const;
    QString errorString() const;
    int connectionCount() const { return m_connections.size(); }
    int maxConnections() const { return m_maxConnections; }
    void setMaxConnections(int connections) { m_maxConnections = connections; }
    // The body limit of the connections accepted from now on.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }

signals:
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void newConnection();

private:
    QTcpServer *m_tcpServer = nullptr;
    // Closes the connection that gives way first (see above); false when
    // none may. Says whether the one closed had ever answered a request:
    // the newcomer let in in the place of one never served ranks below
    // served clients until it is served itself.
    bool makeRoom(bool *cutOneNeverAnswered);
    // Closes other connections whose incomplete bodies are older than the
    // asking one's until the bytes fit the shared budget; false when they
    // do not.
    bool makeRoomForBody(QHttpConnection *asking, qint64 bytes);

    QSet<QHttpConnection *> m_connections;
    // Taking the accepted connections is queued for the next pass.
    bool m_acceptScheduled = false;
    int m_maxConnections = defaultMaxConnections();
    qint64 m_maxBodySize = -1; // the connection's own default
};
