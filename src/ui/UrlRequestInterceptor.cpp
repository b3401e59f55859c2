#include "ui/UrlRequestInterceptor.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkAccess.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/account/OAuth2Session.h"
#include "shared/settings/Settings.h"

#include "moc_UrlRequestInterceptor.cpp"

UrlRequestInterceptor::UrlRequestInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_webHost(Settings::global()->value(Settings::CorvantaWeb_Server).toString())
{ }

void UrlRequestInterceptor::installOnDefaultProfile()
{
    // Not the older setRequestInterceptor: that one runs the interceptor on
    // the engine's I/O thread, where reading the session would race with
    // its renewal.
    QWebEngineProfile::defaultProfile()->setUrlRequestInterceptor(this);
}

void UrlRequestInterceptor::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!needToAddAuthenticationHeaders(info))
        return;
    addAuthenticationHeaders(info);
    QUrl url = info.requestUrl();
    if (info.requestMethod() == "GET" && !url.hasQuery()) {
        CorvantaWebQueryFactory::addStandardRequestParameters(url);
        info.redirect(url);
    }
}

bool UrlRequestInterceptor::needToAddAuthenticationHeaders(QWebEngineUrlRequestInfo &info)
{
    const QUrl url = info.requestUrl();
    // The host alone would also match a plain-text page, which would carry
    // the token in the clear.
    return url.scheme() == QLatin1String("https") && url.host(QUrl::FullyDecoded) == m_webHost
            && !CorvantaWebQueryFactory::containsStandardParameters(url);
}

void UrlRequestInterceptor::addAuthenticationHeaders(QWebEngineUrlRequestInfo &info)
{
    info.setHttpHeader(
            "Authorization",
            QStringLiteral("Bearer %1").arg(ApplicationOAuth2::session().accessToken()).toUtf8());
    info.setHttpHeader("User-Agent", NetworkAccess::userAgent().toLatin1());
}
