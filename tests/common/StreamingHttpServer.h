#pragma once

#include <QByteArray>
#include <QUrl>

#include <QString>

#include <atomic>
#include <cerrno>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// An HTTP server on 127.0.0.1 whose answers never end on their own, for
// tests of downloads that must: zeros as fast as the client takes them
// (without a length, or chunked), nothing at all, nothing after the headers,
// or one byte now and then. It serves from a thread of its own, so it keeps
// sending while the test's event loop is busy, one connection at a time,
// until the client closes it.
class StreamingHttpServer
{
public:
    enum Mode { Zeros, ChunkedZeros, SilentBeforeHeaders, SilentAfterHeaders, Trickle };

    explicit StreamingHttpServer(Mode mode, int trickleIntervalMs = 50)
        : m_mode(mode)
        , m_trickleIntervalMs(trickleIntervalMs)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (m_listener < 0
            || ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(m_listener, 4) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }

    ~StreamingHttpServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
    }

    StreamingHttpServer(const StreamingHttpServer &) = delete;
    StreamingHttpServer &operator=(const StreamingHttpServer &) = delete;

    bool isListening() const { return m_port != 0; }
    QUrl url(const QString &path = QStringLiteral("/file")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
    }
    // Body bytes sent over every connection so far.
    qint64 bodyBytesSent() const { return m_sent; }
    int connectionsAccepted() const { return m_accepted; }
    // Connections the client closed (the server never closes one).
    int connectionsEnded() const { return m_ended; }

private:
    // Waits up to 20 ms for the events; false when the server stops.
    bool waitFor(int descriptor, short events, short *received) const
    {
        pollfd entry {descriptor, events, 0};
        const int ready = ::poll(&entry, 1, 20);
        *received = ready > 0 ? entry.revents : 0;
        return !m_stop;
    }

    // Whether the client closed the connection (reads and drops what it sent).
    static bool peerClosed(int descriptor, short received)
    {
        if (received & (POLLHUP | POLLERR))
            return true;
        if (!(received & POLLIN))
            return false;
        char buffer[4096];
        return ::recv(descriptor, buffer, sizeof(buffer), MSG_DONTWAIT) == 0;
    }

    bool sendAll(int descriptor, const QByteArray &bytes)
    {
        qint64 done = 0;
        while (done < bytes.size()) {
            short received = 0;
            if (!waitFor(descriptor, POLLOUT, &received))
                return false;
            if (received & (POLLHUP | POLLERR))
                return false;
            if (!(received & POLLOUT))
                continue;
            const ssize_t n = ::send(descriptor, bytes.constData() + done,
                                     size_t(bytes.size() - done), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
                return false;
            done += qMax<ssize_t>(n, 0);
        }
        return true;
    }

    void serve()
    {
        while (!m_stop) {
            short received = 0;
            if (!waitFor(m_listener, POLLIN, &received) || !(received & POLLIN))
                continue;
            const int connection = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            ++m_accepted;
            if (answer(connection))
                ++m_ended;
            ::close(connection);
        }
    }

    // True when the client ended the connection.
    bool answer(int connection)
    {
        QByteArray request;
        while (!request.contains("\r\n\r\n")) {
            short received = 0;
            if (!waitFor(connection, POLLIN, &received))
                return false;
            if (!(received & POLLIN))
                continue;
            char buffer[4096];
            const ssize_t n = ::recv(connection, buffer, sizeof(buffer), MSG_DONTWAIT);
            if (n == 0)
                return true;
            if (n > 0)
                request.append(buffer, int(n));
        }
        if (m_mode != SilentBeforeHeaders) {
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/pdf\r\n";
            head += m_mode == ChunkedZeros ? "Transfer-Encoding: chunked\r\n"
                                           : "Connection: close\r\n";
            if (!sendAll(connection, head + "\r\n"))
                return !m_stop;
        }
        const QByteArray zeros(64 * 1024, '\0');
        const QByteArray chunk = "10000\r\n" + zeros + "\r\n";
        while (!m_stop) {
            if (m_mode == Zeros || m_mode == ChunkedZeros) {
                if (!sendAll(connection, m_mode == Zeros ? zeros : chunk))
                    return !m_stop;
                m_sent += zeros.size();
                continue;
            }
            // Silent, or a byte per interval: what ends it is the client.
            const int intervals = m_mode == Trickle ? qMax(1, m_trickleIntervalMs / 20) : 1;
            for (int i = 0; i < intervals; ++i) {
                short received = 0;
                if (!waitFor(connection, POLLIN, &received))
                    return false;
                if (peerClosed(connection, received))
                    return true;
            }
            if (m_mode == Trickle) {
                if (!sendAll(connection, QByteArray(1, '0')))
                    return !m_stop;
                ++m_sent;
            }
        }
        return false;
    }

    const Mode m_mode;
    const int m_trickleIntervalMs;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop {false};
    std::atomic<qint64> m_sent {0};
    std::atomic<int> m_accepted {0};
    std::atomic<int> m_ended {0};
    std::thread m_thread;
};
