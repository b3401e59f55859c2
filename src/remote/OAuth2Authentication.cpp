#include "remote/OAuth2Authentication.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QtDebug>

#include "libCorvanta/JsonUtils.h"
#include "network/NetworkAccess.h"
#include "remote/ApiRequest.h"
#include "remote/ApplicationOAuth2.h"
#include "remote/OpenApiQueryFactory.h"
#include "shared/account/OAuth2Session.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

OAuth2Authentication::OAuth2Authentication(QObject *parent)
    : QObject(parent)
    , m_manager(NetworkAccess::sharedNetworkAccess())
{
    static const bool registered = [] {
        qRegisterMetaType<OAuth2Authentication::OAuth2Tokens>("OAuth2Authentication::OAuth2Tokens");
        qRegisterMetaType<ApiError>("ApiError");
        qRegisterMetaType<QNetworkReply::NetworkError>("QNetworkReply::NetworkError");
        return true;
    }();
    Q_UNUSED(registered)
}

OAuth2Authentication::~OAuth2Authentication()
{
    QMutexLocker locker(&m_lock);
    if (m_currentReply)
        disconnect(m_currentReply.data(), nullptr, this, nullptr);
}

QString OAuth2Authentication::clientId()
{
    return Settings::global()->value(Settings::CorvantaWeb_OAuth2ClientId).toString();
}

QString OAuth2Authentication::clientSecret()
{
    return Settings::global()->value(Settings::CorvantaWeb_OAuth2ClientSecret).toString();
}

void OAuth2Authentication::addClientInformation(QUrl *url)
{
    QUrlQuery query(*url);
    query.addQueryItem(QStringLiteral("client_id"), clientId());
    query.addQueryItem(QStringLiteral("client_secret"), clientSecret());
    url->setQuery(query);
}

bool isValidEmail(const QString &email)
{
    const int at = email.indexOf(QLatin1Char('@'));
    return at > 0 && at < email.size() - 1;
}

void OAuth2Authentication::validate(const QString &email, const QString &password)
{
    if (!isValidEmail(email))
        qWarning() << "Trying to authenticate with invalid email" << email;
    if (password.isEmpty())
        qWarning() << "Trying to authenticate with empty password";

    const QByteArray body = ApiRequest::encodeForm({
            {QStringLiteral("client_id"), clientId()},
            {QStringLiteral("client_secret"), clientSecret()},
            {QStringLiteral("username"), email},
            {QStringLiteral("password"), password},
            {QStringLiteral("grant_type"), QStringLiteral("password")},
            {QStringLiteral("scope"), QStringLiteral("all")},
    });
    post(body, Grant::Password, QString());
}

void OAuth2Authentication::validateAndSave(const QString &email, const QString &password)
{
    disconnect(this, &OAuth2Authentication::validCredentials, this,
               &OAuth2Authentication::saveCredentials);
    connect(this, &OAuth2Authentication::validCredentials, this,
            &OAuth2Authentication::saveCredentials);
    validate(email, password);
}

void OAuth2Authentication::renewAccessToken()
{
    if (isRunning())
        return;
    const QString refreshToken = ApplicationOAuth2::session().refreshToken();
    const QByteArray body = ApiRequest::encodeForm({
            {QStringLiteral("client_id"), clientId()},
            {QStringLiteral("client_secret"), clientSecret()},
            {QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
            {QStringLiteral("refresh_token"), refreshToken},
    });
    post(body, Grant::RefreshToken, refreshToken);
}

void OAuth2Authentication::post(const QByteArray &body, Grant grant,
                                const QString &sentRefreshToken)
{
    QNetworkRequest request(OpenApiQueryFactory::createRequestUrl(&ApplicationOAuth2::session(),
                                                                  QStringLiteral("/oauth/token/")));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setRawHeader("User-Agent", NetworkAccess::userAgent().toLatin1());
    QNetworkReply *posted = m_manager->post(request, body);
    if (grant == Grant::Password) {
        LOG_VERBOSE << "Authentication POST";
        LOG_VERBOSE << "Url:" << posted->url().toString();
    }

    const NetworkReply::Pointer reply = NetworkReply::create(posted);
    connect(reply.data(), &NetworkReply::finished, this, &OAuth2Authentication::requestFinished);
    connect(reply.data(), &QObject::destroyed, this, &OAuth2Authentication::cleanupNetworkReply);

    NetworkReply::Pointer replaced;
    {
        QMutexLocker locker(&m_lock);
        replaced = m_currentReply;
        m_currentReply = reply;
        m_currentGrant = grant;
        m_sentRefreshToken = sentRefreshToken;
    }
    if (replaced && replaced != reply) {
        // Cut first, so the aborted request announces nothing.
        disconnect(replaced.data(), nullptr, this, nullptr);
        replaced->cancel();
    }
}

bool OAuth2Authentication::isRunning()
{
    QMutexLocker locker(&m_lock);
    return m_currentReply && m_currentReply->isRunning();
}

void OAuth2Authentication::requestFinished()
{
    auto *finishedReply = qobject_cast<NetworkReply *>(sender());
    if (!finishedReply)
        return;
    // Held until the outcome is announced.
    const NetworkReply::Pointer reply(finishedReply);
    disconnect(finishedReply, nullptr, this, nullptr);
    Grant grant = Grant::Password;
    QString sentRefreshToken;
    {
        QMutexLocker locker(&m_lock);
        if (m_currentReply == reply) {
            grant = m_currentGrant;
            sentRefreshToken = m_sentRefreshToken;
            m_currentReply.reset();
            m_sentRefreshToken.clear();
        }
    }

    const QByteArray body = reply->content() ? reply->content()->readAll() : QByteArray();
    const int status = reply->httpStatus();
    bool parsed = false;
    const QVariantMap object = JsonUtils::parseObject(body, &parsed);
    const QString accessToken = object.value(QStringLiteral("access_token")).toString();
    if (status == 200 && parsed && !accessToken.isEmpty()) {
        OAuth2Tokens tokens {accessToken, object.value(QStringLiteral("refresh_token")).toString()};
        if (grant == Grant::RefreshToken) {
            // A renewal that names no new refresh token leaves the current
            // one in force; an empty one would sign the user out silently.
            if (tokens.refreshToken.isEmpty())
                tokens.refreshToken = sentRefreshToken;
            else if (tokens.refreshToken != sentRefreshToken)
                storeRenewedRefreshToken(sentRefreshToken, tokens.refreshToken);
        }
        emit validCredentials(tokens);
        return;
    }

    // Also a 200 without an access token: the session is left as it is.
    reply->logResponse(body);
    if (status == 400 || status == 401) {
        const QString message
                = parsed ? object.value(QStringLiteral("error_description")).toString() : QString();
        emit invalidCredentials(ApiError(NetworkError(reply), ApiError::AuthFailed, message));
        return;
    }
    const QNetworkReply::NetworkError code = reply->internalReply()
            ? reply->internalReply()->error()
            : QNetworkReply::UnknownNetworkError;
    emit networkProblem(code, reply->errorString());
}

void OAuth2Authentication::saveCredentials(const OAuth2Authentication::OAuth2Tokens &oAuth2Tokens)
{
    OAuth2Session &session = ApplicationOAuth2::session();
    session.setAccessToken(oAuth2Tokens.accessToken);
    session.setRefreshToken(oAuth2Tokens.refreshToken);
}

void OAuth2Authentication::cleanupNetworkReply(QObject *obj)
{
    QMutexLocker locker(&m_lock);
    if (m_currentReply.data() == obj)
        m_currentReply.reset();
}

void OAuth2Authentication::storeRenewedRefreshToken(const QString &sent, const QString &renewed)
{
    if (sent.isEmpty())
        return;
    // Only the stored sign-in that was renewed: a token given for this run
    // alone, or a sign-in the user chose not to keep, stays out of the file.
    DatabaseSettingStoreEncrypted credentials;
    if (credentials.readRefreshToken() != sent)
        return;
    credentials.writeRefreshToken(renewed);
    if (!credentials.sync())
        LOG << "The renewed sign-in could not be stored yet; it stays pending";
}

#include "moc_OAuth2Authentication.cpp"
