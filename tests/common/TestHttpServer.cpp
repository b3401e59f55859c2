/*
 * Answers HTTP requests from a queue of prepared answers per path, falling back to a handler
 * function, and keeps a list of what arrived. Each accepted connection, plain or TLS, goes through
 * serve(), which gathers bytes until a whole request is there, records it, picks its answer and
 * writes it. The answer's fields decide how it goes out: at once, late, in two parts, byte by byte
 * or not at all. Everything runs on signals and timers, so the thread that owns the server must
 * run an event loop. The static helpers build answers, find ports and supply the certificate.
 */
#include "TestHttpServer.h"

#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTimer>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

// The resources live in the static test library: registered before first use,
// outside any namespace as the macro requires.
static void initTestServerResources()
{
    // A static local is initialised once, so the resource is registered on the first call and
    // later calls cost nothing.
    static const bool registered = [] {
        Q_INIT_RESOURCE(testserver);
        return true;
    }();
    Q_UNUSED(registered)
}

namespace {

// A client that writes a request's head and body apart (Qt's does, without
// TCP_NODELAY) holds the body back until the head is acknowledged, and the
// kernel delays that acknowledgement by 40 ms: every request with a body
// then costs 40 ms on the loopback. Acknowledged at once, as a server across
// a network would within its round trip.
void acknowledgeNow(QTcpSocket *socket)
{
#ifdef TCP_QUICKACK
    // The descriptor is -1 once the socket is closed, and the option is then skipped. Linux does
    // not keep this option set for good, which is why it is set again after each read.
    const int descriptor = int(socket->socketDescriptor());
    const int on = 1;
    if (descriptor >= 0)
        setsockopt(descriptor, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
#else
    Q_UNUSED(socket)
#endif
}

// Returns an empty array when the resource cannot be opened, so a certificate or key built from it
// is null.
QByteArray readResource(const QString &path)
{
    initTestServerResources();
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

} // namespace

TestHttpServer::TestHttpServer(bool secure, QObject *parent)
    : QTcpServer(parent)
    , m_secure(secure)
{
    m_handler = [](const Request &) { return text(200, "ok"); };
    m_clock.start();
    // Port 0 lets the system choose a free port; serverPort() and url() report the one chosen.
    listen(QHostAddress::LocalHost, 0);
}

quint16 TestHttpServer::closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}

quint16 TestHttpServer::freeListeningPort()
{
    // Linux hands out 32768 and up unless told otherwise.
    for (int attempt = 0; attempt < 500; ++attempt) {
        // bounded(12000) gives 0 to 11999, so the candidates are 20000 to 31999, all below 32768.
        // The probe stops listening when it goes out of scope, which leaves the port free for the
        // caller to bind.
        const auto port = quint16(20000 + QRandomGenerator::global()->bounded(12000));
        QTcpServer probe;
        if (probe.listen(QHostAddress::LocalHost, port))
            return port;
    }
    // After 500 busy candidates any port the system picks will do, even one from its own range.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

void TestHttpServer::script(const QByteArray &path, const QList<Response> &responses)
{
    // Appends to what is still queued: two answers scripted now and one later are given in that
    // order, one per request.
    m_scripts[path] += responses;
}

QList<TestHttpServer::Request> TestHttpServer::requestsTo(const QByteArray &path) const
{
    QList<Request> result;
    for (const Request &request : m_requests) {
        if (request.path() == path)
            result.append(request);
    }
    return result;
}

QSslCertificate TestHttpServer::testCertificate()
{
    return QSslCertificate(readResource(QStringLiteral(":/testserver/fixtures/test-server.crt")));
}

void TestHttpServer::trustTestCertificate()
{
    const QSslCertificate certificate = testCertificate();
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Repeated calls add the certificate only once. The default configuration applies to
    // connections set up afterwards, so call this before the client connects.
    if (configuration.caCertificates().contains(certificate))
        return;
    configuration.addCaCertificate(certificate);
    QSslConfiguration::setDefaultConfiguration(configuration);
}

QUrl TestHttpServer::url(const QString &path) const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2%3")
                        .arg(m_secure ? QStringLiteral("https") : QStringLiteral("http"))
                        .arg(serverPort())
                        .arg(path));
}

TestHttpServer::Response TestHttpServer::text(int status, const QByteArray &body,
                                              const QByteArray &contentType)
{
    Response response;
    response.status = status;
    response.body = body;
    response.header("Content-Type", contentType);
    return response;
}

TestHttpServer::Response TestHttpServer::redirect(int status, const QByteArray &location)
{
    Response response;
    response.status = status;
    response.header("Location", location);
    return response;
}

void TestHttpServer::incomingConnection(qintptr descriptor)
{
    if (!m_secure) {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(descriptor);
        serve(socket);
        return;
    }
    auto *socket = new QSslSocket(this);
    socket->setSocketDescriptor(descriptor);
    // The loaded name starts empty, so the first TLS connection reads the files. A changed
    // certificate name makes the next connection read them again, while connections already made
    // keep what they were given.
    if (m_loadedCertificateName != m_certificateName) {
        const QString fixture = QStringLiteral(":/testserver/fixtures/") + m_certificateName;
        m_certificate = QSslCertificate(readResource(fixture + QStringLiteral(".crt")));
        m_key = QSslKey(readResource(fixture + QStringLiteral(".key")), QSsl::Rsa);
        m_loadedCertificateName = m_certificateName;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // The client is not asked for a certificate of its own.
    socket->setPeerVerifyMode(QSslSocket::VerifyNone);
    serve(socket);
    socket->startServerEncryption();
}

void TestHttpServer::serve(QTcpSocket *socket)
{
    // Both values belong to one connection and are shared with the lambda below, so they last from
    // one read to the next.
    auto buffer = std::make_shared<QByteArray>();
    // How far the buffer holds no head's end: a large body that follows
    // no head it belongs to is looked through once, not at every read.
    auto searched = std::make_shared<int>(0);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, searched] {
        buffer->append(socket->readAll());
        acknowledgeNow(socket);
        // The blank line may be split between two reads, so the search steps back three bytes.
        // With 100 bytes searched and "\r\n\r" at their end, it resumes at 97 and finds the end
        // there once "\n" arrives.
        const int headerEnd = buffer->indexOf("\r\n\r\n", qMax(0, *searched - 3));
        if (headerEnd < 0) {
            *searched = buffer->size();
            return;
        }
        Request request;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        // value() yields an empty array for a missing part, so a malformed request line gives an
        // empty method or target instead of failing an assertion.
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        request.method = requestLine.value(0);
        request.target = requestLine.value(1);
        for (int i = 1; i < lines.size(); ++i) {
            // Splitting at the first colon keeps later ones in the value, as in a host with a
            // port. A header sent twice keeps its last value.
            const int colon = lines.at(i).indexOf(':');
            if (colon > 0)
                request.headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                                       lines.at(i).mid(colon + 1).trimmed());
        }
        const int length = request.header("Content-Length").toInt();
        // With the head ending at 120 and a length of 10, 134 bytes are needed. Until then nothing
        // is consumed, and the next read finds the same head again.
        if (buffer->size() < headerEnd + 4 + length)
            return;
        request.body = buffer->mid(headerEnd + 4, length);
        request.receivedMs = m_clock.elapsed();
        // The buffer is emptied whole, so a client must await its answer before it sends the next
        // request.
        buffer->clear();
        *searched = 0;
        // Recorded before the answer is chosen, so the handler already finds this request in the
        // list, and hung requests count too.
        m_requests.append(request);
        QList<Response> &scripted = m_scripts[request.path()];
        const Response response = scripted.isEmpty() ? m_handler(request) : scripted.takeFirst();
        emit requestReceived();
        if (response.hang)
            return;
        QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                + reasonPhrase(response.status) + "\r\n";
        for (const auto &header : response.headers)
            out += header.first + ": " + header.second + "\r\n";
        // A body of 10 bytes with a rest of 5 announces 15. An explicit contentLength is announced
        // as it is, even when it differs from what is sent, which lets a test cut an answer short.
        const int announced = response.contentLength < 0
                ? response.body.size() + response.rest.size()
                : response.contentLength;
        if (response.announceLength)
            out += "Content-Length: " + QByteArray::number(announced) + "\r\n";
        // The connection is reused only for an answer sent whole with its true length, since the
        // client needs that length to tell where the next answer begins.
        const bool keepAlive = m_keepAlive && response.announceLength && response.trickleMs <= 0
                && response.contentLength < 0 && !response.keepOpen && response.rest.isEmpty();
        out += keepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
        const int trickleMs = response.trickleMs;
        if (trickleMs <= 0)
            out += response.body;
        // The socket deletes itself on disconnection, perhaps before a delayed answer is due; the
        // guard then reads as null.
        QPointer<QTcpSocket> guard(socket);
        // Open for the next request, which the client sends on it.
        const bool keepOpen = response.keepOpen || keepAlive;
        const QByteArray body = response.body;
        const QByteArray rest = response.rest;
        const int restAfterMs = response.restAfterMs;
        auto send = [guard, out, keepOpen, trickleMs, body, rest, restAfterMs] {
            if (!guard)
                return;
            guard->write(out);
            if (!rest.isEmpty() && trickleMs <= 0) {
                // With the socket as context, the timer's call is dropped if the socket is
                // destroyed first.
                QTimer::singleShot(restAfterMs, guard, [guard, rest, keepOpen] {
                    guard->write(rest);
                    if (!keepOpen)
                        guard->disconnectFromHost();
                });
                return;
            }
            if (trickleMs > 0) {
                auto *timer = new QTimer(guard);
                auto sent = std::make_shared<int>(0);
                QObject::connect(timer, &QTimer::timeout, guard,
                                 [guard, timer, sent, body, keepOpen] {
                                     // A body of 3 bytes at 50 ms goes out at about 50, 100 and
                                     // 150 ms, and the third tick also ends the answer. An empty
                                     // body ends on the first tick.
                                     if (*sent < body.size())
                                         guard->write(body.mid((*sent)++, 1));
                                     if (*sent < body.size())
                                         return;
                                     timer->stop();
                                     if (!keepOpen)
                                         guard->disconnectFromHost();
                                 });
                timer->start(trickleMs);
                return;
            }
            // disconnectFromHost() waits until pending data is written, so the answer is not cut
            // off.
            if (!keepOpen)
                guard->disconnectFromHost();
        };
        if (response.delayMs > 0)
            QTimer::singleShot(response.delayMs, this, send);
        else
            send();
    });
}
