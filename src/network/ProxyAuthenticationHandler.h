#pragma once

#include <QNetworkProxy>
#include <QObject>

class QAbstractSocket;
class QAuthenticator;
class QNetworkAccessManager;
class QWebEnginePage;

// Answers proxy authentication requests beyond the application proxy's own
// credentials: it gives none, so such a request fails with Qt's
// proxy-authentication error.
class ProxyAuthenticationHandler : public QObject
{
    Q_OBJECT

public:
    ProxyAuthenticationHandler(QNetworkAccessManager *networkAccess, QObject *parent);
    ProxyAuthenticationHandler(QWebEnginePage *page, QObject *parent);
    ProxyAuthenticationHandler(QAbstractSocket *socket, QObject *parent);

private slots:
    void proxyAuthenticationRequired(const QNetworkProxy &proxy, QAuthenticator *authenticator);
};
