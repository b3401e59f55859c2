#pragma once

#include "openapi/OApiProfile.h"
#include "remote/ApiError.h"
#include "remote/OAuth2Authentication.h"
#include "shared/account/Account.h"

#include <QList>
#include <QMetaObject>
#include <QNetworkReply>
#include <QObject>

class OApiRequestProfiles;

// Checks an e-mail address and password against the web service at sign-in:
// asks the token client for tokens, keeps them in the session, then fetches
// the own profile. Every validation ends in accountInvalid, cannotValidate,
// or accountValid followed by accountAndProfileValid or cannotValidate.
class AccountValidator : public QObject
{
    Q_OBJECT

public:
    enum CannotValidateReason {
        NoConnection,
        ServerProblem,
        ConnectionProblem,
        UnsupportedClient,
        SslProblem,
        OtherProblem
    };
    Q_ENUM(CannotValidateReason)

    explicit AccountValidator(QObject *parent = nullptr);
    ~AccountValidator() override;

    // A new validation replaces one still waiting for its tokens.
    void validate(const Account::Credentials &credentials);
    void handleAccountValid(const Account::Credentials &credentials, const QString &refreshToken);
    void handleAccountInvalid(const Account::Credentials &credentials, const QString &errorMessage);
    void handleCannotValidate(const Account::Credentials &credentials,
                              AccountValidator::CannotValidateReason reason,
                              const QString &errorMessage);
    void disconnectOAuth2Connects();

signals:
    void accountValid(Account::Credentials credentials, QString refreshToken);
    void accountInvalid(Account::Credentials credentials, QString errorMessage);
    void cannotValidate(Account::Credentials credentials,
                        AccountValidator::CannotValidateReason reason, QString errorMessage);
    void accountAndProfileValid(QString profileUuid, QString email);

private slots:
    void validCredentials(const OAuth2Authentication::OAuth2Tokens &oAuth2Tokens);
    void invalidCredentials(const ApiError &error);
    void cannotValidateCredentials(QNetworkReply::NetworkError error, const QString &errorString);
    void getProfileResult(const OApiProfile &profile);
    void getSelfProfileFailed(const ApiError &apiError);

private:
    Account::Credentials m_credentials;
    OApiRequestProfiles *m_profilesRequest;
    QList<QMetaObject::Connection> m_tokenConnections;
};
