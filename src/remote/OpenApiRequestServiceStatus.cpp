#include "remote/OpenApiRequestServiceStatus.h"

OpenApiRequestServiceStatus::OpenApiRequestServiceStatus(QNetworkAccessManager *manager,
                                                         const QUrl &statusUrl)
    : OApiRequestServiceStatus(manager)
    , m_statusUrl(statusUrl)
{ }

QUrl OpenApiRequestServiceStatus::createRequestUrl(const QString &) const
{
    return m_statusUrl;
}

#include "moc_OpenApiRequestServiceStatus.cpp"
