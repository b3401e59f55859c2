#include "localWebService/LocalWebService.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QUrlQuery>
#include <QUuid>

#include "httpServer/RefusedRequestLog.h"
#include "libCorvanta/JsonUtils.h"
#include "localWebService/LocalWebServiceAccount.h"
#include "remote/WebServiceFiles.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"

namespace LocalWebServiceDetail {

QByteArray randomBytes(int count)
{
    QByteArray bytes(count, Qt::Uninitialized);
    for (int i = 0; i < count; ++i)
        bytes[i] = char(QRandomGenerator::system()->bounded(256));
    return bytes;
}

QByteArray passwordDigest(const QString &password, const QByteArray &salt)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              LocalWebService::PasswordIterations, 32);
}

// Compares in a time that does not tell how much of the digest matched.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    char difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= char(a.at(i) ^ b.at(i));
    return difference == 0;
}

// A route nobody serves: the stand-ins answer those as plain text.
bool isUnserved(const WebServiceAnswer &answer)
{
    if (answer.status != 404 && answer.status != 405)
        return false;
    for (const auto &header : answer.headers) {
        if (header.first.compare("Content-Type", Qt::CaseInsensitive) == 0)
            return header.second != "application/json";
    }
    return true;
}

// The routes the program calls at every start that have nothing behind
// them here: no account needs to move to another sign-in, the shipped
// styles are the newest this service knows, and there is no catalogue to
// look records up in (a 404, the service's answer for no match).
bool serveStartRoute(const WebServiceCall &call, WebServiceAnswer *answer)
{
    if (call.method != "GET")
        return false;
    const QByteArray path = call.path();
    if (path == "/profiles/me/migratable/" || path == "/profiles/me/migratable") {
        *answer = WebServiceAnswer::json(200, QVariantMap {{QStringLiteral("status"),
                                                            QStringLiteral("not")}});
        return true;
    }
    if ((path == "/styles/" || path == "/styles") && call.hasQuery(QStringLiteral("filter"))) {
        *answer = WebServiceAnswer::json(200, QVariantMap {{QStringLiteral("csls"),
                                                            QVariantList()}});
        return true;
    }
    if (path == "/styles/search" || path == "/styles/search/") {
        *answer = WebServiceAnswer::json(
                200, QVariantMap {{QStringLiteral("query"), call.query(QStringLiteral("query"))},
                                  {QStringLiteral("total"), 0},
                                  {QStringLiteral("offset"), 0},
                                  {QStringLiteral("csls"), QVariantList()}});
        return true;
    }
    if (path == "/metadata" || path.startsWith("/metadata/")) {
        *answer = LocalWebService::error(404, QStringLiteral("not_found"),
                                         QStringLiteral("No catalogue record matches"));
        return true;
    }
    return false;
}

void logLine(const QString &line)
{
    qInfo("%s", qPrintable(line));
}

// Files written before tokens expired lack the column: added, their old
// access tokens read as expired, their refresh tokens still work.
bool addTokenColumn(const SqliteDatabase::Pointer &database, const char *name, const char *type)
{
    SqliteQuery columns(database);
    if (!columns.exec(QStringLiteral("PRAGMA table_info(tokens)")))
        return false;
    while (columns.next()) {
        if (columns.value(1).toString() == QLatin1String(name))
            return true;
    }
    columns.finish();
    SqliteQuery alter(database);
    return alter.exec(QStringLiteral("ALTER TABLE tokens ADD COLUMN %1 %2")
                              .arg(QLatin1String(name), QLatin1String(type)));
}

} // namespace LocalWebServiceDetail

LocalWebService::LocalWebService() = default;

LocalWebService::~LocalWebService() = default;

bool LocalWebService::open(const QString &folder, QString *error)
{
    m_folder = folder;
    if (!QDir().mkpath(folder)) {
        *error = QStringLiteral("Cannot create the folder %1").arg(folder);
        return false;
    }
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_databasePath = QDir(folder).filePath(QStringLiteral("service.sqlite"));
    const bool exists = QFileInfo::exists(m_databasePath);
    // An existing file is opened as it is: never created anew over one
    // that cannot be read.
    const SqliteDatabase::OpenFlags flags = exists
            ? SqliteDatabase::OpenFlags(SqliteDatabase::ReadWrite)
            : SqliteDatabase::OpenFlags(SqliteDatabase::ReadWrite | SqliteDatabase::Create);
    m_database = SqliteDatabase::create(m_databasePath, flags, nullptr);
    if (!m_database->isReallyOpen() || !createSchema() || !loadAccounts()) {
        *error = QStringLiteral("Cannot read the service's database %1: %2")
                         .arg(QDir::toNativeSeparators(m_databasePath), m_database->errorText());
        m_database.reset();
        return false;
    }
    return true;
}

bool LocalWebService::createSchema()
{
    SqliteQuery query(m_database);
    return query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS accounts ("
                                     "id TEXT PRIMARY KEY, email TEXT NOT NULL UNIQUE, "
                                     "salt BLOB NOT NULL, digest BLOB NOT NULL)"))
            && query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS tokens ("
                                         "digest BLOB PRIMARY KEY, account TEXT NOT NULL, "
                                         "kind TEXT NOT NULL)"))
            && LocalWebServiceDetail::addTokenColumn(m_database, "expires",
                                                     "INTEGER NOT NULL DEFAULT 0")
            && LocalWebServiceDetail::addTokenColumn(m_database, "parent", "BLOB")
            && query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS records ("
                                         "account TEXT NOT NULL, kind TEXT NOT NULL, "
                                         "id TEXT NOT NULL, body TEXT NOT NULL, "
                                         "PRIMARY KEY (account, kind, id))"));
}

bool LocalWebService::loadAccounts()
{
    SqliteQuery accounts(m_database);
    if (!accounts.exec(QStringLiteral("SELECT id, email FROM accounts")))
        return false;
    QList<QPair<QString, QString>> found;
    while (accounts.next())
        found.append({accounts.value(0).toString(), accounts.value(1).toString()});
    accounts.finish();
    for (const auto &account : qAsConst(found)) {
        if (!loadAccount(account.first, account.second))
            return false;
    }
    SqliteQuery tokens(m_database);
    if (!tokens.exec(QStringLiteral("SELECT digest, account, kind, expires, parent FROM tokens")))
        return false;
    while (tokens.next())
        m_tokens.insert(tokens.value(0).toByteArray(),
                        {tokens.value(1).toString(), tokens.value(2).toString(),
                         tokens.value(3).toLongLong(), tokens.value(4).toByteArray()});
    return true;
}

LocalWebServiceAccount *LocalWebService::loadAccount(const QString &id, const QString &email)
{
    auto account = std::make_shared<LocalWebServiceAccount>(
            id, email, m_database, QDir(m_folder).filePath(QStringLiteral("files")));
    if (!account->load())
        return nullptr;
    // Documents added through this service are dated today, not on the
    // fixed day the tests' stand-ins start from.
    account->library.setFollowsRealClock(true);
    account->setJournal(account.get());
    m_accounts.insert(id, account);
    m_accountIdsByEmail.insert(email, id);
    return account.get();
}

QByteArray LocalWebService::tokenDigest(const QString &token)
{
    return QCryptographicHash::hash(token.toLatin1(), QCryptographicHash::Sha256);
}

QString LocalWebService::newToken(const QString &accountId, const QString &kind,
                                  const QByteArray &parent)
{
    QString token = QString::fromLatin1(LocalWebServiceDetail::randomBytes(32).toBase64(
            QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    // Only a digest is kept: the file alone signs nobody in.
    const QByteArray digest = tokenDigest(token);
    // Access tokens live as long as expires_in says; refresh tokens until
    // they are used for new access tokens no more.
    const qint64 expires = kind == QLatin1String("access")
            ? QDateTime::currentSecsSinceEpoch() + m_accessTokenLifetime
            : 0;
    SqliteQuery query(m_database);
    if (!query.prepare(QStringLiteral("INSERT INTO tokens (digest, account, kind, expires, parent) "
                                      "VALUES (:digest, :account, :kind, :expires, :parent)"))
        || !query.bindValue(":digest", digest) || !query.bindValue(":account", accountId)
        || !query.bindValue(":kind", kind) || !query.bindValue(":expires", expires)
        || !query.bindValue(":parent", parent) || !query.exec())
        return QString();
    m_tokens.insert(digest, {accountId, kind, expires, parent});
    return token;
}

bool LocalWebService::retireAccessTokens(const QByteArray &refreshDigest)
{
    SqliteQuery query(m_database);
    if (!query.prepare(QStringLiteral("DELETE FROM tokens WHERE kind = 'access' AND parent = :p"))
        || !query.bindValue(":p", refreshDigest) || !query.exec())
        return false;
    for (auto it = m_tokens.begin(); it != m_tokens.end();) {
        if (it->kind == QLatin1String("access") && it->parent == refreshDigest)
            it = m_tokens.erase(it);
        else
            ++it;
    }
    return true;
}

bool LocalWebService::refusesBeforeBody(const WebServiceCall &call, WebServiceAnswer *refusal) const
{
    const QByteArray path = call.path();
    if (path == "/oauth/token/" || path == "/oauth/token" || accountOf(call))
        return false;
    *refusal = error(401, QStringLiteral("invalid_token"),
                     QStringLiteral("A valid access token is needed"));
    return true;
}

qint64 LocalWebService::bodyLimit(const QByteArray &path)
{
    return path.startsWith(WebServiceFiles::filesPath()) ? MaxFileSize : MaxRecordSize;
}

WebServiceAnswer LocalWebService::error(int status, const QString &error,
                                        const QString &description)
{
    return WebServiceAnswer::json(status,
                                  QVariantMap {{QStringLiteral("error"), error},
                                               {QStringLiteral("error_description"), description}});
}

LocalWebServiceAccount *LocalWebService::accountOf(const WebServiceCall &call) const
{
    const QByteArray authorization = call.header("authorization");
    if (!authorization.startsWith("Bearer "))
        return nullptr;
    const auto token
            = m_tokens.constFind(tokenDigest(QString::fromLatin1(authorization.mid(7).trimmed())));
    if (token == m_tokens.cend() || token->kind != QLatin1String("access")
        || token->expires <= QDateTime::currentSecsSinceEpoch())
        return nullptr;
    return m_accounts.value(token->account).get();
}

WebServiceAnswer LocalWebService::answer(const WebServiceCall &call)
{
    const QByteArray path = call.path();
    const QString shownPath = RefusedRequestLog::logSafe(QString::fromUtf8(path));
    if (call.body.size() > bodyLimit(path)) {
        LocalWebServiceDetail::logLine(QStringLiteral("Body too large: %1 %2")
                                               .arg(QString::fromLatin1(call.method), shownPath));
        return error(413, QStringLiteral("too_large"));
    }
    if (path == "/oauth/token/" || path == "/oauth/token") {
        if (call.method != "POST")
            return error(405, QStringLiteral("method_not_allowed"));
        WebServiceAnswer answer;
        bool stored = true;
        {
            SqlTransaction transaction(m_database);
            answer = signIn(call);
            if (answer.status != 200)
                transaction.rollback();
            stored = transaction.end() || answer.status != 200;
        }
        if (!stored) {
            // Accounts and tokens as the file has them: none of this sign-in.
            m_accounts.clear();
            m_accountIdsByEmail.clear();
            m_tokens.clear();
            loadAccounts();
            return error(503, QStringLiteral("storage_failed"));
        }
        return answer;
    }
    LocalWebServiceAccount *account = accountOf(call);
    if (!account) {
        LocalWebServiceDetail::logLine(QStringLiteral("Not signed in: %1 %2")
                                               .arg(QString::fromLatin1(call.method), shownPath));
        return error(401, QStringLiteral("invalid_token"),
                     QStringLiteral("A valid access token is needed"));
    }
    return serveAccount(account, call);
}

WebServiceAnswer LocalWebService::serveAccount(LocalWebServiceAccount *account,
                                               const WebServiceCall &call)
{
    const QString shownPath = RefusedRequestLog::logSafe(QString::fromUtf8(call.path()));
    WebServiceAnswer answer;
    if (LocalWebServiceDetail::serveStartRoute(call, &answer))
        return answer;
    bool stored = true;
    {
        SqlTransaction transaction(m_database);
        answer = account->answer(call);
        if (account->takeWriteFailure())
            transaction.rollback();
        stored = transaction.end();
    }
    if (!stored) {
        // The answer must not confirm a change the file does not hold:
        // the account is read back as the file has it.
        LocalWebServiceDetail::logLine(QStringLiteral("Could not store: %1 %2")
                                               .arg(QString::fromLatin1(call.method), shownPath));
        const QString id = account->id();
        const QString email = account->email();
        m_accounts.remove(id);
        loadAccount(id, email);
        return error(503, QStringLiteral("storage_failed"));
    }
    if (LocalWebServiceDetail::isUnserved(answer)) {
        LocalWebServiceDetail::logLine(QStringLiteral("Route not served: %1 %2")
                                               .arg(QString::fromLatin1(call.method), shownPath));
        return error(answer.status, QStringLiteral("not_served"),
                     QStringLiteral("The local service does not serve %1 %2")
                             .arg(QString::fromLatin1(call.method), shownPath));
    }
    return answer;
}

WebServiceAnswer LocalWebService::signIn(const WebServiceCall &call)
{
    const QUrlQuery form(QString::fromUtf8(call.body));
    const auto value = [&form](const char *key) {
        return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded);
    };
    const QString grant = value("grant_type");
    if (grant == QLatin1String("refresh_token")) {
        const QString refreshToken = value("refresh_token");
        const QByteArray digest = tokenDigest(refreshToken);
        const auto token = m_tokens.constFind(digest);
        if (token == m_tokens.cend() || token->kind != QLatin1String("refresh"))
            return error(400, QStringLiteral("invalid_grant"), QString());
        // The access tokens it gave out before end with the new one.
        const QString account = token->account;
        if (!retireAccessTokens(digest))
            return error(503, QStringLiteral("storage_failed"));
        return issueTokens(account, refreshToken);
    }
    if (grant != QLatin1String("password"))
        return error(400, QStringLiteral("unsupported_grant_type"), QString());

    const QString email = value("username").trimmed().toLower();
    const QString password = value("password");
    const int at = email.indexOf(QLatin1Char('@'));
    if (at <= 0 || at == email.size() - 1 || password.isEmpty())
        return error(400, QStringLiteral("invalid_grant"), QString());

    const QString existing = m_accountIdsByEmail.value(email);
    if (!existing.isEmpty()) {
        SqliteQuery query(m_database);
        if (!query.prepare(QStringLiteral("SELECT salt, digest FROM accounts WHERE id = :id"))
            || !query.bindValue(":id", existing) || !query.exec() || !query.next())
            return error(503, QStringLiteral("storage_failed"));
        const QByteArray salt = query.value(0).toByteArray();
        const QByteArray digest = query.value(1).toByteArray();
        query.finish();
        // The client shows its own words for a refusal without a
        // description.
        if (!LocalWebServiceDetail::sameBytes(LocalWebServiceDetail::passwordDigest(password, salt),
                                              digest))
            return error(400, QStringLiteral("invalid_grant"), QString());
        return issueTokens(existing, QString());
    }

    // An unknown address makes an account with its own profile.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray salt = LocalWebServiceDetail::randomBytes(16);
    SqliteQuery insert(m_database);
    if (!insert.prepare(QStringLiteral("INSERT INTO accounts (id, email, salt, digest) "
                                       "VALUES (:id, :email, :salt, :digest)"))
        || !insert.bindValue(":id", id) || !insert.bindValue(":email", email)
        || !insert.bindValue(":salt", salt)
        || !insert.bindValue(":digest", LocalWebServiceDetail::passwordDigest(password, salt))
        || !insert.exec())
        return error(503, QStringLiteral("storage_failed"));
    LocalWebServiceAccount *account = loadAccount(id, email);
    if (!account)
        return error(503, QStringLiteral("storage_failed"));
    const QString name = email.left(at);
    QVariantMap profile = WebServiceLibrary::profileRecord(id, name);
    profile.insert(QStringLiteral("last_name"), QString());
    profile.insert(QStringLiteral("display_name"), name);
    profile.insert(QStringLiteral("email"), email);
    account->library.selfProfile = profile;
    account->write(QStringLiteral("profile"), QStringLiteral("me"), profile);
    if (account->takeWriteFailure())
        return error(503, QStringLiteral("storage_failed"));
    return issueTokens(id, QString());
}

WebServiceAnswer LocalWebService::issueTokens(const QString &accountId, const QString &refreshToken)
{
    const QString refresh = refreshToken.isEmpty() ? newToken(accountId, QStringLiteral("refresh"))
                                                   : refreshToken;
    const QString access = refresh.isEmpty()
            ? QString()
            : newToken(accountId, QStringLiteral("access"), tokenDigest(refresh));
    if (access.isEmpty() || refresh.isEmpty())
        return error(503, QStringLiteral("storage_failed"));
    return WebServiceAnswer::json(
            200,
            QVariantMap {{QStringLiteral("access_token"), access},
                         {QStringLiteral("refresh_token"), refresh},
                         {QStringLiteral("token_type"), QStringLiteral("bearer")},
                         {QStringLiteral("expires_in"), m_accessTokenLifetime}});
}
