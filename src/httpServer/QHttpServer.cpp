#include "httpServer/QHttpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>

#include <sys/resource.h>
#include <sys/socket.h>

#include "httpServer/QHttpConnection.h"
#include "httpServer/QHttpRequest.h"
#include "httpServer/QHttpResponse.h"

QHttpServer::QHttpServer(QObject *parent)
    : QObject(parent)
{ }

QHttpServer::~QHttpServer() = default;

int QHttpServer::defaultMaxConnections()
{
    static const int connections = [] {
        rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
            return 64;
        // Programs are often started with a low soft limit under a high hard
        // one; a server raises its own, as far as it needs.
        const rlim_t wanted = 4096;
        if (limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < wanted
            && (limit.rlim_max == RLIM_INFINITY || limit.rlim_max > limit.rlim_cur)) {
            rlimit raised = limit;
            raised.rlim_cur
                    = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
            if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
                limit = raised;
        }
        // Half of them stay for the library, the files and everything else.
        const rlim_t half = limit.rlim_cur == RLIM_INFINITY ? wanted : limit.rlim_cur / 2;
        return int(std::max<rlim_t>(1, std::min<rlim_t>(1024, half)));
    }();
    return connections;
}

bool QHttpServer::listen(const QHostAddress &address, quint16 port)
{
    delete m_tcpServer;
    m_tcpServer = new QTcpServer(this);
    // The listener accepts for as long as connections come, stopping only
    // when this many wait to be taken: a flood of connects would hold the
    // event loop and no client would be read. So it stops there, and they
    // are taken on the next pass, after the sockets that have data; enough
    // at a time that a real client's connect does not queue for long.
    m_tcpServer->setMaxPendingConnections(AcceptBatch);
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
        bool cutOneNeverAnswered = false;
        if (m_connections.size() >= m_maxConnections && !makeRoom(&cutOneNeverAnswered)) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        auto *connection = new QHttpConnection(socket, this);
        if (cutOneNeverAnswered)
            connection->setInPlaceOfOneNeverAnswered();
        if (m_maxBodySize >= 0)
            connection->setMaxBodySize(m_maxBodySize);
        connection->setBodyRoomMaker([this](QHttpConnection *asking, qint64 bytes) {
            return makeRoomForBody(asking, bytes);
        });
        m_connections.insert(connection);
        connect(connection, &QObject::destroyed, this,
                [this, connection] { m_connections.remove(connection); });
        connect(connection, &QHttpConnection::newRequest, this, &QHttpServer::newRequest);
    }
}

bool QHttpServer::makeRoom(bool *cutOneNeverAnswered)
{
    // Bytes that arrived but are not read yet may finish a request: the
    // connection chosen reads them first and is judged again.
    QSet<QHttpConnection *> readNow;
    for (;;) {
        QHttpConnection *chosen = nullptr;
        auto chosenWay = QHttpConnection::GiveWay::Never;
        QElapsedTimer now;
        now.start();
        for (QHttpConnection *connection : qAsConst(m_connections)) {
            const auto way = connection->giveWay(now);
            if (way == QHttpConnection::GiveWay::Never)
                continue;
            if (!chosen || way < chosenWay
                || (way == chosenWay && connection->waitingOrder() < chosen->waitingOrder())) {
                chosen = connection;
                chosenWay = way;
            }
        }
        if (!chosen)
            return false;
        if (chosenWay != QHttpConnection::GiveWay::Done && !readNow.contains(chosen)
            && chosen->hasUnreadBytes()) {
            readNow.insert(chosen);
            chosen->readArrived();
            continue;
        }
        // It is deleted later; it counts no more from now on.
        m_connections.remove(chosen);
        *cutOneNeverAnswered = !chosen->wasAnswered();
        chosen->closeIdle();
        return true;
    }
}

bool QHttpServer::makeRoomForBody(QHttpConnection *asking, qint64 bytes)
{
    while (QHttpConnection::heldBodyBytes() + bytes > QHttpConnection::MaxHeldBodyBytes) {
        QHttpConnection *oldest = asking;
        qint64 oldestSince = asking->waitingOnClientSince();
        for (QHttpConnection *connection : qAsConst(m_connections)) {
            if (connection == asking || connection->heldIncompleteBodyBytes() <= 0)
                continue;
            const qint64 since = connection->waitingOnClientSince();
            if (since >= 0 && (oldestSince < 0 || since < oldestSince)) {
                oldest = connection;
                oldestSince = since;
            }
        }
        // The asking one has waited longest itself: it is the one refused.
        if (oldest == asking)
            return false;
        m_connections.remove(oldest);
        oldest->closeIdle();
    }
    return true;
}

#include "moc_QHttpServer.cpp"
