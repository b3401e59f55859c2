#include "remote/AccountValidator.h"

#include <QCoreApplication>

#include "remote/ApplicationOAuth2.h"
#include "remote/OApiRequestProfiles.h"
#include "shared/account/OAuth2Session.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/Singleton.h"

namespace {

// Qt's HTTP layer reports a refused proxy connection as an unknown error
// that carries the proxy socket's own text.
bool isRefusedProxy(QNetworkReply::NetworkError error, const QString &errorString)
{
    return error == QNetworkReply::UnknownNetworkError
            && (errorString
                        == QCoreApplication::translate("QHttpSocketEngine",
                                                       "Proxy connection refused")
                || errorString
                        == QCoreApplication::translate("QSocks5SocketEngine",
                                                       "Connection to proxy refused"));
}

AccountValidator::CannotValidateReason reasonOf(QNetworkReply::NetworkError error,
                                                const QString &errorString)
{
    if (isRefusedProxy(error, errorString))
        return AccountValidator::ConnectionProblem;
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
        return AccountValidator::ServerProblem;
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return AccountValidator::ConnectionProblem;
    case QNetworkReply::SslHandshakeFailedError:
        return AccountValidator::SslProblem;
    default:
        return AccountValidator::OtherProblem;
    }
}

} // namespace

AccountValidator::AccountValidator(QObject *parent)
    : QObject(parent)
    , m_profilesRequest(new OApiRequestProfiles(nullptr))
{
    qRegisterMetaType<Account>("Account");
    qRegisterMetaType<Account::Credentials>("Account::Credentials");
    qRegisterMetaType<AccountValidator::CannotValidateReason>(
            "AccountValidator::CannotValidateReason");
    m_profilesRequest->setParent(this);
    connect(m_profilesRequest, &OApiRequestProfiles::getSelfProfileResult, this,
            &AccountValidator::getProfileResult, Qt::QueuedConnection);
    connect(m_profilesRequest, &OApiRequestProfiles::getSelfProfileFailed, this,
            &AccountValidator::getSelfProfileFailed, Qt::QueuedConnection);
}

AccountValidator::~AccountValidator()
{
    disconnectOAuth2Connects();
}

void AccountValidator::validate(const Account::Credentials &credentials)
{
    // Without this a second validation would hear every answer twice.
    disconnectOAuth2Connects();
    m_credentials = credentials;
    OAuth2Authentication *client = Singleton<OAuth2Authentication>::instance();
    m_tokenConnections << connect(client, &OAuth2Authentication::validCredentials, this,
                                  &AccountValidator::validCredentials, Qt::QueuedConnection)
                       << connect(client, &OAuth2Authentication::invalidCredentials, this,
                                  &AccountValidator::invalidCredentials, Qt::QueuedConnection)
                       << connect(client, &OAuth2Authentication::networkProblem, this,
                                  &AccountValidator::cannotValidateCredentials,
                                  Qt::QueuedConnection);
    client->validate(credentials.email, credentials.password);
}

void AccountValidator::handleAccountValid(const Account::Credentials &credentials,
                                          const QString &refreshToken)
{
    emit accountValid(credentials, refreshToken);
}

void AccountValidator::handleAccountInvalid(const Account::Credentials &credentials,
                                            const QString &errorMessage)
{
    emit accountInvalid(credentials, errorMessage);
}

void AccountValidator::handleCannotValidate(const Account::Credentials &credentials,
                                            AccountValidator::CannotValidateReason reason,
                                            const QString &errorMessage)
{
    emit cannotValidate(credentials, reason, errorMessage);
}

void AccountValidator::disconnectOAuth2Connects()
{
    for (const QMetaObject::Connection &connection : qAsConst(m_tokenConnections))
        disconnect(connection);
    m_tokenConnections.clear();
}

void AccountValidator::validCredentials(const OAuth2Authentication::OAuth2Tokens &oAuth2Tokens)
{
    disconnectOAuth2Connects();
    OAuth2Session &session = ApplicationOAuth2::session();
    session.setAccessToken(oAuth2Tokens.accessToken);
    session.setRefreshToken(oAuth2Tokens.refreshToken);
    emit accountValid(m_credentials, oAuth2Tokens.refreshToken);
    m_profilesRequest->getSelfProfile();
}

void AccountValidator::invalidCredentials(const ApiError &error)
{
    disconnectOAuth2Connects();
    emit accountInvalid(m_credentials, error.errorMessage());
}

void AccountValidator::cannotValidateCredentials(QNetworkReply::NetworkError error,
                                                 const QString &errorString)
{
    disconnectOAuth2Connects();
    const CannotValidateReason reason = reasonOf(error, errorString);
    LOG << "Problem authenticating with the server:" << int(error) << errorString;
    emit cannotValidate(m_credentials, reason, errorString);
}

void AccountValidator::getProfileResult(const OApiProfile &profile)
{
    emit accountAndProfileValid(profile.id(), profile.email());
}

void AccountValidator::getSelfProfileFailed(const ApiError &apiError)
{
    emit cannotValidate(m_credentials, OtherProblem,
                        tr("Cannot fetch profile: %1").arg(apiError.errorMessage()));
}

#include "moc_AccountValidator.cpp"
