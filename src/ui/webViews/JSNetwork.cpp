#include "ui/webViews/JSNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include "ui/webViews/JSNetworkRequest.h"
#include "ui/webViews/JSNetworkResponse.h"

JSNetwork::JSNetwork(QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{ }

void JSNetwork::setCurrentResponse(JSNetworkResponse *response)
{
    m_currentResponse = response;
}

void JSNetwork::setTempFileTemplate(const QString &fileTemplate)
{
    m_tempFileTemplate = fileTemplate;
}

QObject *JSNetwork::createRequest(const QString &url)
{
    auto *request = new JSNetworkRequest(this);
    request->setMethod(QStringLiteral("GET"));
    request->setUrl(url);
    return request;
}

QObject *JSNetwork::fetch(QObject *requestObject)
{
    auto *request = qobject_cast<JSNetworkRequest *>(requestObject);
    if (!request || !m_manager)
        return nullptr;
    const QString method = request->method();
    QNetworkReply *reply = nullptr;
    if (method == QLatin1String("GET"))
        reply = m_manager->get(request->request());
    else if (method == QLatin1String("POST"))
        reply = m_manager->post(request->request(), request->body().toUtf8());
    else if (method == QLatin1String("PUT"))
        reply = m_manager->put(request->request(), request->body().toUtf8());
    else if (method == QLatin1String("DELETE"))
        reply = m_manager->deleteResource(request->request());
    if (!reply)
        return nullptr;
    return new JSNetworkResponse(this, request, reply, this);
}

QObject *JSNetwork::currentResponse()
{
    return m_currentResponse;
}

#include "moc_JSNetwork.cpp"
