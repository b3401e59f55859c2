#pragma once

#include <QNetworkCookieJar>

class CookieStore;

// The jar each access manager installs: it forwards to the process-wide
// cookie store, so all managers see the same cookies.
class CookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    CookieJar(CookieStore *store, QObject *parent = nullptr);

    CookieStore *store() const { return m_store; }

    QList<QNetworkCookie> cookiesForUrl(const QUrl &url) const override;
    bool setCookiesFromUrl(const QList<QNetworkCookie> &cookies, const QUrl &url) override;

    // Stores the cookies of a Set-Cookie value (several separated by line
    // feeds) as received from the URL.
    static void saveCookiesFromResponse(QNetworkCookieJar *jar, const QByteArray &setCookieValue,
                                        const QUrl &url);
    // "a=1; b=2" for the cookies the jar sends to the URL; empty when none.
    static QByteArray cookieHeaderForRequest(QNetworkCookieJar *jar, const QUrl &url);

private:
    CookieStore *m_store;
};
