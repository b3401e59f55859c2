#include "httpServer/JsonHttpClient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include "libCorvanta/JsonUtils.h"
#include "shared/jobs/HandOverOrder.h"

JsonHttpClient::JsonHttpClient(quint16 port)
    : m_network(new QNetworkAccessManager)
    , m_baseUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))
{
    // The peer is on this machine: a configured proxy must not see the request.
    m_network->setProxy(QNetworkProxy::NoProxy);
}

JsonHttpClient::~JsonHttpClient()
{
    // Deleting the manager deletes Qt's HTTP thread.
    HandOverOrder::receivedQtThreadStarts();
    delete m_network;
}

QVariantMap JsonHttpClient::get(const QString &path)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    return readReply(m_network->get(request), m_timeoutMsecs);
}

QVariantMap JsonHttpClient::post(const QString &path, const QVariantMap &body)
{
    QNetworkRequest request(QUrl(m_baseUrl + path));
    // Without it Qt would label the body as a form.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return readReply(m_network->post(request, JsonUtils::formatJson(body, false)), m_timeoutMsecs);
}

QVariantMap JsonHttpClient::readReply(QNetworkReply *reply, int timeoutMsecs)
{
    if (reply->error() != QNetworkReply::NoError) {
        reply->deleteLater();
        return QVariantMap();
    }
    if (!reply->isFinished()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(timeoutMsecs);
        loop.exec();
        if (!reply->isFinished()) {
            // An instance that accepts the connection but never answers.
            reply->abort();
            reply->deleteLater();
            return QVariantMap();
        }
    }
    const bool ok = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200;
    const QVariantMap result = ok ? JsonUtils::parseObject(reply->readAll()) : QVariantMap();
    reply->deleteLater();
    return result;
}
