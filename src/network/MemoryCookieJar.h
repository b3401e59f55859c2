#pragma once

#include <QNetworkCookieJar>

// Qt's in-memory jar with its whole cookie list opened to the cookie store.
class MemoryCookieJar : public QNetworkCookieJar
{
    Q_OBJECT

public:
    explicit MemoryCookieJar(QObject *parent = nullptr);

    using QNetworkCookieJar::allCookies;
    using QNetworkCookieJar::setAllCookies;
};
