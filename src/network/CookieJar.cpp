/*
 * Passes Qt's cookie reads and writes on to the shared store, which does its own locking, and adds
 * two static helpers that turn raw header bytes into jar calls and back.
 */
#include "network/CookieJar.h"

#include "network/CookieStore.h"

#include <QNetworkCookie>

CookieJar::CookieJar(CookieStore *store, QObject *parent)
    : QNetworkCookieJar(parent)
    , m_store(store)
{ }

QList<QNetworkCookie> CookieJar::cookiesForUrl(const QUrl &url) const
{
    return m_store->cookiesForUrl(url);
}

bool CookieJar::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    return m_store->setCookiesFromUrl(cookies, url);
}

void CookieJar::saveCookiesFromResponse(QNetworkCookieJar *jar, const QByteArray &setCookieValue,
                                        const QUrl &url)
{
    jar->setCookiesFromUrl(QNetworkCookie::parseCookies(setCookieValue), url);
}

QByteArray CookieJar::cookieHeaderForRequest(QNetworkCookieJar *jar, const QUrl &url)
{
    QList<QByteArray> parts;
    const QList<QNetworkCookie> cookies = jar->cookiesForUrl(url);
    // Name and value only: attributes such as Path or Expires belong to Set-Cookie, not to a
    // request's Cookie header.
    for (const QNetworkCookie &cookie : cookies)
        parts.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
    return parts.join("; ");
}

#include "moc_CookieJar.cpp"
