#pragma once

#include <QNetworkAccessManager>
#include <QPointer>

class QNetworkCookieJar;

// An alternative network stack of the platform. This system has none: the
// factory gives null and every request goes through Qt's own stack.
class NetworkBackend
{
public:
    virtual ~NetworkBackend();

    virtual QNetworkReply *createReply(QNetworkAccessManager::Operation operation,
                                       const QNetworkRequest &request, QIODevice *outgoingData,
                                       QObject *parent)
            = 0;
    virtual bool supportsScheme(const QString &scheme) = 0;

    void setCookieJar(QNetworkCookieJar *jar);
    QNetworkCookieJar *cookieJar() const;

    static bool isPlatformBackendAvailable();
    static NetworkBackend *createBackend();

private:
    QPointer<QNetworkCookieJar> m_cookieJar;
};
