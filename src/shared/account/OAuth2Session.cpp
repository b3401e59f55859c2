#include "OAuth2Session.h"

#include "libCorvanta/FatalError.h"
#include "shared/account/Account.h"
#include "shared/settings/Settings.h"

OAuth2Session::OAuth2Session(QObject *parent)
    : QObject(parent)
{
}

void OAuth2Session::checkEndpoint(DefaultEndpoints::Endpoint kind)
{
    if (kind != DefaultEndpoints::Api)
        FatalError::fail(QStringLiteral("Invalid OAuth2 session endpoint"));
}

QUrl OAuth2Session::endpoint(DefaultEndpoints::Endpoint kind) const
{
    checkEndpoint(kind);
    return Account::urlFromHostSetting(
            Settings::global()->value(Settings::CorvantaWeb_OpenApiServer).toString());
}

void OAuth2Session::clear()
{
    setRefreshToken(QString());
    setAccessToken(QString());
    m_identifier = QUuid::createUuid();
}

#include "moc_OAuth2Session.cpp"
