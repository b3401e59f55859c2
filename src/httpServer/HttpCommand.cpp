/*
 * Matches HTTP requests to registered routes and runs their handlers once the whole body has
 * arrived. handle() claims a request and keeps it pending until its end signal starts
 * handleFullRequest(), which checks the body and calls the handler. A synchronous reply is sent
 * right there; an asynchronous one stays pending until responseComplete(). The current route and
 * the parsed JSON body are shared members that hold good only while the handler runs.
 */
#include "httpServer/HttpCommand.h"

#include <QDebug>
#include <QMetaObject>

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "libCorvanta/JsonUtils.h"

namespace {

QMetaMethod findHttpHandlerMethod(const QMetaObject *metaObject, const char *handlerName)
{
    const QByteArray signature
            = QByteArray(handlerName) + QByteArrayLiteral("(HttpRequest*,HttpResponseData*)");
    const int index = metaObject->indexOfMethod(signature.constData());
    if (index < 0)
        qWarning() << "No such method" << signature << "in" << metaObject->className();
    // For an unknown name the index is -1 and the result is an invalid method. The route is still
    // added, and invoking it fails when a request comes in.
    return metaObject->method(index);
}

bool httpVerbMatches(HttpCommand::Route::Verb verb, const QString &method)
{
    switch (verb) {
    case HttpCommand::Route::Get:
        // The comparison is case-sensitive: "get" matches no route.
        return method == QLatin1String("GET");
    case HttpCommand::Route::Post:
        return method == QLatin1String("POST");
    case HttpCommand::Route::Put:
        return method == QLatin1String("PUT");
    }
    return false;
}

} // namespace

HttpCommand::HttpCommand(QObject *parent)
    : QObject(parent)
{ }

HttpCommand::~HttpCommand() = default;

void HttpCommand::addGetRoute(const QString &path, const char *handlerName)
{
    addRoute(Route::Get, path, handlerName, Route::AnyMimeType);
}

void HttpCommand::addPostRoute(const QString &path, const char *handlerName,
                               Route::MimeType mimeType)
{
    addRoute(Route::Post, path, handlerName, mimeType);
}

void HttpCommand::addRoute(Route::Verb verb, const QString &path, const char *handlerName,
                           Route::MimeType mimeType)
{
    Route route;
    route.verb = verb;
    route.path = normalizePath(path);
    route.mimeType = mimeType;
    // metaObject() is virtual, so the handler is looked up in the derived class too; it must be a
    // slot or otherwise invokable with exactly this signature.
    route.method = findHttpHandlerMethod(metaObject(), handlerName);
    m_routes.append(route);
}

void HttpCommand::addRoute(Route::Verb verb, const QString &path, Handler handler,
                           Route::MimeType mimeType)
{
    Route route;
    route.verb = verb;
    route.path = normalizePath(path);
    route.mimeType = mimeType;
    route.handler = std::move(handler);
    m_routes.append(route);
}

void HttpCommand::setMaxBodySize(const QString &path, qint64 bytes)
{
    // Applies only to routes already added, whatever their verb, so call it after addRoute(). An
    // unknown path changes nothing.
    const QString normalized = normalizePath(path);
    for (Route &route : m_routes) {
        if (route.path == normalized)
            route.maxBodySize = bytes;
    }
}

void HttpCommand::setJsonBounds(const QString &path, const JsonUtils::Bounds &bounds)
{
    const QString normalized = normalizePath(path);
    for (Route &route : m_routes) {
        if (route.path == normalized)
            route.jsonBounds = bounds;
    }
}

JsonUtils::Bounds HttpCommand::defaultJsonBounds()
{
    JsonUtils::Bounds bounds;
    bounds.values = 10000;
    bounds.depth = 32;
    bounds.listLength = 1000;
    bounds.textLength = 64 * 1024;
    return bounds;
}

QString HttpCommand::normalizePath(const QString &path)
{
    // Removes one slash only: "/docs/" becomes "/docs" and "/" becomes empty. Routes and requests
    // both pass through here, so they still compare equal.
    return path.endsWith(QLatin1Char('/')) ? path.left(path.length() - 1) : path;
}

Option<HttpCommand::Route> HttpCommand::getRoute(const QString &method, const QString &path) const
{
    const QString normalized = normalizePath(path);
    // The first match in order of registration wins; a later route with the same verb and path is
    // not reached.
    for (const Route &route : m_routes) {
        if (httpVerbMatches(route.verb, method) && route.path == normalized)
            return Option<Route>(route);
    }
    return Option<Route>();
}

bool HttpCommand::handle(HttpRequest *request, HttpResponseData *response)
{
    // False leaves the request untouched, with nothing connected or stored.
    if (!getRoute(request->method(), request->path()).hasValue())
        return false;
    connect(request, &HttpRequest::end, this, &HttpCommand::handleFullRequest);
    // A request whose connection went before its body arrived is freed by
    // the server; it must not stay pending here.
    connect(request, &QObject::destroyed, this,
            [this, request] { m_pendingRequests.remove(request); });
    m_pendingRequests.insert(request, response);
    return true;
}

void HttpCommand::handleFullRequest()
{
    auto *request = qobject_cast<HttpRequest *>(sender());
    // A direct call, or a request no longer pending, is ignored.
    if (!request || !m_pendingRequests.contains(request))
        return;
    // Looked up again because several requests can be pending while there is one current route.
    // The value is there: handle() found it, and routes are not removed.
    m_currentRoute = getRoute(request->method(), request->path()).value();
    HttpResponseData *response = m_pendingRequests.value(request);
    response->setCommand(this);

    bool parsed = true;
    // Reading a body is the window thread's work too: a route bounds it.
    if (m_currentRoute.maxBodySize > 0 && request->body().size() > m_currentRoute.maxBodySize) {
        // A limit of 1000 lets 1000 bytes through and refuses 1001; zero or less means no limit.
        parsed = false;
        response->replyWithJsonError(
                413, QStringLiteral("Request body too large: %1 bytes, at most %2")
                             .arg(request->body().size())
                             .arg(m_currentRoute.maxBodySize));
    } else if (m_currentRoute.mimeType == Route::JsonMimeType) {
        // The parsed tree weighs many times the body and is built on the
        // window thread: what it would hold is counted on the text first.
        QString past = JsonUtils::boundExceeded(request->body(), m_currentRoute.jsonBounds);
        if (past.isEmpty()) {
            m_jsonBody = JsonUtils::parseObject(request->body(), &parsed);
            // After a parse error past stays empty, so the 400 reply is not overwritten by a 413.
            if (!parsed)
                postBodyParseError(request, response);
            else
                past = boundExceeded(m_jsonBody);
        }
        if (!past.isEmpty()) {
            parsed = false;
            response->replyWithJsonError(413,
                                         QStringLiteral("Request body too large: %1").arg(past));
        }
    }
    // When a check failed, the error reply is already in the response and the handler must not
    // run.
    if (parsed) {
        if (m_currentRoute.handler) {
            m_currentRoute.handler(request, response);
        } else if (!m_currentRoute.method.invoke(this, Qt::DirectConnection,
                                                 Q_ARG(HttpRequest *, request),
                                                 Q_ARG(HttpResponseData *, response))) {
            qWarning() << "Failed to invoke handler for request" << request->path();
        }
    }

    // Error replies leave through here as well. An asynchronous request stays pending instead.
    if (!response->isAsync()) {
        emit sendResponse(request, response);
        m_pendingRequests.remove(request);
        // This slot runs inside a signal of the request, so the request may only be deleted later.
        request->deleteLater();
    }
    // Cleared for asynchronous replies too: a handler that finishes later has to copy what it
    // needs before it returns.
    m_currentRoute = Route();
    m_jsonBody.clear();
}

void HttpCommand::responseComplete(HttpResponseData *response)
{
    // Ends an asynchronous request with the same steps that handleFullRequest() takes for a
    // synchronous one.
    HttpRequest *request = response->request();
    emit sendResponse(request, response);
    m_pendingRequests.remove(request);
    request->deleteLater();
}

QString HttpCommand::boundExceeded(const QVariantMap &) const
{
    // An empty string means that no bound is exceeded; any other text would be quoted in the 413
    // reply.
    return QString();
}

void HttpCommand::postBodyParseError(HttpRequest *, HttpResponseData *response)
{
    response->replyWithJsonError(400, QStringLiteral("Could not parse JSON request"));
}

#include "moc_HttpCommand.cpp"
