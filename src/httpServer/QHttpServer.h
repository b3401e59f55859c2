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
// socket, up to a fixed number of open connections. When all are taken, one
// that waits on its client makes room for the newcomer: first one that never
// sent a byte, then one stuck in a request head, then any other (a body under
// way, a kept-alive connection between requests), each time the one that has
// waited longest. So clients that connect and send nothing, trickle a request
// or hold connections open cannot lock everyone else out. A connection whose
// request waits on our answer is never cut; when all do, the newcomer is
// turned away instead.
class QHttpServer : public QObject
{
    Q_OBJECT

public:
    // Connections beyond this many are closed as soon as they are accepted,
    // unless one of the open ones is waiting on its client and can go.
    static const int MaxConnections = 64;

    explicit QHttpServer(QObject *parent = nullptr);
    ~QHttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    bool listen(quint16 port);
    quint16 serverPort() const;
    QString errorString() const;
    int connectionCount() const { return m_connections.size(); }
    // The body limit of the connections accepted from now on.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }

signals:
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void newConnection();

private:
    QTcpServer *m_tcpServer = nullptr;
    // Closes the connection that gives way first (see above); false when
    // every open connection waits on an answer of ours.
    bool makeRoom();

    QSet<QHttpConnection *> m_connections;
    // Taking the accepted connections is queued for the next pass.
    bool m_acceptScheduled = false;
    qint64 m_maxBodySize = -1; // the connection's own default
};
