#include "remote/ApiFakePlatform.h"

#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include "network/NetworkAccess.h"
#include "shared/jobs/HandOverOrder.h"

ApiFakePlatform::ApiFakePlatform(const QUrl &endpoint, QObject *parent)
    : QObject(parent)
    , m_networkAccessManager(new QNetworkAccessManager(this))
    , m_endpoint(endpoint)
{
    connect(m_networkAccessManager, &QNetworkAccessManager::finished, this,
            &ApiFakePlatform::replyFinished);
}

ApiFakePlatform::~ApiFakePlatform()
{
    NetworkAccess::setDefaultUserAgent();
    // The child manager deletes Qt's HTTP thread.
    HandOverOrder::receivedQtThreadStarts();
}

bool ApiFakePlatform::ignoresCertificateErrors(const QUrl &endpoint)
{
    const QString host = endpoint.host();
    return host == QLatin1String("127.0.0.1")
            || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

void ApiFakePlatform::createScenario(const QString &name)
{
    m_scenarioName = name;
    NetworkAccess::setUserAgent(name);

    const QString body = QStringLiteral("name=%1").arg(name);
    QUrl url = m_endpoint;
    // A path without its slash would make the URL invalid under a host.
    url.setPath(QStringLiteral("/scenario"), QUrl::DecodedMode);

    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", NetworkAccess::userAgent().toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *reply = m_networkAccessManager->put(request, body.toLatin1());
    if (ignoresCertificateErrors(m_endpoint))
        reply->ignoreSslErrors();

    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void ApiFakePlatform::replyFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    if (reply->error() == QNetworkReply::NoError) {
        emit operationFinished();
    } else {
        qWarning() << "Fake platform scenario request failed:" << reply->errorString();
        emit operationFailed();
    }
}

#include "moc_ApiFakePlatform.cpp"
