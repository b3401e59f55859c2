#include "httpServer/QHttpConnection.h"

#include <QAtomicInt>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <utility>

#include <sys/socket.h>

#include <http_parser.h>

#include "httpServer/QHttpRequest.h"
#include "httpServer/QHttpResponse.h"
#include "httpServer/RefusedRequestLog.h"

namespace {
const qint64 httpConnectionReadChunk = 81920;
// How long the rest of a refused request is read and dropped before the
// connection is closed anyway.
const int httpConnectionRefusalLingerMs = 2000;
QAtomicInt httpConnectionIdleTimeoutMs(QHttpConnection::DefaultIdleTimeoutMs);
QAtomicInt httpConnectionHeadTimeoutMs(QHttpConnection::DefaultHeadTimeoutMs);
QAtomicInt httpConnectionBodyTimeoutMs(QHttpConnection::DefaultBodyTimeoutMs);
QAtomicInteger<qint64> httpConnectionHeldBodyBytes(0);
QAtomicInteger<qint64> httpConnectionWaits(0);
} // namespace

QHttpConnection::QHttpConnection(QTcpSocket *socket, QObject *parent, qint64 waitedMs)
    : QObject(parent)
    , m_socket(socket)
    , m_idleTimer(new QTimer(this))
    , m_headTimer(new QTimer(this))
    , m_bodyTimer(new QTimer(this))
    , m_parser(new http_parser)
    , m_parserSettings(new http_parser_settings)
{
    m_socket->setParent(this);
    http_parser_init(m_parser.get(), HTTP_REQUEST);
    m_parser->data = this;

    http_parser_settings_init(m_parserSettings.get());
    m_parserSettings->on_message_begin = &QHttpConnection::onMessageBegin;
    m_parserSettings->on_url = &QHttpConnection::onUrl;
    m_parserSettings->on_header_field = &QHttpConnection::onHeaderField;
    m_parserSettings->on_header_value = &QHttpConnection::onHeaderValue;
    m_parserSettings->on_headers_complete = &QHttpConnection::onHeadersComplete;
    m_parserSettings->on_body = &QHttpConnection::onBody;
    m_parserSettings->on_message_complete = &QHttpConnection::onMessageComplete;

    // Bytes the parser cannot take yet stay with the system, which holds the
    // client back once its buffers are full.
    m_socket->setReadBufferSize(MaxUnreadBytes);
    connect(m_socket, &QTcpSocket::readyRead, this, &QHttpConnection::parseRequest);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &QHttpConnection::resumeReading);
    connect(m_socket, &QTcpSocket::disconnected, this, &QObject::deleteLater);

    m_idleTimer->setSingleShot(true);
    m_idleTimer->setInterval(idleTimeout());
    connect(m_idleTimer, &QTimer::timeout, this, &QHttpConnection::closeIdle);
    m_idleTimer->start();
    m_waitingSince = httpConnectionWaits.fetchAndAddRelaxed(1);
    m_connected.start();
    m_waitedMs = std::max<qint64>(0, waitedMs);

    // A client connects when it has a request to send, so the first head is
    // timed from the start; later ones from their first byte, the time
    // between requests being the idle time-out's.
    m_headTimer->setSingleShot(true);
    m_headTimeoutMs = headTimeout();
    connect(m_headTimer, &QTimer::timeout, this, [this] {
        if (!m_stopped)
            closeIdle();
    });
    m_headTimer->start(int(std::max<qint64>(0, m_headTimeoutMs - m_waitedMs)));

    // A body has its own time from the end of its head.
    m_bodyTimer->setSingleShot(true);
    m_bodyTimer->setInterval(bodyTimeout());
    connect(m_bodyTimer, &QTimer::timeout, this, [this] {
        if (!m_stopped)
            closeIdle();
    });

    // What the client sent while it waited for a place may be read already,
    // and no readyRead comes for it.
    if (m_socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(this, &QHttpConnection::parseRequest, Qt::QueuedConnection);
}

QHttpConnection::~QHttpConnection()
{
    // An answer given just before the server goes (a plug-in's request
    // cancelled at exit) still reaches the client.
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->flush();
}

void QHttpConnection::setIdleTimeout(int milliseconds)
{
    httpConnectionIdleTimeoutMs.storeRelaxed(milliseconds);
}

int QHttpConnection::idleTimeout()
{
    return httpConnectionIdleTimeoutMs.loadRelaxed();
}

void QHttpConnection::setHeadTimeout(int milliseconds)
{
    httpConnectionHeadTimeoutMs.storeRelaxed(milliseconds);
}

int QHttpConnection::headTimeout()
{
    return httpConnectionHeadTimeoutMs.loadRelaxed();
}

void QHttpConnection::setBodyTimeout(int milliseconds)
{
    httpConnectionBodyTimeoutMs.storeRelaxed(milliseconds);
}

int QHttpConnection::bodyTimeout()
{
    return httpConnectionBodyTimeoutMs.loadRelaxed();
}

qint64 QHttpConnection::heldBodyBytes()
{
    return httpConnectionHeldBodyBytes.loadRelaxed();
}

void QHttpConnection::releaseHeldBodyBytes(qint64 bytes)
{
    if (bytes > 0)
        httpConnectionHeldBodyBytes.fetchAndSubOrdered(bytes);
}

bool QHttpConnection::holdBodyBytes(QHttpRequest *request, qint64 bytes)
{
    if (bytes <= 0)
        return true;
    bool roomMade = false;
    qint64 held = httpConnectionHeldBodyBytes.loadRelaxed();
    for (;;) {
        if (held + bytes > MaxHeldBodyBytes) {
            if (roomMade || !m_bodyRoomMaker || !m_bodyRoomMaker(this, bytes))
                return false;
            roomMade = true;
            held = httpConnectionHeldBodyBytes.loadRelaxed();
            continue;
        }
        if (httpConnectionHeldBodyBytes.testAndSetOrdered(held, held + bytes, held))
            break;
    }
    // Given back when the request (and the body the server keeps) goes.
    request->m_heldBodyBytes += bytes;
    return true;
}

void QHttpConnection::updateIdleTimer()
{
    // Only the client can be slow while no answer of ours is outstanding;
    // a command that takes its time (a dialog the user answers) is not.
    if (m_requestsAwaitingAnswer > 0) {
        m_idleTimer->stop();
    } else {
        m_idleTimer->start();
        m_waitingSince = httpConnectionWaits.fetchAndAddRelaxed(1);
    }
}

qint64 QHttpConnection::waitingOnClientSince() const
{
    if (m_stopped || m_requestsAwaitingAnswer > 0)
        return -1;
    return m_waitingSince;
}

QHttpConnection::GiveWay QHttpConnection::giveWay(const QElapsedTimer &now) const
{
    // Closed or closing after its last answer: the answer still goes out.
    if (m_stopped || m_closing) {
        return m_socket->bytesToWrite() > 0 ? GiveWay::JustAnswered : GiveWay::Done;
    }
    if (m_requestsAwaitingAnswer > 0)
        return GiveWay::Never;
    if (m_requestUnderWay) {
        if (!m_headComplete)
            return GiveWay::HeadUnderWay;
        return m_bodySize == 0 && m_headEnded.msecsTo(now) <= BodyAfterHeadMs
                ? GiveWay::BodyDue
                : GiveWay::BodyUnderWay;
    }
    if (!m_answered.isValid())
        return m_connected.msecsTo(now) + m_waitedMs > FirstBytesGraceMs ? GiveWay::Silent
                                                                         : GiveWay::JustConnected;
    return m_answered.msecsTo(now) > KeepAliveGraceMs ? GiveWay::Idle : GiveWay::JustAnswered;
}

qint64 QHttpConnection::heldIncompleteBodyBytes() const
{
    if (m_stopped || !m_request || m_request->m_complete)
        return 0;
    return m_request->m_heldBodyBytes;
}

void QHttpConnection::readArrived()
{
    // Takes what the system holds into the socket, which parses it through
    // readyRead; what was there already is parsed here.
    if (m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(0);
    parseRequest();
}

bool QHttpConnection::hasUnreadBytes() const
{
    if (!m_unparsed.isEmpty() || m_socket->bytesAvailable() > 0)
        return true;
    // Bytes that came with the connection are not read until the event loop
    // gets to the socket; a client that sent its request at once has spoken.
    char byte;
    return ::recv(int(m_socket->socketDescriptor()), &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
}

bool QHttpConnection::mayReadNextRequest() const
{
    return m_requestsAwaitingAnswer == 0 && m_socket->bytesToWrite() <= MaxUnsentBytes;
}

void QHttpConnection::resumeReading()
{
    // Later, not from inside the answer that made it possible: the next
    // request must not reach a command while it is still answering.
    if (m_betweenRequests && !m_stopped && mayReadNextRequest())
        QMetaObject::invokeMethod(this, &QHttpConnection::parseRequest, Qt::QueuedConnection);
}

void QHttpConnection::closeIdle()
{
    // Its requests, responses and buffers are children of this object and go
    // with it; the server hears of it through the responses' destruction.
    m_stopped = true;
    // The bytes of a body cut off are free for others now, not once the
    // request is deleted.
    if (m_request && !m_request->m_complete) {
        releaseHeldBodyBytes(m_request->m_heldBodyBytes);
        m_request->m_heldBodyBytes = 0;
    }
    m_socket->abort();
    deleteLater();
}

void QHttpConnection::parseRequest()
{
    // An answer given while a request is parsed leads back here; the loop
    // below reads on by itself.
    if (m_parsing)
        return;
    m_parsing = true;
    // Bytes arriving do not renew the time-out: a request must arrive whole
    // within it, or a client sending a byte now and then would hold the
    // connection for ever.
    for (;;) {
        if (m_betweenRequests && !m_stopped) {
            if (!mayReadNextRequest())
                break;
            m_betweenRequests = false;
            http_parser_pause(m_parser.get(), 0);
        }
        QByteArray data;
        if (!m_unparsed.isEmpty())
            data = std::exchange(m_unparsed, QByteArray());
        else if (m_socket->bytesAvailable() > 0)
            data = m_socket->read(httpConnectionReadChunk);
        else
            break;
        if (m_stopped)
            continue;
        const size_t parsed
                = http_parser_execute(m_parser.get(), m_parserSettings.get(), data.constData(),
                                      static_cast<size_t>(data.size()));
        if (m_stopped)
            continue;
        if (HTTP_PARSER_ERRNO(m_parser.get()) == HPE_PAUSED && m_betweenRequests) {
            // One request at a time: what follows waits for its answer.
            m_unparsed = data.mid(static_cast<int>(parsed));
            continue;
        }
        if (HTTP_PARSER_ERRNO(m_parser.get()) != HPE_OK) {
            // Malformed bytes: nothing more can be read from this stream, and an
            // open connection would only count against the connection limit.
            // Before the head was read whole nothing was answered yet: say why.
            m_stopped = true;
            if (m_request && !m_currentResponse && !m_request->m_answered) {
                RefusedRequestLog::log(QString::fromUtf8(m_currentUrl),
                                       QStringLiteral("Malformed request"));
                write(QByteArrayLiteral("HTTP/1.1 400 Bad Request\r\nContent-Length: "
                                        "0\r\nConnection: close\r\n\r\n"));
            }
            m_socket->disconnectFromHost();
        }
    }
    m_parsing = false;
}

bool QHttpConnection::write(const QByteArray &data)
{
    return m_socket->write(data) != -1;
}

bool QHttpConnection::writeHeader(const QByteArray &field, const QByteArray &value)
{
    return write(field + ':' + value + "\r\n");
}

void QHttpConnection::flush()
{
    m_socket->flush();
}

void QHttpConnection::responseDone()
{
    auto *response = qobject_cast<QHttpResponse *>(sender());
    if (!response)
        return;
    if (response == m_currentResponse)
        m_currentResponse = nullptr;
    if (QHttpRequest *request = response->request()) {
        request->m_answered = true;
        if (request->m_complete)
            --m_requestsAwaitingAnswer;
        releaseIfFinished(request);
    }
    m_answered.start();
    if (response->isLast() && m_stopped) {
        closeAfterRefusal();
    } else if (response->isLast()) {
        m_closing = true;
        m_socket->disconnectFromHost();
    } else if (!m_stopped) {
        updateIdleTimer();
        resumeReading();
    }
}

void QHttpConnection::closeAfterRefusal()
{
    // The client may still be sending the refused body. Closing with unread
    // bytes makes the system reset the connection, and the client can lose
    // the answer before reading it. So the answer goes out, writing stops,
    // and what still arrives is read and dropped until the client closes or
    // the linger time is over.
    auto shutDown = [this] {
        if (m_socket->state() != QAbstractSocket::ConnectedState)
            return;
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
        QTimer::singleShot(httpConnectionRefusalLingerMs, this, [this] { closeIdle(); });
    };
    if (m_socket->bytesToWrite() == 0) {
        shutDown();
        return;
    }
    m_refusalWritten = connect(m_socket, &QTcpSocket::bytesWritten, this, [this, shutDown] {
        if (m_socket->bytesToWrite() > 0)
            return;
        disconnect(m_refusalWritten);
        shutDown();
    });
}

void QHttpConnection::releaseIfFinished(QHttpRequest *request)
{
    // On a keep-alive connection the next requests follow; the answered ones
    // must not pile up until the connection closes.
    if (request->m_complete && request->m_answered)
        request->deleteLater();
}

void QHttpConnection::storeHeader()
{
    const QString name = m_currentHeaderField.toLower();
    // "Host :" and a second Host are how requests get smuggled past a check
    // that reads a different header than the next hop does.
    if (name.isEmpty() || name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\t'))
        || (name == QLatin1String("host") && m_currentHeaders.contains(name))) {
        m_badHeader = true;
    }
    m_currentHeaders.insert(name, m_currentHeaderValue);
    m_currentHeaderField.clear();
    m_currentHeaderValue.clear();
}

void QHttpConnection::refuse(QHttpResponse *response, int status)
{
    // Stop reading: the rest of the stream belongs to the refused request.
    m_stopped = true;
    http_parser_pause(m_parser.get(), 1);
    if (!response) {
        m_socket->disconnectFromHost();
        return;
    }
    response->setHeader(QStringLiteral("Content-Length"), QStringLiteral("0"));
    response->setHeader(QStringLiteral("Connection"), QStringLiteral("close"));
    if (!response->writeHead(status)) {
        m_socket->disconnectFromHost();
        return;
    }
    response->end();
}

int QHttpConnection::onMessageBegin(http_parser *parser)
{
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    connection->m_currentHeaders.clear();
    connection->m_currentHeaderField.clear();
    connection->m_currentHeaderValue.clear();
    connection->m_lastCallbackWasValue = false;
    connection->m_currentUrl.clear();
    connection->m_bodySize = 0;
    connection->m_badHeader = false;
    connection->m_currentResponse = nullptr;
    connection->m_requestUnderWay = true;
    connection->m_requestBegan.start();
    connection->m_headComplete = false;
    if (!connection->m_headTimer->isActive())
        connection->m_headTimer->start(connection->m_headTimeoutMs);
    connection->m_request = new QHttpRequest(connection);
    return 0;
}

int QHttpConnection::onUrl(http_parser *parser, const char *at, size_t length)
{
    // The URL may come in pieces when it spans two reads.
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    connection->m_currentUrl.append(at, static_cast<int>(length));
    return 0;
}

int QHttpConnection::onHeaderField(http_parser *parser, const char *at, size_t length)
{
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    // A field after a value starts the next header, also when that value was
    // empty ("X-Empty:"): checking the value's text would glue the names.
    if (connection->m_lastCallbackWasValue)
        connection->storeHeader();
    connection->m_lastCallbackWasValue = false;
    connection->m_currentHeaderField.append(QString::fromLatin1(at, static_cast<int>(length)));
    return 0;
}

int QHttpConnection::onHeaderValue(http_parser *parser, const char *at, size_t length)
{
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    connection->m_currentHeaderValue.append(QString::fromLatin1(at, static_cast<int>(length)));
    connection->m_lastCallbackWasValue = true;
    return 0;
}

int QHttpConnection::onHeadersComplete(http_parser *parser)
{
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    connection->m_headTimer->stop();
    connection->m_headComplete = true;
    connection->m_headEnded.start();
    QHttpRequest *request = connection->m_request;
    if (!request)
        return 0;

    request->m_method
            = QString::fromLatin1(http_method_str(static_cast<http_method>(parser->method)));
    request->m_version = QStringLiteral("%1.%2").arg(parser->http_major).arg(parser->http_minor);
    if (connection->m_lastCallbackWasValue)
        connection->storeHeader();
    connection->m_lastCallbackWasValue = false;
    request->m_url = request->m_url.resolved(QUrl(QString::fromUtf8(connection->m_currentUrl)));
    if (connection->m_currentHeaders.contains(QStringLiteral("host")))
        request->m_url.setAuthority(connection->m_currentHeaders.value(QStringLiteral("host")));
    request->m_headers = connection->m_currentHeaders;
    request->m_remoteAddress = connection->m_socket->peerAddress().toString();
    request->m_remotePort = connection->m_socket->peerPort();

    auto *response = new QHttpResponse(connection, request);
    const QStringList connectionOptions
            = connection->m_currentHeaders.value(QStringLiteral("connection"))
                      .toLower()
                      .split(QLatin1Char(','));
    const bool closeAsked = std::any_of(
            connectionOptions.cbegin(), connectionOptions.cend(),
            [](const QString &option) { return option.trimmed() == QLatin1String("close"); });
    if (parser->http_major == 0 || parser->http_minor == 0 || closeAsked)
        response->setKeepAlive(false);
    connect(response, &QHttpResponse::done, connection, &QHttpConnection::responseDone);
    connection->m_currentResponse = response;

    if (connection->m_badHeader) {
        RefusedRequestLog::log(request->path(), QStringLiteral("Malformed header"));
        connection->refuse(response, 400);
        return 0;
    }
    const bool chunked = (parser->flags & F_CHUNKED) != 0;
    if (!chunked && parser->content_length != ULLONG_MAX
        && parser->content_length > static_cast<quint64>(connection->m_maxBodySize)) {
        RefusedRequestLog::log(request->path(), QStringLiteral("Body too large"));
        connection->refuse(response, 413);
        return 0;
    }
    if (chunked || (parser->content_length != ULLONG_MAX && parser->content_length > 0))
        connection->m_bodyTimer->start();

    emit connection->newRequest(request, response);
    return 0;
}

int QHttpConnection::onBody(http_parser *parser, const char *at, size_t length)
{
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    if (!connection->m_request || connection->m_stopped)
        return 0;
    connection->m_bodySize += static_cast<qint64>(length);
    if (connection->m_bodySize > connection->m_maxBodySize) {
        RefusedRequestLog::log(connection->m_request->path(), QStringLiteral("Body too large"));
        connection->refuse(connection->m_currentResponse, 413);
        return 0;
    }
    // A body counts as it arrives, whatever it declared.
    QHttpRequest *request = connection->m_request;
    if (connection->m_bodySize > request->m_heldBodyBytes
        && !connection->holdBodyBytes(request, connection->m_bodySize - request->m_heldBodyBytes)) {
        RefusedRequestLog::log(request->path(), QStringLiteral("Too many bodies at once"));
        connection->refuse(connection->m_currentResponse, 503);
        return 0;
    }
    emit connection->m_request->data(QByteArray(at, static_cast<int>(length)));
    return 0;
}

int QHttpConnection::onMessageComplete(http_parser *parser)
{
    auto *connection = static_cast<QHttpConnection *>(parser->data);
    QPointer<QHttpRequest> request = connection->m_request;
    if (!request || connection->m_stopped)
        return 0;
    request->m_complete = true;
    connection->m_requestUnderWay = false;
    connection->m_bodyTimer->stop();
    if (!request->m_answered) {
        ++connection->m_requestsAwaitingAnswer;
        connection->updateIdleTimer();
    }
    // The parser stops after each request; parseRequest() reads on once
    // it is answered.
    connection->m_betweenRequests = true;
    http_parser_pause(parser, 1);
    emit request->end();
    if (request)
        connection->releaseIfFinished(request);
    return 0;
}

#include "moc_QHttpConnection.cpp"
