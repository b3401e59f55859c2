#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <errno.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// A peer in a process of its own: what it sends and holds is not this
// process's memory, and its pace is not this event loop's. The child only
// makes system calls until it is killed with the peer.
class ForkedPeer
{
public:
    template<typename Body>
    explicit ForkedPeer(Body body)
        : m_pid(::fork())
    {
        if (m_pid == 0) {
            // Gone with the test, even one that crashed.
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            body();
            for (;;)
                ::pause();
        }
    }
    ~ForkedPeer()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    bool isRunning() const { return m_pid > 0; }

    static sockaddr_in loopback(quint16 port)
    {
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    // The monotonic clock in milliseconds, for a child's own deadline.
    static qint64 nowMs()
    {
        timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
    }

private:
    pid_t m_pid;
};

// One flood from several processes, `body(index)` in each: nothing a server
// could count per process (its descriptors, its share of the places) tells
// their connections from a client's.
class ForkedFleet
{
public:
    template<typename Body>
    ForkedFleet(int processes, Body body)
    {
        for (int index = 0; index < processes; ++index)
            m_peers.emplace_back(new ForkedPeer([&body, index] { body(index); }));
    }
    bool isRunning() const
    {
        return std::all_of(m_peers.begin(), m_peers.end(),
                           [](const std::unique_ptr<ForkedPeer> &peer) { return peer->isRunning(); });
    }

private:
    std::vector<std::unique_ptr<ForkedPeer>> m_peers;
};

// What one local process can do to a server on 127.0.0.1, each for at most
// the seconds given, closing all it opened then. Run in a ForkedPeer; the
// buffers are sized before the fork, so the child allocates nothing.
namespace PeerFlood {

// The connections of a flood, and the port's limit in the tests that fill
// it: 64 unless CORVANTA_FLOOD_CONNECTIONS asks for more (the program's own
// limit is 1,024).
inline int size()
{
    const int asked = qEnvironmentVariableIntValue("CORVANTA_FLOOD_CONNECTIONS");
    return asked > 0 ? asked : 64;
}

// One connection of a flood that sends requests.
struct Connection
{
    enum State { Connecting, Waiting, Pausing };
    // What it does with its place (see play()).
    enum Role {
        // A whole POST head, its body `everyMs` later, and once answered the
        // next head at once, on the same connection.
        SlowBodies,
        // A POST head held `everyMs`, then the same head on a new connection.
        ResentHeads,
        // A POST head and a byte of its body every `everyMs`, never ending.
        TrickledBodies,
        // One GET, and once answered the connection kept, idle.
        ServedIdle
    };
    int socket = -1;
    State state = Connecting;
    qint64 sendAt = 0;
    Role role = SlowBodies;
};

inline void reconnect(const sockaddr_in &address, Connection &connection)
{
    if (connection.socket >= 0)
        ::close(connection.socket);
    connection.socket = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    connection.state = Connection::Connecting;
    // Non-blocking: it goes on in the background, and poll() says how.
    if (connection.socket >= 0)
        (void)::connect(connection.socket, reinterpret_cast<const sockaddr *>(&address),
                        sizeof address);
}

inline bool sendAll(int socket, const QByteArray &bytes)
{
    return ::send(socket, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL)
            == ssize_t(bytes.size());
}

// Opens connections one after another, `pauseNs` apart, and says nothing
// on them; past `sockets.size()` open the oldest is closed with a reset,
// leaving no port waiting behind it.
inline void silentConnects(const sockaddr_in &address, std::vector<int> &sockets, long pauseNs,
                           int seconds)
{
    std::fill(sockets.begin(), sockets.end(), -1);
    const linger reset {1, 0};
    const timespec pause {0, pauseNs};
    const qint64 end = ForkedPeer::nowMs() + qint64(seconds) * 1000;
    for (size_t next = 0; ForkedPeer::nowMs() < end; next = (next + 1) % sockets.size()) {
        if (sockets[next] >= 0) {
            ::setsockopt(sockets[next], SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(sockets[next]);
        }
        sockets[next] = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        if (sockets[next] >= 0)
            (void)::connect(sockets[next], reinterpret_cast<const sockaddr *>(&address),
                            sizeof address);
        ::nanosleep(&pause, nullptr);
    }
    for (int &socket : sockets) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

// Drives the connections for the seconds given: `connected(connection,
// now)` once one connects and `due(connection, now)` once a pausing one's
// time comes, each false when the connection is to connect again;
// `received(connection, now)` when bytes arrive. One cut off connects again
// at once; all are closed at the end.
template<typename Connected, typename Due, typename Received>
inline void drive(const sockaddr_in &address, std::vector<Connection> &connections,
                  std::vector<pollfd> &polled, int seconds, Connected connected, Due due,
                  Received received)
{
    for (Connection &connection : connections)
        reconnect(address, connection);
    char buffer[4096];
    const qint64 end = ForkedPeer::nowMs() + qint64(seconds) * 1000;
    for (qint64 now = ForkedPeer::nowMs(); now < end; now = ForkedPeer::nowMs()) {
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection &connection = connections[i];
            if (connection.state == Connection::Pausing && now >= connection.sendAt
                && !due(connection, now))
                reconnect(address, connection);
            polled[i] = pollfd {
                    connection.socket,
                    short(connection.state == Connection::Connecting ? POLLOUT : POLLIN), 0};
        }
        ::poll(polled.data(), nfds_t(polled.size()), 10);
        now = ForkedPeer::nowMs();
        for (size_t i = 0; i < connections.size(); ++i) {
            Connection &connection = connections[i];
            const short events = polled[i].revents;
            if (events == 0)
                continue;
            if (connection.state == Connection::Connecting) {
                int error = 0;
                socklen_t length = sizeof error;
                ::getsockopt(connection.socket, SOL_SOCKET, SO_ERROR, &error, &length);
                if (error != 0 || !(events & POLLOUT) || !connected(connection, now))
                    reconnect(address, connection);
                continue;
            }
            const ssize_t got = ::recv(connection.socket, buffer, sizeof buffer, MSG_DONTWAIT);
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                continue;
            if (got <= 0)
                reconnect(address, connection);
            else
                received(connection, now);
        }
    }
    for (Connection &connection : connections) {
        if (connection.socket >= 0)
            ::close(connection.socket);
        connection.socket = -1;
    }
}

// Each connection sends `request` once connected and reads the answer.
// With `pauseMs` zero or more it sends it again that long after the answer;
// with -1 it keeps the answered connection open, unread, in `kept` (the
// oldest kept is closed when all are taken) and opens another. One cut off
// connects again at once.
inline void requests(const sockaddr_in &address, std::vector<Connection> &connections,
                     std::vector<pollfd> &polled, std::vector<int> &kept, const QByteArray &request,
                     int pauseMs, int seconds)
{
    std::fill(kept.begin(), kept.end(), -1);
    size_t nextKept = 0;
    auto send = [&request](Connection &connection, qint64) {
        if (!sendAll(connection.socket, request))
            return false;
        connection.state = Connection::Waiting;
        return true;
    };
    drive(address, connections, polled, seconds, send, send,
          [&](Connection &connection, qint64 now) {
              if (connection.state != Connection::Waiting)
                  return;
              if (pauseMs >= 0) {
                  connection.state = Connection::Pausing;
                  connection.sendAt = now + pauseMs;
                  return;
              }
              if (kept[nextKept] >= 0)
                  ::close(kept[nextKept]);
              kept[nextKept] = connection.socket;
              nextKept = (nextKept + 1) % kept.size();
              connection.socket = -1;
              reconnect(address, connection);
          });
    for (int &socket : kept) {
        if (socket >= 0)
            ::close(socket);
        socket = -1;
    }
}

// What the connections of play() send: a POST head, its body, a trickle of
// it, a GET.
struct Script
{
    QByteArray head;
    QByteArray body;
    QByteArray trickle;
    QByteArray get;
    int everyMs = 900;
};

// Each connection plays its role (Connection::Role) with the script's bytes
// for the seconds given; one cut off connects again at once and starts over.
inline void play(const sockaddr_in &address, std::vector<Connection> &connections,
                 std::vector<pollfd> &polled, const Script &script, int seconds)
{
    // Far enough never to come within a flood's seconds.
    const qint64 never = qint64(1) << 50;
    drive(
            address, connections, polled, seconds,
            [&](Connection &connection, qint64 now) {
                if (connection.role == Connection::ServedIdle) {
                    connection.state = Connection::Waiting;
                    return sendAll(connection.socket, script.get);
                }
                connection.state = Connection::Pausing;
                connection.sendAt = now + script.everyMs;
                return sendAll(connection.socket, script.head);
            },
            [&](Connection &connection, qint64 now) {
                connection.sendAt = now + script.everyMs;
                switch (connection.role) {
                case Connection::SlowBodies:
                    connection.state = Connection::Waiting;
                    return sendAll(connection.socket, script.body);
                case Connection::TrickledBodies:
                    return sendAll(connection.socket, script.trickle);
                case Connection::ResentHeads:
                case Connection::ServedIdle:
                    break;
                }
                return false;
            },
            [&](Connection &connection, qint64 now) {
                if (connection.state != Connection::Waiting)
                    return;
                connection.state = Connection::Pausing;
                if (connection.role == Connection::ServedIdle) {
                    connection.sendAt = never;
                    return;
                }
                connection.sendAt = now + script.everyMs;
                if (!sendAll(connection.socket, script.head))
                    connection.sendAt = now;
            });
}

// Each connection sends `head` once connected and holds it, its request
// never ending: every `everyMs` it sends `trickle` on the same connection,
// or with no `trickle` closes it and sends the head again on a new one.
// One cut off connects again at once.
inline void heldHeads(const sockaddr_in &address, std::vector<Connection> &connections,
                      std::vector<pollfd> &polled, const QByteArray &head,
                      const QByteArray &trickle, int everyMs, int seconds)
{
    for (Connection &connection : connections)
        connection.role = trickle.isEmpty() ? Connection::ResentHeads : Connection::TrickledBodies;
    Script script;
    script.head = head;
    script.trickle = trickle;
    script.everyMs = everyMs;
    play(address, connections, polled, script, seconds);
}

} // namespace PeerFlood
