#include "httpServer/QHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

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
    // The listener accepts for as long as connections come, stopping only
    // when this many wait to be taken: a flood of connects would hold the
    // event loop and no client would be read. So it stops there, and they
    // are taken on the next pass, after the sockets that have data; enough
    // at a time that a real client's connect does not queue for long.
    m_tcpServer->setMaxPendingConnections(4 * MaxConnections);
    connect(m_tcpServer, &QTcpServer::newConnection, this, [this] {
        if (m_acceptScheduled)
            return;
        m_acceptScheduled = true;
        QMetaObject::invokeMethod(this, &QHttpServer::newConnection, Qt::QueuedConnection);
    });
    if (!m_tcpServer->listen(address, port))
        return false;
    // Qt asks the system for a short queue of connections not accepted yet;
    // under a flood of connects it overflows, and a real client's connect
    // is dropped and retried seconds later. Listening again lengthens it.
    ::listen(int(m_tcpServer->socketDescriptor()), SOMAXCONN);
    return true;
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
    m_acceptScheduled = false;
    if (!m_tcpServer)
        return;
    while (m_tcpServer->hasPendingConnections()) {
        QTcpSocket *socket = m_tcpServer->nextPendingConnection();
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
    // Bytes not read yet may finish what the client delivered: such a
    // connection is judged as if it had sent a whole head. Only the choice is
    // looked at that closely, as looking asks the system.
    QSet<QHttpConnection *> withUnreadBytes;
    for (;;) {
        QHttpConnection *chosen = nullptr;
        QHttpConnection::Delivered chosenDelivered = QHttpConnection::Delivered::Head;
        qint64 chosenSince = 0;
        for (QHttpConnection *connection : qAsConst(m_connections)) {
            const qint64 since = connection->waitingOnClientSince();
            if (since < 0)
                continue;
            const QHttpConnection::Delivered delivered = withUnreadBytes.contains(connection)
                    ? QHttpConnection::Delivered::Head
                    : connection->delivered();
            if (!chosen || delivered < chosenDelivered
                || (delivered == chosenDelivered && since < chosenSince)) {
                chosen = connection;
                chosenDelivered = delivered;
                chosenSince = since;
            }
        }
        if (!chosen)
            return false;
        if (chosenDelivered != QHttpConnection::Delivered::Head && chosen->hasUnreadBytes()) {
            withUnreadBytes.insert(chosen);
            continue;
        }
        // It is deleted later; it counts no more from now on.
        m_connections.remove(chosen);
        chosen->closeIdle();
        return true;
    }
}

#include "moc_QHttpServer.cpp"
