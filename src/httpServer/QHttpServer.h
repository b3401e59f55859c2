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
// socket, up to a fixed number of open connections. When all are taken, the
// one that has waited longest on its client for a request makes room for the
// newcomer (one that never sent a request first), so clients that connect and
// send nothing cannot lock everyone else out; a connection receiving a request
// or waiting on its answer is never cut, and the newcomer is turned away
// instead.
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
    // Closes the connection waiting longest on its client for a request;
    // false when every open connection is receiving a request or waiting on
    // an answer of ours.
    bool makeRoom();

    QSet<QHttpConnection *> m_connections;
    qint64 m_maxBodySize = -1; // the connection's own default
};
