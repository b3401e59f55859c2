#include "Account.h"

#include "libCorvanta/StringUtils.h"
#include "shared/account/DefaultEndpoints.h"
#include "shared/jobs/LockOrder.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>

QString Account::m_emailSession;
QString Account::m_profileUuidSession;

namespace {

// The run-only account is set on the GUI thread and read by workers (sync,
// imports, backups) building their account.
QMutex &sessionMutex()
{
    static QMutex mutex;
    return mutex;
}

const char DATABASE_KEY[] = "%1@%2";

const QRegularExpression &newFormatRegex()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}@.*"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

const QRegularExpression &newMonitorFormatRegex()
{
    static const QRegularExpression pattern(
        QStringLiteral("^[a-f0-9]{8}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{4}-[a-f0-9]{12}-monitor.*"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

} // namespace

Account::Account()
{
    setServer(defaultServer());
}

Account::Account(const QString &email, const QString &serverHost)
    : m_email(email)
{
    setServer(serverHost);
}

Account::Account(const QString &email, const QUrl &serverUrl)
    : m_email(email)
    , m_serverUrl(serverUrl)
{
}

Account Account::accountFromUserUuidServer(const QString &profileUuid, const QString &serverHost)
{
    Account account;
    account.setServer(serverHost);
    account.setProfileUuid(profileUuid);
    return account;
}

Account Account::fromSettings()
{
    Account account;
    account.setServer(Settings::global()->value(Settings::CorvantaWeb_Server).toString());
    {
        // Copies of their own: the GUI thread may replace the strings.
        LockOrder::MutexLocker locker(&sessionMutex());
        if (!m_emailSession.isEmpty()) {
            account.setEmail(StringUtils::unsharedCopy(m_emailSession));
            account.setProfileUuid(StringUtils::unsharedCopy(m_profileUuidSession));
            return account;
        }
    }
    const DatabaseSettingStoreEncrypted credentials;
    account.setEmail(credentials.readEmail());
    account.setProfileUuid(credentials.readUserUuid());
    return account;
}

void Account::init(const QString &serverHost)
{
    setServer(serverHost);
}

void Account::setServer(const QString &host)
{
    m_serverUrl = urlFromHostSetting(host);
}

QUrl Account::urlFromHostSetting(const QString &value)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    if (value.contains(QLatin1String("://"))) {
        const QUrl given(value, QUrl::StrictMode);
        const QString host = given.host(QUrl::FullyDecoded);
        url.setHost(host, QUrl::DecodedMode);
        url.setPort(given.port());
        const bool loopback = host == QLatin1String("127.0.0.1")
                || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
        if (given.scheme() == QLatin1String("http") && loopback && given.port() != -1)
            url.setScheme(QStringLiteral("http"));
        return url;
    }
    // "host:port" names a server on a port of its own.
    static const QRegularExpression withPort(QStringLiteral("^([^:]+):(\\d{1,5})$"));
    const QRegularExpressionMatch match = withPort.match(value);
    if (match.hasMatch()) {
        url.setHost(match.captured(1), QUrl::DecodedMode);
        url.setPort(match.captured(2).toInt());
        return url;
    }
    url.setHost(value, QUrl::DecodedMode);
    return url;
}

QString Account::server() const
{
    return m_serverUrl.host(QUrl::FullyDecoded);
}

QString Account::serverUrl() const
{
    return m_serverUrl.toString(QUrl::FullyEncoded);
}

QString Account::scheme() const
{
    return QStringLiteral("https");
}

QString Account::oapi2ServerUrl() const
{
    return serverFromSettings(Settings::CorvantaWeb_OpenApiServer, m_serverUrl);
}

QString Account::serverFromSettings(int key, const QUrl &reference)
{
    Q_UNUSED(reference)
    // Not the reference's scheme: an account of a local stand-in must not
    // carry plain HTTP over to another host.
    const QUrl url = urlFromHostSetting(
            Settings::global()->value(static_cast<Settings::Key>(key)).toString());
    return url.toString(QUrl::FullyEncoded);
}

QString Account::toString() const
{
    return m_email + QLatin1Char('-') + server();
}

QByteArray Account::uniqueIdentifier() const
{
    return QCryptographicHash::hash(toString().toUtf8(), QCryptographicHash::Sha1);
}

bool Account::isSameAs(const Account &other) const
{
    return m_profileUuid == other.m_profileUuid && m_email == other.m_email && server() == other.server();
}

bool Account::isLiveAccount() const
{
    return server() == DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web);
}

QString Account::obsoleteDatabaseKey() const
{
    return QString::fromLatin1(DATABASE_KEY).arg(m_email, server());
}

QString Account::newDatabaseKey() const
{
    return QString::fromLatin1(DATABASE_KEY).arg(m_profileUuid, server());
}

QString Account::databaseKey() const
{
    const QString obsolete = obsoleteDatabaseKey();
    if (QFileInfo::exists(Locations::localDatabaseFilePath(Locations::dataLocation(), obsolete)))
        return obsolete;
    return newDatabaseKey();
}

bool Account::isNewFormatDatabaseKey(const QString &fileName)
{
    return newFormatRegex().match(fileName).hasMatch();
}

bool Account::isNewFormatMonitorDatabaseKey(const QString &fileName)
{
    return newMonitorFormatRegex().match(fileName).hasMatch();
}

void Account::setEmailSession(const QString &email)
{
    LockOrder::MutexLocker locker(&sessionMutex());
    m_emailSession = email;
}

void Account::setProfileUuidSession(const QString &uuid)
{
    LockOrder::MutexLocker locker(&sessionMutex());
    m_profileUuidSession = uuid;
}

QString Account::emailSession()
{
    LockOrder::MutexLocker locker(&sessionMutex());
    return StringUtils::unsharedCopy(m_emailSession);
}

QString Account::profileUuidSession()
{
    LockOrder::MutexLocker locker(&sessionMutex());
    return StringUtils::unsharedCopy(m_profileUuidSession);
}

void Account::deleteSession()
{
    LockOrder::MutexLocker locker(&sessionMutex());
    m_emailSession.clear();
    m_profileUuidSession.clear();
}

void Account::deleteCredentialsFromSettings(Settings *settings)
{
    settings->remove(Settings::CorvantaWeb_UserUuid);
    settings->remove(Settings::CorvantaWeb_UserEmail);
    settings->remove(Settings::CorvantaWeb_OAuth2RefreshToken);
}

QString Account::devServer()
{
    return DefaultEndpoints::endpoint(DefaultEndpoints::Staging, DefaultEndpoints::Web);
}

QString Account::defaultServer()
{
    return DefaultEndpoints::endpoint(DefaultEndpoints::Live, DefaultEndpoints::Web);
}
