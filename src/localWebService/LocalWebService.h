#pragma once

#include <QHash>
#include <QString>

#include <memory>

#include "remote/WebServiceExchange.h"
#include "shared/sqlite/SqliteDatabase.h"

class LocalWebServiceAccount;

// The web service for running on this machine: accounts that sign in with an
// e-mail address and password, each with its own library (see
// WebServiceLibrary and WebServiceAnnotations), kept in one SQLite file in a
// private folder. Every request that changes something is committed in its
// own transaction before it is answered.
class LocalWebService
{
public:
    static const qint64 MaxFileSize = 52428800; // 50 MiB
    // Bodies of the routes that take no file.
    static const qint64 MaxRecordSize = qint64(8) * 1024 * 1024;
    static const int PasswordIterations = 100000;

    LocalWebService();
    ~LocalWebService();

    // Opens or creates the state in the folder; false with a message naming
    // the file when it cannot be read. An unreadable file is left as it is.
    bool open(const QString &folder, QString *error);
    QString databasePath() const { return m_databasePath; }

    WebServiceAnswer answer(const WebServiceCall &call);

    // The body limit of a request on the path.
    static qint64 bodyLimit(const QByteArray &path);
    // A JSON error answer, the form every refusal of the service takes.
    static WebServiceAnswer error(int status, const QString &error,
                                  const QString &description = QString());

    // How long an access token lives, in seconds (its expires_in).
    void setAccessTokenLifetime(int seconds) { m_accessTokenLifetime = seconds; }
    // The refusal of a call whose headers already show it cannot be served
    // (no valid access token), given before its body is read; false when
    // the call may go on.
    bool refusesBeforeBody(const WebServiceCall &call, WebServiceAnswer *refusal) const;

private:
    struct Token
    {
        QString account;
        QString kind; // "access" or "refresh"
        qint64 expires = 0; // seconds since the epoch; 0 for refresh tokens
        QByteArray parent; // an access token's refresh token digest
    };

    WebServiceAnswer signIn(const WebServiceCall &call);
    WebServiceAnswer serveAccount(LocalWebServiceAccount *account, const WebServiceCall &call);
    WebServiceAnswer issueTokens(const QString &accountId, const QString &refreshToken);

    bool createSchema();
    bool loadAccounts();
    LocalWebServiceAccount *loadAccount(const QString &id, const QString &email);
    LocalWebServiceAccount *accountOf(const WebServiceCall &call) const;
    QString newToken(const QString &accountId, const QString &kind,
                     const QByteArray &parent = QByteArray());
    // Drops the access tokens a refresh token gave out before.
    bool retireAccessTokens(const QByteArray &refreshDigest);
    static QByteArray tokenDigest(const QString &token);

    SqliteDatabase::Pointer m_database;
    QString m_databasePath;
    QString m_folder;
    QHash<QString, std::shared_ptr<LocalWebServiceAccount>> m_accounts; // by account id
    QHash<QString, QString> m_accountIdsByEmail;
    // By token digest.
    QHash<QByteArray, Token> m_tokens;
    int m_accessTokenLifetime = 3600;
};
