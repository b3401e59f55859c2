#include "httpServer/QHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include "httpServer/QHttpConnection.h"
#include "httpServer/QHttpRequest.h"
#include "httpServer/QHttpResponse.h"

QHttpServer::QHttpServer(QObject *parent)
    : QObject(parent)
{ }

QHttpServer::~QHttpServer() = default;

bool QHttpServer::listen(const QHostAddress &address, quint16 port)
{
    delete m_tcpServer;
    m_tcpServer = new QTcpServer(this);
    connect(m_tcpServer, &QTcpServer::newConnection, this, &QHttpServer::newConnection);
    return m_tcpServer->listen(address, port);
}

bool QHttpServer::listen(quint16 port)
{
    return listen(QHostAddress::Any, port);
}

quint16 QHttpServer::serverPort() const
{
    return m_tcpServer ? m_tcpServer->serverPort() : 0;
}

QString QHttpServer::errorString() const
{
    return m_tcpServer ? m_tcpServer->errorString() : QString();
}

void QHttpServer::newConnection()
{
    auto *tcpServer = qobject_cast<QTcpServer *>(sender());
    if (!tcpServer)
        return;
    while (tcpServer->hasPendingConnections()) {
        QTcpSocket *socket = tcpServer->nextPendingConnection();
        if (m_connections.size() >= MaxConnections && !makeRoom()) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new QHttpConnection(socket, this);
        if (m_maxBodySize >= 0)
            connection->setMaxBodySize(m_maxBodySize);
        m_connections.insert(connection);
        connect(connection, &QObject::destroyed, this,
                [this, connection] { m_connections.remove(connection); });
        connect(connection, &QHttpConnection::newRequest, this, &QHttpServer::newRequest);
    }
}

bool QHttpServer::makeRoom()
{
    // A connection that never sent a request goes before a keep-alive one,
    // so a flood of new connections that send nothing pushes out its own
    // oldest, not a client's open connection.
    QHttpConnection *oldest = nullptr;
    qint64 oldestSince = 0;
    for (QHttpConnection *connection : qAsConst(m_connections)) {
        const qint64 since = connection->waitingOnClientSince();
        if (since < 0)
            continue;
        const bool before = !oldest || (oldest->hasHadRequest() && !connection->hasHadRequest())
                || (oldest->hasHadRequest() == connection->hasHadRequest() && since < oldestSince);
        if (before) {
            oldest = connection;
            oldestSince = since;
        }
    }
    if (!oldest)
        return false;
    // It is deleted later; it counts no more from now on.
    m_connections.remove(oldest);
    oldest->closeIdle();
    return true;
}

#include "moc_QHttpServer.cpp"
