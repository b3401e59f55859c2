#include "localWebService/LocalWebServiceCommand.h"

#include "httpServer/HttpRequest.h"
#include "httpServer/HttpResponseData.h"
#include "localWebService/LocalWebService.h"

LocalWebServiceCommand::LocalWebServiceCommand(LocalWebService *service, QObject *parent)
    : HttpCommand(parent)
    , m_service(service)
{ }

bool LocalWebServiceCommand::handle(HttpRequest *request, HttpResponseData *response)
{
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
    if (!request || !m_waiting.contains(request))
        return;
    HttpResponseData *response = m_waiting.take(request);
    response->setCommand(this);

    WebServiceCall call;
    call.method = request->method().toLatin1().toUpper();
    call.target = request->url().path(QUrl::FullyEncoded).toUtf8();
    if (request->url().hasQuery())
        call.target += '?' + request->url().query(QUrl::FullyEncoded).toUtf8();
    const QHash<QString, QString> headers = request->headers();
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        call.headers.insert(it.key().toLower().toLatin1(), it.value().toUtf8());
    call.body = request->body();

    const WebServiceAnswer answer = m_service->answer(call);
    response->setStatus(answer.status);
    for (const auto &header : answer.headers)
        response->setHeader(header.first, QString::fromUtf8(header.second));
    response->setBody(answer.body);
    emit sendResponse(request, response);
    request->deleteLater();
}

#include "moc_LocalWebServiceCommand.cpp"
