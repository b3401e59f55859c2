#pragma once

#include "network/NetworkReply.h"

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSharedPointer>
#include <QSslError>

#include <memory>

class CookieStore;
class LocalNetworkReply;
class NetworkBackend;
class NetworkMiddleware;
class OnlineStatus;
class ResourceFetcher;
class Settings;

// The program's access manager: request middleware, local "chrome" URLs
// served by mounted fetchers, an offline mode, capture of bodies for the
// network log, one process-wide cookie store, the application proxy from
// the settings, SSL errors that are logged and never ignored.
class NetworkAccess : public QNetworkAccessManager
{
    Q_OBJECT

public:
    enum BackendType { DefaultBackend = 0, QtBackend = 1, PlatformBackend = 2 };
    Q_ENUM(BackendType)
    enum ProxyType { NoProxy = 0, HttpProxy = 1, Socks5Proxy = 2 };
    Q_ENUM(ProxyType)

    explicit NetworkAccess(QObject *parent = nullptr, BackendType type = DefaultBackend);
    ~NetworkAccess() override;

    static NetworkAccess *sharedNetworkAccess();
    static NetworkAccess *webViewNetworkAccess();

    // The connectivity check of this manager.
    QSharedPointer<OnlineStatus> onlineStatus() const { return m_onlineStatus; }

    void addHandler(const QSharedPointer<NetworkMiddleware> &handler);
    QList<QSharedPointer<NetworkMiddleware>> handlers() const;

    // Serves "chrome" URLs of the host with the fetcher (not owned).
    void mount(const QString &host, ResourceFetcher *fetcher);
    void unmount(const QString &host);
    // Serves every http and https URL with the fetcher instead of the network.
    void setHttpResourceFetcher(ResourceFetcher *fetcher);

    void setOffline(bool offline);
    bool isOffline() const { return m_offline; }
    void setSaveRequestAndReplyBodies(bool save);
    bool saveRequestAndReplyBodies() const { return m_saveRequestAndReplyBodies; }

    // Called by NetworkReply::create for every wrapper of this manager's replies.
    void replyCreated(const NetworkReply::Pointer &reply);

    void setCookieJar(QNetworkCookieJar *jar);
    static CookieStore *sharedCookieStore();
    static void clearAllCookies();

    static bool isHttpUrl(const QUrl &url);

    // Logs the errors and returns false: certificate errors are never ignored.
    static bool handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    static void logSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);
    static QString sslErrorMessage();

    static QNetworkProxy::ProxyType proxyType(ProxyType type);
    // The stored proxy type; a text that names no type counts as NoProxy.
    static ProxyType proxyTypeFromName(const QString &name);
    static void updateApplicationProxy(Settings *settings);

    static QString userAgent();
    static void setUserAgent(const QString &userAgent);
    static void setDefaultUserAgent();

    static QString operationString(QNetworkAccessManager::Operation operation);
    static QString operationString(QNetworkReply *reply);

    void waitForLocalRepliesToFinish();
    void prepareForDestroy();

signals:
    void urlRequested(QUrl url);
    void replyStarted(NetworkReply::Pointer reply);

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;

private slots:
    void localReplyFinished();

private:
    QNetworkReply *createLocalReply(ResourceFetcher *fetcher, Operation operation,
                                    const QNetworkRequest &request);

    QSharedPointer<OnlineStatus> m_onlineStatus;
    std::unique_ptr<NetworkBackend> m_backend;
    QList<LocalNetworkReply *> m_localReplies;
    QHash<QString, ResourceFetcher *> m_mounts;
    ResourceFetcher *m_httpResourceFetcher = nullptr;
    bool m_saveRequestAndReplyBodies = false;
    QHash<QNetworkReply *, QByteArray> m_requestBodies;
    bool m_offline = false;
    QList<QSharedPointer<NetworkMiddleware>> m_handlers;
};
