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

private:
    WebServiceAnswer signIn(const WebServiceCall &call);
    WebServiceAnswer serveAccount(LocalWebServiceAccount *account, const WebServiceCall &call);
    WebServiceAnswer issueTokens(const QString &accountId, const QString &refreshToken);

    bool createSchema();
    bool loadAccounts();
    LocalWebServiceAccount *loadAccount(const QString &id, const QString &email);
    LocalWebServiceAccount *accountOf(const WebServiceCall &call) const;
    QString newToken(const QString &accountId, const QString &kind);
    static QByteArray tokenDigest(const QString &token);

    SqliteDatabase::Pointer m_database;
    QString m_databasePath;
    QString m_folder;
    QHash<QString, std::shared_ptr<LocalWebServiceAccount>> m_accounts; // by account id
    QHash<QString, QString> m_accountIdsByEmail;
    // Token digests: the account and the kind ("access", "refresh").
    QHash<QByteArray, QPair<QString, QString>> m_tokens;
};
