#include "httpServer/QHttpServer.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <deque>

#include <errno.h>
#include <unistd.h>

#include <sys/resource.h>
#include <sys/socket.h>

#include "httpServer/QHttpConnection.h"
#include "httpServer/QHttpRequest.h"
#include "httpServer/QHttpResponse.h"

// Keeps the connections accepted and not let in yet in line, with when each
// came; what one sends meanwhile waits in the system beyond a small buffer.
class QHttpListener : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

    // The first in line and when it came.
    QTcpSocket *takeNext(QElapsedTimer *arrived)
    {
        QTcpSocket *socket = nextPendingConnection();
        if (!socket || m_arrivals.empty())
            return socket;
        *arrived = m_arrivals.front();
        m_arrivals.pop_front();
        return socket;
    }

protected:
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setReadBufferSize(QHttpConnection::MaxUnreadBytes);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            ::close(int(descriptor));
            return;
        }
        QElapsedTimer arrived;
        arrived.start();
        m_arrivals.push_back(arrived);
        addPendingConnection(socket);
    }

private:
    std::deque<QElapsedTimer> m_arrivals;
};

namespace {
// Whether a client in line may still send a request: one that closed or
// reset its connection while it waited has nothing to ask.
bool mayStillAsk(QTcpSocket *socket)
{
    if (socket->bytesAvailable() > 0)
        return true;
    if (socket->state() != QAbstractSocket::ConnectedState)
        return false;
    char byte;
    const ssize_t got
            = ::recv(int(socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
}
} // namespace

QHttpServer::QHttpServer(QObject *parent)
    : QObject(parent)
    , m_lineTimer(new QTimer(this))
{
    m_lineTimer->setSingleShot(true);
    m_lineTimer->setInterval(20);
    connect(m_lineTimer, &QTimer::timeout, this, &QHttpServer::newConnection);
}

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
    // The one in line went with its listener.
    m_first = nullptr;
    m_tcpServer = new QHttpListener(this);
    // The listener accepts for as long as connections come, stopping only
    // when this many wait to be taken: a flood of connects would hold the
    // event loop and no client would be read. So it stops there, and they
    // are taken on the next pass, after the sockets that have data; enough
    // at a time that a real client's connect does not queue for long.
    m_tcpServer->setMaxPendingConnections(AcceptBatch);
    connect(m_tcpServer, &QTcpServer::newConnection, this, &QHttpServer::scheduleNewConnection);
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

void QHttpServer::scheduleNewConnection()
{
    if (m_acceptScheduled)
        return;
    m_acceptScheduled = true;
    QMetaObject::invokeMethod(this, &QHttpServer::newConnection, Qt::QueuedConnection);
}

void QHttpServer::newConnection()
{
    m_acceptScheduled = false;
    if (!m_tcpServer)
        return;
    for (;;) {
        if (!m_first) {
            if (!m_tcpServer->hasPendingConnections())
                break;
            m_first = m_tcpServer->takeNext(&m_firstArrived);
        }
        QTcpSocket *socket = m_first;
        const qint64 waited = m_firstArrived.isValid() ? m_firstArrived.elapsed() : 0;
        bool allAwaitAnswers = false;
        bool admitted = false;
        if (mayStillAsk(socket)) {
            admitted = m_connections.size() < m_maxConnections
                    || makeRoom(int(QHttpConnection::LastShedAtOnce), &allAwaitAnswers);
            // A served client makes room only when nothing went bad or went
            // unserved for a while: a flood's places come due together when
            // its connections came together, and it holds none between.
            if (!admitted && !allAwaitAnswers && waited >= ServedClientsWaitMs
                && (!m_lastShed.isValid()
                    || m_lastShed.elapsed() >= QHttpConnection::BodyAfterHeadMs + ServedClientsWaitMs)) {
                admitted = makeRoom(int(QHttpConnection::LastToGiveWay), &allAwaitAnswers);
            }
            if (!admitted && !allAwaitAnswers && waited < QHttpConnection::headTimeout()) {
                m_lineTimer->start();
                break;
            }
        }
        m_first = nullptr;
        if (admitted) {
            admit(socket, waited);
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }
}

void QHttpServer::admit(QTcpSocket *socket, qint64 waitedMs)
{
    auto *connection = new QHttpConnection(socket, this, waitedMs);
    if (m_maxBodySize >= 0)
        connection->setMaxBodySize(m_maxBodySize);
    connection->setBodyRoomMaker([this](QHttpConnection *asking, qint64 bytes) {
        return makeRoomForBody(asking, bytes);
    });
    m_connections.insert(connection);
    // A client gone before it was ever answered held its place for nothing.
    connect(socket, &QTcpSocket::disconnected, connection, [this, connection] {
        if (!connection->wasAnswered())
            m_lastShed.start();
    });
    connect(connection, &QObject::destroyed, this, [this, connection] {
        m_connections.remove(connection);
        // Room for the first in line.
        if (m_first)
            scheduleNewConnection();
    });
    connect(connection, &QHttpConnection::newRequest, this, &QHttpServer::newRequest);
}

bool QHttpServer::makeRoom(int upTo, bool *allAwaitAnswers)
{
    // Bytes that arrived but are not read yet may finish a request: the
    // connection chosen reads them first and is judged again.
    QSet<QHttpConnection *> readNow;
    for (;;) {
        QHttpConnection *chosen = nullptr;
        auto chosenWay = QHttpConnection::GiveWay::Never;
        bool allAwait = true;
        QElapsedTimer now;
        now.start();
        for (QHttpConnection *connection : qAsConst(m_connections)) {
            const auto way = connection->giveWay(now);
            if (way == QHttpConnection::GiveWay::Never)
                continue;
            allAwait = false;
            if (int(way) > upTo)
                continue;
            if (!chosen || way < chosenWay
                || (way == chosenWay && connection->waitingOrder() < chosen->waitingOrder())) {
                chosen = connection;
                chosenWay = way;
            }
        }
        *allAwaitAnswers = allAwait;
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
        if (chosenWay <= QHttpConnection::LastShedAtOnce)
            m_lastShed.start();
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
