#pragma once

#include <QAtomicInteger>
#include <QByteArray>
#include <QEventLoop>
#include <QFile>
#include <QHostAddress>
#include <QRegularExpression>
#include <QScopedPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

// An HTTPS server on 127.0.0.1 that answers every request in one hostile
// way, from a thread of its own (so it keeps sending while the test's event
// loop is busy): a body without end, one byte now and then, headers and
// then nothing, nothing at all, a listing page that repeats itself under a
// new "next" address, more body than announced, or a slow trickle. Its
// answers carry the headers a Zotero API client insists on, so every client
// of the program can be pointed at it. It serves the committed certificate
// (TestHttpServer::trustTestCertificate makes the client trust it).
class HostilePeer
{
public:
    enum Behaviour {
        EndlessBody,
        ByteAtIntervals,
        HeadersThenSilence,
        NeverAnswers,
        RepeatingPages,
        LargerThanAnnounced,
        SlowTrickle
    };

    struct Timing
    {
        int byteIntervalMs = 1000; // ByteAtIntervals
        int trickleIntervalMs = 29000; // SlowTrickle
        int trickleBytes = 17 * 1024;
        // Nothing without end really is: past this the peer stops sending,
        // so a client without a bound fails its test instead of the machine.
        qint64 sendCap = qint64(128) * 1024 * 1024;
    };

    HostilePeer(Behaviour behaviour, const Timing &timing)
        : m_behaviour(behaviour)
        , m_timing(timing)
    {
        m_thread.reset(QThread::create([this] { serve(); }));
        m_thread->start();
        while (m_port.loadAcquire() == 0)
            QThread::msleep(1);
    }

    ~HostilePeer()
    {
        m_stop.storeRelease(1);
        m_thread->wait();
    }

    HostilePeer(const HostilePeer &) = delete;
    HostilePeer &operator=(const HostilePeer &) = delete;

    QUrl url(const QString &path = QStringLiteral("/")) const
    {
        return QUrl(QStringLiteral("https://127.0.0.1:%1%2").arg(m_port.loadAcquire()).arg(path));
    }
    int requests() const { return m_requests.loadAcquire(); }
    qint64 bytesSent() const { return m_sent.loadAcquire(); }

    // One page of 25 items, the same each time: only their keys and
    // versions are needed to read it.
    static QByteArray repeatedPage()
    {
        QByteArray page = "[";
        for (int i = 0; i < 25; ++i) {
            const QByteArray key = "SAME" + QByteArray::number(1000 + i);
            if (i > 0)
                page += ',';
            page += "{\"key\":\"" + key + "\",\"version\":5,\"data\":{\"key\":\"" + key
                    + "\",\"version\":5,\"itemType\":\"book\",\"title\":\"Again\"}}";
        }
        return page + "]";
    }

private:
    class Server : public QTcpServer
    {
    public:
        std::function<void(qintptr)> onConnection;

    protected:
        void incomingConnection(qintptr descriptor) override { onConnection(descriptor); }
    };

    static QByteArray resource(const QString &name)
    {
        QFile file(QStringLiteral(":/testserver/fixtures/") + name);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void serve()
    {
        QEventLoop loop;
        Server server;
        server.onConnection = [this, &server](qintptr descriptor) { accept(&server, descriptor); };
        server.listen(QHostAddress::LocalHost);
        QTimer stopWatch;
        QObject::connect(&stopWatch, &QTimer::timeout, &loop, [this, &loop] {
            if (m_stop.loadAcquire())
                loop.quit();
        });
        stopWatch.start(20);
        m_port.storeRelease(server.isListening() ? server.serverPort() : quint16(1));
        loop.exec();
    }

    // The socket goes with the server at the latest.
    void accept(Server *server, qintptr descriptor)
    {
        auto *socket = new QSslSocket(server);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(QSslCertificate(resource(QStringLiteral("test-server.crt"))));
        socket->setPrivateKey(QSslKey(resource(QStringLiteral("test-server.key")), QSsl::Rsa));
        socket->setPeerVerifyMode(QSslSocket::VerifyNone);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, request] {
            const bool waiting = !request->contains("\r\n\r\n");
            request->append(socket->readAll());
            if (waiting && request->contains("\r\n\r\n")) {
                m_requests.fetchAndAddOrdered(1);
                answer(socket, *request);
            }
        });
        socket->startServerEncryption();
    }

    static QByteArray head(const QByteArray &extra)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nZotero-Api-Version: 3\r\n"
               "Last-Modified-Version: 5\r\nConnection: close\r\n"
                + extra + "\r\n";
    }

    void send(QSslSocket *socket, const QByteArray &bytes)
    {
        socket->write(bytes);
        m_sent.fetchAndAddOrdered(bytes.size());
    }

    // Zeros as fast as the client takes them, up to the cap.
    void pump(QSslSocket *socket)
    {
        const QByteArray zeros(64 * 1024, '\0');
        const auto more = [this, socket, zeros] {
            while (socket->bytesToWrite() + socket->encryptedBytesToWrite() < qint64(512) * 1024
                   && m_sent.loadAcquire() < m_timing.sendCap && !m_stop.loadAcquire())
                send(socket, zeros);
        };
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        more();
    }

    void every(QSslSocket *socket, int intervalMs, const QByteArray &bytes)
    {
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, [this, socket, bytes] {
            if (m_sent.loadAcquire() < m_timing.sendCap)
                send(socket, bytes);
        });
        timer->start(intervalMs);
    }

    void answer(QSslSocket *socket, const QByteArray &request)
    {
        switch (m_behaviour) {
        case EndlessBody:
            send(socket, head(QByteArray()));
            pump(socket);
            break;
        case ByteAtIntervals:
            send(socket, head(QByteArray()));
            every(socket, m_timing.byteIntervalMs, QByteArray(1, '0'));
            break;
        case HeadersThenSilence:
            send(socket, head(QByteArray()));
            break;
        case NeverAnswers:
            break;
        case RepeatingPages: {
            // Each page names the one after it, whatever the total says.
            static const QRegularExpression startPattern(QStringLiteral("[?&]start=(\\d+)"));
            const int start
                    = startPattern.match(QString::fromLatin1(request.left(request.indexOf("\r\n"))))
                              .captured(1)
                              .toInt();
            const QByteArray page = repeatedPage();
            const QByteArray next
                    = url(QStringLiteral("/users/77/items?limit=25&start=%1").arg(start + 25))
                              .toEncoded();
            send(socket,
                 head("Content-Length: " + QByteArray::number(page.size())
                      + "\r\nTotal-Results: 1000000\r\nLink: <" + next + ">; rel=\"next\"\r\n")
                         + page);
            socket->disconnectFromHost();
            break;
        }
        case LargerThanAnnounced:
            send(socket, head("Content-Length: 1000\r\n"));
            pump(socket);
            break;
        case SlowTrickle:
            send(socket, head(QByteArray()));
            every(socket, m_timing.trickleIntervalMs, QByteArray(m_timing.trickleBytes, '0'));
            break;
        }
    }

    const Behaviour m_behaviour;
    const Timing m_timing;
    QScopedPointer<QThread> m_thread;
    QAtomicInteger<quint16> m_port {0};
    QAtomicInt m_requests {0};
    QAtomicInteger<qint64> m_sent {0};
    QAtomicInt m_stop {0};
};
