#include "ui/webViews/JSQJMigration.h"

#include <QHostAddress>
#include <QUuid>

#include "remote/ApplicationOAuth2.h"
#include "shared/account/OAuth2Session.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/SettingStore.h"
#include "ui/webViews/WebView.h"

JSQJMigration::JSQJMigration(const QSharedPointer<SettingStore> &store, QObject *parent)
    : JSGeneral(parent)
    , m_settingStore(store)
{ }

void JSQJMigration::setRefreshToken(const QString &token)
{
    // An empty token would sign the user out; one from another page would
    // hand the account to whoever served it.
    if (!callerIsAccountPage()) {
        LOG << "Authentication migration: a token from a page not of the account's host refused";
        return;
    }
    if (token.isEmpty()) {
        LOG << "Authentication migration: an empty token refused";
        return;
    }
    m_settingStore->setValue(QStringLiteral("CorvantaWeb/QJAccount"), true);
    m_settingStore->setValue(QStringLiteral("CorvantaWeb/oauth2RefreshToken"), token);
    clearAccessToken();
    OAuth2Session &session = ApplicationOAuth2::session();
    session.setRefreshToken(token);
    session.setIdentifier(QUuid::createUuid());
    LOG << "Authentication migration: the account's new refresh token was taken";
}

void JSQJMigration::clearAccessToken()
{
    if (!callerIsAccountPage())
        return;
    ApplicationOAuth2::session().setAccessToken(QString());
}

bool JSQJMigration::callerIsAccountPage() const
{
    // The view publishing this object is its parent.
    const auto *view = qobject_cast<const WebView *>(parent());
    if (!view)
        return false;
    const QUrl url = view->url();
    if (!view->isOwnOrigin(url))
        return false;
    return url.scheme() == QLatin1String("https") || QHostAddress(url.host()).isLoopback();
}

#include "moc_JSQJMigration.cpp"
