/*
 * Guards one in-memory jar with a mutex that each read, write, count or clear holds for its whole
 * call.
 */
#include "network/CookieStore.h"

#include "network/MemoryCookieJar.h"

#include <QMutexLocker>

CookieStore::CookieStore()
    : m_jar(new MemoryCookieJar)
{ }

CookieStore::~CookieStore()
{
    delete m_jar;
}

QList<QNetworkCookie> CookieStore::cookiesForUrl(const QUrl &url) const
{
    QMutexLocker locker(&m_mutex);
    // The list is returned by value, so the caller can keep using it once the lock is released.
    return m_jar->cookiesForUrl(url);
}

bool CookieStore::setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url)
{
    QMutexLocker locker(&m_mutex);
    return m_jar->setCookiesFromUrl(cookies, url);
}

int CookieStore::count() const
{
    QMutexLocker locker(&m_mutex);
    return m_jar->allCookies().count();
}

void CookieStore::clear()
{
    QMutexLocker locker(&m_mutex);
    m_jar->setAllCookies(QList<QNetworkCookie>());
}
