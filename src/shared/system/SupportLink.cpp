#include "shared/system/SupportLink.h"

#include <QUrlQuery>

#include "shared/settings/Settings.h"
#include "shared/system/Platform.h"

namespace {

const char defaultSupportSite[] = "https://support.corvanta.com";
constexpr int supportLinkMessageLength = 1024;

void addSupportLinkItem(QUrl &url, const QString &key, const QString &value)
{
    QUrlQuery query(url);
    query.addQueryItem(key, value);
    url.setQuery(query);
}

} // namespace

QUrl SupportLink::supportSite()
{
    const QString base = Settings::global()->value(Settings::Debug_SupportLink).toString();
    return QUrl(base.isEmpty() ? QLatin1String(defaultSupportSite) : base);
}

QUrl SupportLink::forError(const QString &errorType, const QString &errorMessage,
                           std::optional<int> errorCode)
{
    QUrl url = supportSite();
    addSupportLinkItem(url, QStringLiteral("platform"), Platform::operatingSystemVersionString());
    addSupportLinkItem(url, QStringLiteral("error_type"), errorType);
    addSupportLinkItem(url, QStringLiteral("error_message"),
                       errorMessage.left(supportLinkMessageLength));
    if (errorCode)
        addSupportLinkItem(url, QStringLiteral("error_code"), QString::number(*errorCode));
    return url;
}
