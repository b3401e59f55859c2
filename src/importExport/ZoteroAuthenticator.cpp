#include "importExport/ZoteroAuthenticator.h"

#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QOAuth1>
#include <QSharedPointer>
#include <QTimer>
#include <QUrlQuery>

#include "data/LocalDataStore.h"
#include "localData/EventLog.h"
#include "localData/EventUtils.h"
#include "network/OAuthLinkReplyHandler.h"
#include "remote/ZoteroApiRequest.h"
#include "services/database/IDatabaseService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/utils/CorvantaUrl.h"

namespace {

const QString ZoteroUserIdValue = QStringLiteral("userID");
const QString ZoteroTokenSecretValue = QStringLiteral("oauth_token_secret");

// An endpoint of the Zotero web site: always https, since the client secret
// signs every request and the verifier travels in the last one.
QUrl zoteroOAuthEndpoint(const QString &path)
{
    const QUrl server(Settings::global()->value(Settings::Zotero_OAuthServer).toString());
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(server.host());
    url.setPort(server.port());
    url.setPath(path);
    return ZoteroAuthenticator::addZoteroVersion(url);
}

QByteArray zoteroOAuthClientSetting(Settings::Key key)
{
    return Settings::global()->value(key).toString().toUtf8();
}

QSharedPointer<DataStore> zoteroCredentialStore()
{
    return IDatabaseService::instance()->dataStore();
}

void recordZoteroGrantOutcome(bool succeeded)
{
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    auto *library = qobject_cast<LocalDataStore *>(store.data());
    EventUtils::recordZoteroAuthorizationFinished(
            library ? library->eventLog() : EventLog::noOpLog(), succeeded);
}

} // namespace

ZoteroAuthenticator::ZoteroAuthenticator(QNetworkAccessManager *manager, QObject *parent)
    : ZoteroAuthenticator(zoteroOAuthClientSetting(Settings::Zotero_OAuthClientId).constData(),
                          zoteroOAuthClientSetting(Settings::Zotero_OAuthClientSecret).constData(),
                          manager, parent)
{ }

ZoteroAuthenticator::ZoteroAuthenticator(const char *clientIdentifier,
                                         const char *clientSharedSecret,
                                         QNetworkAccessManager *manager, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
{
    Q_CHECK_PTR(manager);
    const QString identifier = QString::fromUtf8(clientIdentifier);
    const QString secret = QString::fromUtf8(clientSharedSecret);
    m_hasClient = !identifier.isEmpty() && !secret.isEmpty();

    m_oauth = new QOAuth1(identifier, secret, m_manager, this);
    connect(m_oauth, &QAbstractOAuth::authorizeWithBrowser, this,
            &ZoteroAuthenticator::authorizeWithBrowserAddPermissions, Qt::QueuedConnection);
    m_oauth->setAuthorizationUrl(zoteroOAuthEndpoint(QStringLiteral("/oauth/authorize")));
    m_oauth->setTemporaryCredentialsUrl(zoteroOAuthEndpoint(QStringLiteral("/oauth/request")));
    m_oauth->setTokenCredentialsUrl(zoteroOAuthEndpoint(QStringLiteral("/oauth/access")));

    QUrl callback;
    callback.setScheme(QStringLiteral("corvanta"));
    callback.setHost(CorvantaUrl::zoteroApiAuthenticationHost());
    callback.setPath(QStringLiteral("/"));
    m_replyHandler = new OAuthLinkReplyHandler(callback, this);
    m_oauth->setReplyHandler(m_replyHandler);

    // Notes, at the moment of the report, where each set of tokens came from.
    connect(
            m_replyHandler, &QAbstractOAuthReplyHandler::tokensReceived, this,
            [this] { m_tokensFromService.enqueue(!m_handingOnCallback); }, Qt::DirectConnection);
    connect(m_replyHandler, &QAbstractOAuthReplyHandler::tokensReceived, this,
            &ZoteroAuthenticator::onTokensReceived, Qt::QueuedConnection);
    connect(m_oauth, &QAbstractOAuth::granted, this, &ZoteroAuthenticator::onGranted,
            Qt::QueuedConnection);
    connect(m_oauth, &QOAuth1::tokenSecretChanged, this, &ZoteroAuthenticator::secretTokenChanged,
            Qt::QueuedConnection);
    connect(m_oauth, &QAbstractOAuth::requestFailed, this, &ZoteroAuthenticator::requestFailed);
}

ZoteroAuthenticator::~ZoteroAuthenticator() = default;

QUrl ZoteroAuthenticator::addZoteroVersion(const QUrl &url)
{
    QUrl versioned = url;
    QUrlQuery query(versioned);
    query.addQueryItem(QStringLiteral("v"), QString::number(ZoteroApiRequest::apiVersion()));
    versioned.setQuery(query);
    return versioned;
}

void ZoteroAuthenticator::getCredentialsFromApiAndSave()
{
    if (settingsHaveCredentials())
        LOG << "Authenticate called even though credentials are available.";
    if (!m_hasClient) {
        // No registration with the Zotero web site: refused as the site
        // would refuse an unknown client, after the caller's call returns.
        LOG << "ZoteroAuthenticator: no Zotero OAuth client identifier or shared secret is set";
        QTimer::singleShot(0, this, &ZoteroAuthenticator::failGrant);
        return;
    }
    m_stage = GrantStage::TemporaryCredentials;
    m_savedTokenSecret.clear();
    m_oauth->grant();
}

void ZoteroAuthenticator::authorizeWithBrowserAddPermissions(QUrl url)
{
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("notes_access"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("library_access"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("write_access"), QStringLiteral("1"));
    url.setQuery(query);
    if (m_stage == GrantStage::TemporaryCredentials)
        m_stage = GrantStage::Authorization;
    emit authorizeWithBrowser(url);
}

void ZoteroAuthenticator::setReceveidOAuth1Callback(const QString &text)
{
    LOG << "Callback using Corvanta link received";
    const bool authorizing = m_stage == GrantStage::Authorization;
    // The link's values are for this object alone: the client would take
    // them as new temporary credentials and ask for authorisation again. It
    // listens to the handler again from its token request on.
    if (authorizing)
        disconnect(m_replyHandler, &QAbstractOAuthReplyHandler::tokensReceived, m_oauth, nullptr);
    const int reported = m_tokensFromService.size();
    m_handingOnCallback = true;
    m_replyHandler->setReceivedOAuth1Callback(text);
    m_handingOnCallback = false;
    // The handler takes only the link of the grant in progress; after its
    // values have been seen, the grant goes on to the token credentials.
    if (authorizing && m_tokensFromService.size() > reported)
        QMetaObject::invokeMethod(this, &ZoteroAuthenticator::onGranted, Qt::QueuedConnection);
}

void ZoteroAuthenticator::secretTokenChanged(const QString &secret)
{
    // Only the temporary credentials' secret is carried across the callback:
    // one a link brought along must not sign the token request.
    if (!secret.isEmpty() && m_stage == GrantStage::TemporaryCredentials)
        m_savedTokenSecret = secret;
}

void ZoteroAuthenticator::onGranted()
{
    // The user has granted access; the token credentials are still to be
    // asked for with the verifier. The temporary token stays with the client
    // and is never stored. The client itself reports granted() once the
    // token credentials have come: nothing is left to do then.
    if (m_stage != GrantStage::Authorization)
        return;
    m_stage = GrantStage::TokenCredentials;
    m_oauth->setTokenSecret(m_savedTokenSecret);
    m_oauth->continueGrantWithVerifier(m_replyHandler->oauthVerifier());
}

void ZoteroAuthenticator::onTokensReceived(const QVariantMap &values)
{
    const bool fromService = !m_tokensFromService.isEmpty() && m_tokensFromService.dequeue();
    const bool tokenCredentials = fromService && m_stage == GrantStage::TokenCredentials;
    const bool complete
            = values.contains(ZoteroUserIdValue) && values.contains(ZoteroTokenSecretValue);
    if (tokenCredentials)
        m_stage = GrantStage::Idle;
    if (!complete) {
        LOG << "ZoteroAuthenticator: tokens received without userId or without "
               "oauth_token_secret";
        return;
    }
    if (!tokenCredentials) {
        // A link, or a reply outside the grant's last step, cannot bind the
        // library to an account.
        LOG << "ZoteroAuthenticator: credentials outside the token credentials reply ignored";
        return;
    }
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    if (store) {
        store->writeSetting(s_userIdSettingsKey, values.value(ZoteroUserIdValue));
        store->writeSetting(s_apiKey, values.value(ZoteroTokenSecretValue));
    }
    emit authorizationSucceeded();
    LOG << "ZoteroAuthenticator: tokens received, authenticationSucceeded";
    recordZoteroGrantOutcome(true);
}

void ZoteroAuthenticator::requestFailed(QAbstractOAuth::Error error)
{
    const QMetaObject &meta = QAbstractOAuth::staticMetaObject;
    const QMetaEnum errors = meta.enumerator(meta.indexOfEnumerator("Error"));
    LOG << "ZoteroAuthenticator requestFailed:" << errors.valueToKey(int(error));
    failGrant();
}

void ZoteroAuthenticator::failGrant()
{
    m_stage = GrantStage::Idle;
    recordZoteroGrantOutcome(false);
    deleteCredentialsFromSettings();
    emit authenticationFailed();
}

bool ZoteroAuthenticator::settingsHaveCredentials() const
{
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    return store && store->readSetting(s_userIdSettingsKey).isValid()
            && store->readSetting(s_apiKey).isValid();
}

QString ZoteroAuthenticator::userId() const
{
    return storedUserId();
}

QByteArray ZoteroAuthenticator::apiKey() const
{
    return storedApiKey();
}

QString ZoteroAuthenticator::storedUserId()
{
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    return store ? store->readSetting(s_userIdSettingsKey).toString() : QString();
}

QByteArray ZoteroAuthenticator::storedApiKey()
{
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    return store ? store->readSetting(s_apiKey).toByteArray() : QByteArray();
}

void ZoteroAuthenticator::deleteCredentialsFromSettings()
{
    LOG << "ZoteroAuthenticator: deleting credentials from settings";
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    if (!store)
        return;
    store->writeSetting(s_userIdSettingsKey, QVariant());
    store->writeSetting(s_apiKey, QVariant());
}

void ZoteroAuthenticator::forgetCredentials()
{
    m_oauth->setTokenCredentials(QString(), QString());
}

bool ZoteroAuthenticator::readZoteroApiSyncEnabled() const
{
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    return store && store->readSetting(Settings::Zotero_ApiSyncEnabled).toBool();
}

void ZoteroAuthenticator::writeZoteroApiSyncEnabled(bool enabled)
{
    const QSharedPointer<DataStore> store = zoteroCredentialStore();
    if (store)
        store->writeSetting(Settings::Zotero_ApiSyncEnabled, enabled);
}

#include "moc_ZoteroAuthenticator.cpp"
