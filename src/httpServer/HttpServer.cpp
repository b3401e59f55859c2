/*
 * Wraps each request of the connection layer in an HttpRequest and an HttpResponseData, refuses it
 * or offers it to the commands in turn, and writes the finished response back. m_openResponses
 * ties request, response and connection together from handle() until sendResponse() or
 * dropUnfinished() takes the entry out, so a late answer finds its connection or learns that it
 * has gone. Response objects are freed through RunDeferred, and taking out the last entry emits
 * idle().
 */
#include "httpServer/HttpServer.h"

#include <QDebug>
#include <QHostAddress>
#include <QMetaType>

#include "httpServer/HttpCommand.h"
#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "httpServer/Monitor.h"
#include "httpServer/QHttpRequest.h"
#include "httpServer/QHttpResponse.h"
#include "httpServer/QHttpServer.h"
#include "httpServer/RefusedRequestLog.h"
#include "shared/jobs/DeleteRunnable.h"
#include "shared/jobs/RunDeferred.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"

HttpServer::HttpServer()
    : m_server(new QHttpServer)
{
    qRegisterMetaType<HttpServer *>("HttpServer*");
    connect(m_server, &QHttpServer::newRequest, this, &HttpServer::handle);
}

HttpServer::~HttpServer()
{
    qDeleteAll(m_commands);
    // Deleted here in the body, while m_openResponses still exists: a connection response
    // destroyed along with it would run the lambda set up in handle().
    delete m_server;
}

bool HttpServer::setup(PortType portType, quint16 port)
{
    quint16 listenPort = 0;
    switch (portType) {
    case DefaultListeningPort:
        listenPort = static_cast<quint16>(
                Settings::global()->value(Settings::General_HttpServerPort).toUInt());
        break;
    case AvailableListeningPort:
        // Port 0 lets the system pick a free port; listeningPort() tells which one it took.
        listenPort = 0;
        break;
    case SelectedListeningPort:
        listenPort = port;
        break;
    }
    // Bound to the loopback address, so other machines cannot connect.
    m_active = m_server->listen(QHostAddress::LocalHost, listenPort);
    if (!m_active)
        LOG << "Error setting up HTTP server on port" << listenPort << ":"
            << m_server->errorString();
    return m_active;
}

void HttpServer::setMaxBodySize(qint64 bytes)
{
    m_server->setMaxBodySize(bytes);
}

quint16 HttpServer::listeningPort() const
{
    return m_server->serverPort();
}

int HttpServer::connectionCount() const
{
    return m_server->connectionCount();
}

int HttpServer::maxConnections() const
{
    return m_server->maxConnections();
}

void HttpServer::setMaxConnections(int connections)
{
    m_server->setMaxConnections(connections);
}

QString HttpServer::errorString() const
{
    return m_server->errorString();
}

void HttpServer::addCommand(HttpCommand *command)
{
    m_commands.append(command);
    connect(command, &HttpCommand::sendResponse, this, &HttpServer::sendResponse);
}

QUrl HttpServer::serverUrl(const QString &path)
{
    QUrl url(QStringLiteral("http://127.0.0.1"));
    url.setPort(listeningPort());
    url.setPath(path, QUrl::DecodedMode);
    return url;
}

// An empty result lets the request through; any other text is sent with the 403.
QString HttpServer::refusalReason(const HttpRequest &request) const
{
    // Browsers send Origin with cross-site requests; the word-processor
    // plug-ins and a second start of the program never do.
    if (!request.header(QStringLiteral("origin")).isNull())
        return QStringLiteral("Requests from web pages are not accepted");
    // A page that rebinds its own host name to 127.0.0.1 still sends that name.
    const QString host = request.header(QStringLiteral("host")).toLower();
    const QString port = QString::number(listeningPort());
    // The port has to match as well. With the server on port 8080, Localhost:8080 passes once
    // lowercased, but localhost alone, localhost:80 or a missing header does not.
    if (host != QLatin1String("127.0.0.1:") + port && host != QLatin1String("localhost:") + port)
        return QStringLiteral("Unknown host");
    return QString();
}

void HttpServer::handle(QHttpRequest *connectionRequest, QHttpResponse *connectionResponse)
{
    auto *request = new HttpRequest(connectionRequest, this);
    auto *responseData = new HttpResponseData(request);
    // Entered before anything can answer, since sendResponse() looks the connection up here.
    m_openResponses.insert(request,
                           OpenRequest {QPointer<QHttpResponse>(connectionResponse), responseData});
    // A weak pointer, because the connection's response may be destroyed after the request has
    // been freed.
    const QPointer<HttpRequest> guard(request);
    connect(connectionResponse, &QObject::destroyed, this, [this, guard] {
        if (!guard)
            return;
        // A complete request that has left the table is already answered, so its client leaving
        // matters to nobody.
        if (guard->isComplete() && m_openResponses.contains(guard))
            emit guard->clientGone();
        // Checked again because a slot on clientGone() may have deleted the request.
        if (guard)
            dropUnfinished(guard);
    });
    // Decided once per request: a monitor set later is not told of requests already taken.
    if (m_monitor)
        connect(request, &HttpRequest::end, this, &HttpServer::logRequest);

    const QString refusal = refusalReason(*request);
    if (!refusal.isEmpty()) {
        RefusedRequestLog::log(request->path(), refusal);
        responseData->replyWithJsonError(403, refusal);
        responseData->setHeader("Connection", QStringLiteral("close"));
        sendResponse(request, responseData);
        request->deleteLater();
        return;
    }

    // The first command to return true keeps the request. It may have answered by then, or it
    // answers later through its sendResponse signal.
    for (HttpCommand *command : qAsConst(m_commands)) {
        if (command->handle(request, responseData))
            return;
    }

    responseData->setStatus(404);
    responseData->setBody(QByteArrayLiteral("Corvanta could not find that page."));
    sendResponse(request, responseData);
    // No command holds it, so nobody else would free it.
    request->deleteLater();
}

void HttpServer::logRequest()
{
    // The end() signal carries no argument, so the request is known only as its sender.
    auto *request = qobject_cast<HttpRequest *>(sender());
    if (request && m_monitor)
        m_monitor->requestReceived(request);
}

void HttpServer::sendResponse(HttpRequest *request, HttpResponseData *responseData)
{
    // Status 0 means that the command set no answer; whatever body it left is replaced.
    if (responseData->status() == 0) {
        responseData->setStatus(501);
        responseData->setBody(QByteArrayLiteral("This command has not been implemented."));
    }

    // An unknown request yields a default entry with a null pointer, and QPointer clears itself
    // when the connection's response is destroyed, so both cases end in the warning below.
    const QPointer<QHttpResponse> response = m_openResponses.value(request).response;
    if (response) {
        if (m_monitor)
            m_monitor->responseSent(responseData);
        const QHash<QByteArray, QString> headers = responseData->headers();
        for (auto it = headers.constBegin(); it != headers.constEnd(); ++it)
            response->setHeader(QString::fromLatin1(it.key().constData()), it.value());
        // Counted in bytes, not characters: an é written by replyWithHtml() is UTF-8 and adds 2.
        response->setHeader(QStringLiteral("Content-Length"),
                            QString::number(responseData->body().size()));
        response->writeHead(responseData->status());
        response->write(responseData->body());
        response->end(QString());
    } else {
        qWarning() << "Connection closed before response could be delivered:"
                   << (request ? request->path() : QString());
    }

    // Freed on a later pass of the event loop: the command that sent it may
    // still read it further up the stack.
    RunDeferred::instance()->defer(new DeleteRunnable<HttpResponseData>(responseData));
    // Comes last because it may emit idle(), and by then this response has been dealt with.
    forget(request);
}

void HttpServer::dropUnfinished(HttpRequest *request)
{
    // A missing entry means that sendResponse() has already queued the response for deletion;
    // queuing it here too would free it twice.
    const auto it = m_openResponses.constFind(request);
    // A request read whole belongs to its command, which answers it (into
    // the void) when it is done.
    if (it == m_openResponses.constEnd() || request->isComplete())
        return;
    // Reads the entry before forget() removes it and makes the iterator invalid.
    RunDeferred::instance()->defer(new DeleteRunnable<HttpResponseData>(it->responseData));
    request->deleteLater();
    forget(request);
}

void HttpServer::forget(HttpRequest *request)
{
    // With two requests open, the first removal is silent and the second emits idle(). A request
    // that is not in the table removes nothing and emits nothing, even when the table is empty.
    if (m_openResponses.remove(request) > 0 && m_openResponses.isEmpty())
        emit idle();
}

#include "moc_HttpServer.cpp"
