#include "remote/ServiceStatusRequest.h"

#include "data/sync/SyncNotification.h"
#include "remote/OpenApiRequestServiceStatus.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/DateUtils.h"

ServiceStatusRequest::ServiceStatusRequest(const QUrl &statusUrl)
    : QObject(nullptr)
    , m_statusUrl(statusUrl.isEmpty() ? defaultStatusUrl() : statusUrl)
    , m_clock([] { return QDateTime::currentDateTimeUtc(); })
{ }

QUrl ServiceStatusRequest::defaultStatusUrl()
{
    return QUrl(QStringLiteral("https://status.corvanta.com/downtime.json"));
}

void ServiceStatusRequest::checkStatus()
{
    auto *request = new OpenApiRequestServiceStatus(nullptr, m_statusUrl);
    connect(request, &OApiRequestServiceStatus::statusResult, this,
            &ServiceStatusRequest::statusListReceived);
    connect(request, &OApiRequestServiceStatus::statusFailed, this,
            &ServiceStatusRequest::statusListFailed);
    connect(request, &ApiRequest::finished, this, &ServiceStatusRequest::finished);
    connect(request, &ApiRequest::finished, request, &QObject::deleteLater);
    request->status();
}

QString ServiceStatusRequest::messageText(const QString &plainText, const QString &link)
{
    // The server's text and link become rich text: neither may bring markup.
    QString text = plainText.toHtmlEscaped();
    const QUrl url(link, QUrl::StrictMode);
    if (link.isEmpty() || !url.isValid() || url.scheme() != QLatin1String("https")
        || url.host().isEmpty())
        return text;
    if (!plainText.endsWith(QLatin1Char('.')))
        text += QLatin1Char('.');
    return text
            + QStringLiteral("  <a href=\"%1\">Learn more</a>")
                      .arg(QString::fromUtf8(url.toEncoded()).toHtmlEscaped());
}

void ServiceStatusRequest::statusListReceived(const OApiServiceStatusList &list)
{
    const QDateTime now = m_clock().toUTC();
    for (const OApiServiceStatus &status : list) {
        const OApiServiceStatusMessage message = status.message();
        const QDateTime start = DateUtils::fromISO8601(message.startTime());
        const QDateTime end = DateUtils::fromISO8601(message.endTime());
        if (!start.isValid() || !end.isValid()) {
            LOG << "Skipping a service status message with unreadable times" << message.startTime()
                << message.endTime();
            continue;
        }
        if (!(start < now && now <= end))
            continue;
        const QString text = messageText(message.plainText(),
                                         message.linkHasValue() ? message.link() : QString());
        emit serviceStatusUpdate(QSharedPointer<SyncNotification>(
                new SyncNotification(SyncNotification::Unknown, text, QString(),
                                     SyncNotification::Info, SyncNotification::CorvantaProvider),
                &QObject::deleteLater));
    }
    emit statusCheckComplete();
}

void ServiceStatusRequest::statusListFailed(const ApiError &error)
{
    emit statusCheckFailed(error);
}

#include "moc_ServiceStatusRequest.cpp"
