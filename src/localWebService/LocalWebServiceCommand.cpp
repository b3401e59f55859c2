/*
 * Connects the HTTP server to the service in two steps. handle() gets a request before its body is
 * complete and either sends a refusal at once or keeps the request and its response in m_waiting.
 * At the request's end signal serveWholeRequest() takes the pair out, adds the body to the call
 * and sends the service's answer.
 */
#include "localWebService/LocalWebServiceCommand.h"

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "localWebService/LocalWebService.h"

LocalWebServiceCommand::LocalWebServiceCommand(LocalWebService *service, QObject *parent)
    : HttpCommand(parent)
    , m_service(service)
{ }

namespace {

// What the service sees of a request: everything but the body.
WebServiceCall localWebServiceCallOf(const HttpRequest *request)
{
    WebServiceCall call;
    // Method and header names get one fixed case, so the service can look them up exactly:
    // "Content-Type" is stored as "content-type".
    call.method = request->method().toLatin1().toUpper();
    // The path stays percent-encoded, so a %2F inside a segment is not mistaken for a separator.
    call.target = request->url().path(QUrl::FullyEncoded).toUtf8();
    if (request->url().hasQuery())
        call.target += '?' + request->url().query(QUrl::FullyEncoded).toUtf8();
    const QHash<QString, QString> headers = request->headers();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        call.headers.insert(it.key().toLower().toLatin1(), it.value().toUtf8());
    return call;
}

void localWebServiceFill(HttpResponseData *response, const WebServiceAnswer &answer)
{
    response->setStatus(answer.status);
    for (const auto &header : answer.headers)
        response->setHeader(header.first, QString::fromUtf8(header.second));
    response->setBody(answer.body);
}

} // namespace

bool LocalWebServiceCommand::handle(HttpRequest *request, HttpResponseData *response)
{
    // Without a valid token no body is waited for, let alone held.
    WebServiceAnswer refusal;
    if (m_service->refusesBeforeBody(localWebServiceCallOf(request), &refusal)) {
        response->setCommand(this);
        localWebServiceFill(response, refusal);
        // The body has not been read; on a connection kept open, its bytes could be taken for the
        // next request.
        response->setHeader("Connection", QStringLiteral("close"));
        emit sendResponse(request, response);
        request->deleteLater();
        return true;
    }
    connect(request, &HttpRequest::end, this, &LocalWebServiceCommand::serveWholeRequest);
    // One whose connection went before its body arrived is freed by the
    // server.
    connect(request, &QObject::destroyed, this, [this, request] { m_waiting.remove(request); });
    m_waiting.insert(request, response);
    return true;
}

void LocalWebServiceCommand::serveWholeRequest()
{
    auto *request = qobject_cast<HttpRequest *>(sender());
    // take() below removes the entry, so a second end signal finds nothing and the request is
    // answered once.
    if (!request || !m_waiting.contains(request))
        return;
    HttpResponseData *response = m_waiting.take(request);
    response->setCommand(this);

    WebServiceCall call = localWebServiceCallOf(request);
    call.body = request->body();
    localWebServiceFill(response, m_service->answer(call));
    emit sendResponse(request, response);
    // The request is the sender of the signal being handled, so it must not be deleted directly
    // here.
    request->deleteLater();
}

#include "moc_LocalWebServiceCommand.cpp"
