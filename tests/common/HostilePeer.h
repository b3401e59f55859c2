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

#include <zlib.h>

// An HTTPS server on 127.0.0.1 that answers every request in one hostile
// way, from a thread of its own (so it keeps sending while the test's event
// loop is busy): a body without end, one byte now and then, headers and
// then nothing, nothing at all, a listing page that repeats itself under a
// new "next" address, more body than announced, a slow trickle, a gigabyte
// of zeros packed into a megabyte (gzip or deflate, whatever the client
// asked for), or a body in one-byte chunks that each carry a long
// extension. Over plain http on request. Its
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
        SlowTrickle,
        GzipBomb,
        DeflateBomb,
        ChunkExtensions
    };

    struct Timing
    {
        int byteIntervalMs = 1000; // ByteAtIntervals
        int trickleIntervalMs = 29000; // SlowTrickle
        int trickleBytes = 17 * 1024;
        // Nothing without end really is: past this the peer stops sending,
        // so a client without a bound fails its test instead of the machine.
        qint64 sendCap = qint64(128) * 1024 * 1024;
        // What the packed answers unpack to, and the body of the chunked one.
        qint64 unpackedBytes = qint64(1024) * 1024 * 1024;
        qint64 chunkedBodyBytes = qint64(4) * 1024 * 1024;
    };

    HostilePeer(Behaviour behaviour, const Timing &timing, bool secure = true)
        : m_behaviour(behaviour)
        , m_timing(timing)
        , m_secure(secure)
    {
        if (behaviour == GzipBomb || behaviour == DeflateBomb)
            m_packed = packedZeros(timing.unpackedBytes, behaviour == GzipBomb);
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
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                            .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"))
                            .arg(m_port.loadAcquire())
                            .arg(path));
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

    // So many zeros, deflated, in the gzip or the zlib format: the same
    // fully flushed block of a mebibyte over and over, so that making a
    // gigabyte's worth takes no gigabyte.
    static QByteArray packedZeros(qint64 bytes, bool gzip)
    {
        const qint64 blockBytes = 1024 * 1024;
        const QByteArray zeros(int(blockBytes), '\0');
        z_stream stream {};
        deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
        QByteArray block(64 * 1024, '\0');
        const auto run = [&stream, &block](const QByteArray &input, int flush) {
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
            stream.avail_in = uInt(input.size());
            stream.next_out = reinterpret_cast<Bytef *>(block.data());
            stream.avail_out = uInt(block.size());
            deflate(&stream, flush);
            return block.left(block.size() - int(stream.avail_out));
        };
        const QByteArray flushed = run(zeros, Z_FULL_FLUSH);
        const QByteArray last = run(QByteArray(), Z_FINISH);
        deflateEnd(&stream);
        const uLong blockCrc = crc32(crc32(0, nullptr, 0),
                                     reinterpret_cast<const Bytef *>(zeros.constData()),
                                     uInt(blockBytes));
        const uLong blockAdler = adler32(adler32(0, nullptr, 0),
                                         reinterpret_cast<const Bytef *>(zeros.constData()),
                                         uInt(blockBytes));
        uLong crc = crc32(0, nullptr, 0);
        uLong adler = adler32(0, nullptr, 0);
        QByteArray packed = gzip ? QByteArray("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10)
                                 : QByteArray("\x78\x9c");
        const qint64 blocks = bytes / blockBytes;
        packed.reserve(int(flushed.size() * blocks + 64));
        for (qint64 i = 0; i < blocks; ++i) {
            packed += flushed;
            crc = crc32_combine(crc, blockCrc, blockBytes);
            adler = i == 0 ? blockAdler : adler32_combine(adler, blockAdler, blockBytes);
        }
        packed += last;
        const auto appendWord = [&packed](quint32 value, bool bigEndian) {
            for (int i = 0; i < 4; ++i)
                packed += char((value >> (bigEndian ? 24 - 8 * i : 8 * i)) & 0xff);
        };
        if (gzip) {
            appendWord(quint32(crc), false);
            appendWord(quint32(quint64(blocks * blockBytes) & 0xffffffffu), false);
        } else {
            appendWord(quint32(adler), true);
        }
        return packed;
    }

    // One-byte chunks, each with an extension of 200 bytes.
    static QByteArray extendedChunks(int count)
    {
        const QByteArray chunk = "1;e=" + QByteArray(196, 'x') + "\r\n0\r\n";
        QByteArray chunks;
        chunks.reserve(chunk.size() * count);
        for (int i = 0; i < count; ++i)
            chunks += chunk;
        return chunks;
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
        if (m_secure)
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
    void pump(QSslSocket *socket) { pump(socket, QByteArray(64 * 1024, '\0'), -1); }

    // The piece again and again as fast as the client takes it, a slice of
    // at most 64 KiB at a time, up to the cap, or this many bytes of it (then
    // the end, and the connection closed).
    void pump(QSslSocket *socket, const QByteArray &piece, qint64 total,
              const QByteArray &end = QByteArray())
    {
        auto left = std::make_shared<qint64>(total);
        auto offset = std::make_shared<int>(0);
        const auto more = [this, socket, piece, left, offset, end] {
            while (socket->bytesToWrite() + socket->encryptedBytesToWrite() < qint64(512) * 1024
                   && m_sent.loadAcquire() < m_timing.sendCap && !m_stop.loadAcquire()
                   && *left != 0) {
                qint64 size = qMin<qint64>(64 * 1024, piece.size() - *offset);
                if (*left > 0)
                    size = qMin(size, *left);
                send(socket, piece.mid(*offset, int(size)));
                *offset = int((*offset + size) % piece.size());
                if (*left > 0 && (*left -= size) == 0) {
                    send(socket, end);
                    socket->disconnectFromHost();
                }
            }
        };
        QObject::connect(socket, &QSslSocket::encryptedBytesWritten, socket, more);
        QObject::connect(socket, &QIODevice::bytesWritten, socket, more);
        // Whatever the socket says of what it wrote, the peer goes on.
        auto *timer = new QTimer(socket);
        QObject::connect(timer, &QTimer::timeout, socket, more);
        timer->start(5);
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
        case GzipBomb:
        case DeflateBomb:
            send(socket,
                 head(m_behaviour == GzipBomb ? "Content-Encoding: gzip\r\n"
                                              : "Content-Encoding: deflate\r\n"));
            pump(socket, m_packed, m_packed.size());
            break;
        case ChunkExtensions: {
            send(socket, head("Transfer-Encoding: chunked\r\n"));
            const QByteArray chunks = extendedChunks(256);
            pump(socket, chunks, chunks.size() * (m_timing.chunkedBodyBytes / 256), "0\r\n\r\n");
            break;
        }
        }
    }

    const Behaviour m_behaviour;
    const Timing m_timing;
    const bool m_secure;
    QByteArray m_packed;
    QScopedPointer<QThread> m_thread;
    QAtomicInteger<quint16> m_port {0};
    QAtomicInt m_requests {0};
    QAtomicInteger<qint64> m_sent {0};
    QAtomicInt m_stop {0};
};
