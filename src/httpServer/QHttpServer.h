#pragma once

#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QSet>
#include <QString>

class QHttpConnection;
class QHttpListener;
class QHttpRequest;
class QHttpResponse;
class QTcpSocket;
class QTimer;

// The TCP listener of the local HTTP server: one QHttpConnection per accepted
// socket, up to a limit set well above what local clients open (as far as
// the process's descriptors allow), so connections that hold, trickle or
// flood rarely make anyone wait. Past the limit a newcomer waits in line,
// the first come first, for a connection to make room
// (QHttpConnection::GiveWay): at once one that went bad, or a new one that
// has not spoken; a served client, or a body still due, only for a newcomer
// that has waited ServedClientsWaitMs while for a while no connection went
// bad or went unserved. A flood that holds every place and connects again
// the moment one is cut so waits for its own places to go bad, and they
// do; it never has a real client cut for being the oldest of the unproven.
// One whose request waits on our answer never goes: when all of them wait,
// or a newcomer's head time runs out in line, it is turned away.
class QHttpServer : public QObject
{
    Q_OBJECT

public:
    // Connections taken from the listener per pass of the event loop, so a
    // flood of connects leaves the loop free to read the clients in between;
    // also the most that wait in line for a place (the rest wait in the
    // system's queue).
    static const int AcceptBatch = 256;
    // How long a newcomer waits in line before a served client makes room
    // for it, when no connection went bad or went unserved for this and a
    // body's time after its head: one flood's places come due together when
    // its connections came together, and none may be bad in between.
    static const int ServedClientsWaitMs = 300;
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
    // Lets in the newcomers in line as far as there is room, or room is made.
    void newConnection();

private:
    QHttpListener *m_tcpServer = nullptr;
    // Closes the connection that gives way first, up to `upTo` (see above);
    // false when none may. Sets `allAwaitAnswers` when every connection's
    // request waits on our answer.
    bool makeRoom(int upTo, bool *allAwaitAnswers);
    void admit(QTcpSocket *socket, qint64 waitedMs);
    void scheduleNewConnection();
    // Closes other connections whose incomplete bodies are older than the
    // asking one's until the bytes fit the shared budget; false when they
    // do not.
    bool makeRoomForBody(QHttpConnection *asking, qint64 bytes);

    QSet<QHttpConnection *> m_connections;
    // Taking the accepted connections is queued for the next pass.
    bool m_acceptScheduled = false;
    // The first in line, taken from the listener, with how long it waited.
    QTcpSocket *m_first = nullptr;
    QElapsedTimer m_firstArrived;
    // Since a connection was last shed at once, or went before it was ever
    // answered.
    QElapsedTimer m_lastShed;
    // Looks again while newcomers wait: connections go bad with time.
    QTimer *m_lineTimer = nullptr;
    int m_maxConnections = defaultMaxConnections();
    qint64 m_maxBodySize = -1; // the connection's own default
};
