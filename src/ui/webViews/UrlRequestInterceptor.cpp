#include "ui/webViews/UrlRequestInterceptor.h"

#include <QUrl>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInfo>

#include "network/CorvantaWebQueryFactory.h"
#include "network/NetworkAccess.h"
#include "remote/ApplicationOAuth2.h"
#include "shared/account/OAuth2Session.h"
#include "shared/account/WebSiteLink.h"

#include "moc_UrlRequestInterceptor.cpp"

UrlRequestInterceptor::UrlRequestInterceptor(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_webSite(WebSiteLink::url())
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
    // the token in the clear: the scheme is the web site's, which is "https"
    // but for a local stand-in on a loopback port.
    if (url.scheme() != m_webSite.scheme()
        || url.host(QUrl::FullyDecoded) != m_webSite.host(QUrl::FullyDecoded))
        return false;
    // A site on a port of its own shares its token with no other port.
    if (m_webSite.port() != -1 && url.port() != m_webSite.port())
        return false;
    return !CorvantaWebQueryFactory::containsStandardParameters(url);
}

void UrlRequestInterceptor::addAuthenticationHeaders(QWebEngineUrlRequestInfo &info)
{
    info.setHttpHeader(
            "Authorization",
            QStringLiteral("Bearer %1").arg(ApplicationOAuth2::session().accessToken()).toUtf8());
    info.setHttpHeader("User-Agent", NetworkAccess::userAgent().toLatin1());
}
