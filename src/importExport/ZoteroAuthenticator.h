#pragma once

#include <QAbstractOAuth>
#include <QByteArray>
#include <QObject>
#include <QQueue>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "shared/settings/Settings.h"

class OAuthLinkReplyHandler;
class QNetworkAccessManager;
class QOAuth1;

// Links a Zotero account through Zotero's OAuth 1.0a grant in the user's
// browser and keeps the user id and API key in the open library's settings,
// where the web library sync and the export read them.
class ZoteroAuthenticator : public QObject
{
    Q_OBJECT

public:
    static constexpr Settings::Key s_userIdSettingsKey = Settings::Zotero_ApiUserId;
    static constexpr Settings::Key s_apiKey = Settings::Zotero_ApiKey;

    // With this program's registration from the settings
    // "Zotero/oauthClientId" and "Zotero/oauthClientSecret".
    explicit ZoteroAuthenticator(QNetworkAccessManager *manager, QObject *parent = nullptr);
    // The manager must not be null.
    ZoteroAuthenticator(const char *clientIdentifier, const char *clientSharedSecret,
                        QNetworkAccessManager *manager, QObject *parent = nullptr);
    ~ZoteroAuthenticator() override;

    // The text of the application link the browser returned with (what
    // follows its host).
    void setReceveidOAuth1Callback(const QString &text);

    // Both the user id and the API key are stored (empty texts count).
    bool settingsHaveCredentials() const;
    QString userId() const;
    QByteArray apiKey() const;
    // The same values, for a reader that has no authenticator; read on the
    // thread of the open library.
    static QString storedUserId();
    static QByteArray storedApiKey();
    void deleteCredentialsFromSettings();
    bool readZoteroApiSyncEnabled() const;
    void writeZoteroApiSyncEnabled(bool enabled);

    // The URL with the query item "v" set to the Zotero web API version.
    static QUrl addZoteroVersion(const QUrl &url);

signals:
    void authenticationFailed();
    void authorizationSucceeded();
    void authorizeWithBrowser(QUrl url);

public slots:
    void getCredentialsFromApiAndSave();
    void forgetCredentials();

private slots:
    void authorizeWithBrowserAddPermissions(QUrl url);
    void onTokensReceived(const QVariantMap &values);
    void onGranted();
    void secretTokenChanged(const QString &secret);
    void requestFailed(QAbstractOAuth::Error error);

private:
    // Where the grant in progress stands; credentials are taken only from
    // the token credentials reply of a grant this object started.
    enum class GrantStage { Idle, TemporaryCredentials, Authorization, TokenCredentials };

    void failGrant();

    QNetworkAccessManager *m_manager;
    QOAuth1 *m_oauth;
    OAuthLinkReplyHandler *m_replyHandler;
    QString m_savedTokenSecret;
    bool m_hasClient;
    GrantStage m_stage = GrantStage::Idle;
    // For each set of tokens the handler reported and onTokensReceived has
    // yet to see: whether it came from the service's token reply (true) or
    // from an application link (false), which any web page can open.
    QQueue<bool> m_tokensFromService;
    bool m_handingOnCallback = false;
};
