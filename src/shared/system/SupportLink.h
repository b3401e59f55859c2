#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// The support page link that error messages offer.
class SupportLink
{
public:
    // The setting "debug/supportLink" (else the support site) with the
    // platform, the error type, the first 1024 characters of the message
    // and, when given, the error code as query items.
    // The support site: the setting "debug/supportLink" when it is set.
    static QUrl supportSite();
    static QUrl forError(const QString &errorType, const QString &errorMessage,
                         std::optional<int> errorCode = std::nullopt);
};
