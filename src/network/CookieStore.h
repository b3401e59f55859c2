#pragma once

#include <QList>
#include <QMutex>
#include <QNetworkCookie>

class MemoryCookieJar;
class QUrl;

// The process's cookies, in memory only, shared by every access manager;
// each operation is atomic, so managers on any thread may use it.
class CookieStore
{
public:
    CookieStore();
    ~CookieStore();

    CookieStore(const CookieStore &) = delete;
    CookieStore &operator=(const CookieStore &) = delete;

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url);
    int count() const;
    void clear();

private:
    mutable QMutex m_mutex;
    MemoryCookieJar *m_jar;
};
