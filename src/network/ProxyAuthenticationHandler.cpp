/*
 * Keeps nothing but the QObject parent, whichever network object it is created for.
 */
#include "network/ProxyAuthenticationHandler.h"

ProxyAuthenticationHandler::ProxyAuthenticationHandler(QNetworkAccessManager *, QObject *parent)
    : QObject(parent)
{ }

ProxyAuthenticationHandler::ProxyAuthenticationHandler(QWebEnginePage *, QObject *parent)
    : QObject(parent)
{ }

ProxyAuthenticationHandler::ProxyAuthenticationHandler(QAbstractSocket *, QObject *parent)
    : QObject(parent)
{ }

// Leaving the authenticator unfilled is how Qt learns that there are no credentials to try.
void ProxyAuthenticationHandler::proxyAuthenticationRequired(const QNetworkProxy &,
                                                             QAuthenticator *)
{ }

#include "moc_ProxyAuthenticationHandler.cpp"
