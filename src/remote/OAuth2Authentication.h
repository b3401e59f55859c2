#pragma once

#include "network/NetworkReply.h"
#include "remote/ApiError.h"

#include <QMetaType>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QUrl;

// The OAuth 2 token client of the process (Singleton<OAuth2Authentication>):
// trades an e-mail address and a password (sign-in), or the session's refresh
// token (renewal), for new tokens at the token endpoint, one request at a
// time, and announces the outcome to whoever listens.
class OAuth2Authentication : public QObject
{
    Q_OBJECT

public:
    struct OAuth2Tokens
    {
        QString accessToken;
        QString refreshToken;
    };

    explicit OAuth2Authentication(QObject *parent = nullptr);
    ~OAuth2Authentication() override;

    // A sign-in; it replaces a token request in flight, whose listeners then
    // receive the sign-in's outcome.
    void validate(const QString &email, const QString &password);
    // A sign-in whose tokens, like every later outcome, go into the session.
    void validateAndSave(const QString &email, const QString &password);
    // A renewal with the session's refresh token, unless a request runs.
    void renewAccessToken();
    bool isRunning();

    // The desktop client's registration, from the settings.
    static QString clientId();
    static QString clientSecret();
    static void addClientInformation(QUrl *url);

signals:
    void validCredentials(OAuth2Authentication::OAuth2Tokens oAuth2Tokens);
    void invalidCredentials(ApiError error);
    void networkProblem(QNetworkReply::NetworkError error, QString errorString);

private slots:
    void requestFinished();
    void saveCredentials(const OAuth2Authentication::OAuth2Tokens &oAuth2Tokens);
    void cleanupNetworkReply(QObject *obj);

private:
    enum class Grant { Password, RefreshToken };

    void post(const QByteArray &body, Grant grant, const QString &sentRefreshToken);
    // A renewal that brought a new refresh token replaces the one the user
    // chose to keep signed in with, so the sign-in survives a restart.
    static void storeRenewedRefreshToken(const QString &sent, const QString &renewed);

    QNetworkAccessManager *m_manager;
    NetworkReply::Pointer m_currentReply;
    Grant m_currentGrant = Grant::Password;
    QString m_sentRefreshToken; // of the current renewal
    QMutex m_lock; // guards the three above
};

// True when the first at sign stands after the first character and before
// the last one.
bool isValidEmail(const QString &email);

Q_DECLARE_METATYPE(OAuth2Authentication::OAuth2Tokens)
