#pragma once

#include <QUrl>

#include "remote/OApiRequestServiceStatus.h"

// The service-status request sent to the status document's own address
// instead of the API server.
class OpenApiRequestServiceStatus : public OApiRequestServiceStatus
{
    Q_OBJECT

public:
    OpenApiRequestServiceStatus(QNetworkAccessManager *manager, const QUrl &statusUrl);

    // The status URL, whatever the path.
    QUrl createRequestUrl(const QString &path) const override;

private:
    QUrl m_statusUrl;
};
