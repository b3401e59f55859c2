#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

// Gives the embedded pages' requests to the service's web host the user's
// sign-in and the program's identity, and the standard query items to a
// page fetched there. Only over https (or to a local stand-in on a loopback
// port): the bearer token never goes out in the clear.
class UrlRequestInterceptor : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    explicit UrlRequestInterceptor(QObject *parent = nullptr);

    // Installs the interceptor on the default web-engine profile so that Qt
    // calls it on the GUI thread, where the session renews its token.
    void installOnDefaultProfile();

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    bool needToAddAuthenticationHeaders(QWebEngineUrlRequestInfo &info);
    void addAuthenticationHeaders(QWebEngineUrlRequestInfo &info);

    QUrl m_webSite;
};
