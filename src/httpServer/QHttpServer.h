#pragma once

#include <QHostAddress>
#include <QObject>
#include <QString>

class QHttpRequest;
class QHttpResponse;
class QTcpServer;

// The TCP listener of the local HTTP server: one QHttpConnection per accepted
// socket, up to a fixed number of open connections.
class QHttpServer : public QObject
{
    Q_OBJECT

public:
    // Connections beyond this many are closed as soon as they are accepted.
    static const int MaxConnections = 64;

    explicit QHttpServer(QObject *parent = nullptr);
    ~QHttpServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    bool listen(quint16 port);
    quint16 serverPort() const;
    QString errorString() const;
    int connectionCount() const { return m_connectionCount; }
    // The body limit of the connections accepted from now on.
    void setMaxBodySize(qint64 bytes) { m_maxBodySize = bytes; }

signals:
    void newRequest(QHttpRequest *request, QHttpResponse *response);

private slots:
    void newConnection();

private:
    QTcpServer *m_tcpServer = nullptr;
    int m_connectionCount = 0;
    qint64 m_maxBodySize = -1; // the connection's own default
};
