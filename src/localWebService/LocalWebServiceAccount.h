#pragma once

#include <QString>

#include "remote/WebServiceAccount.h"
#include "shared/sqlite/SqliteDatabase.h"

// One account of the local web service, whose every change is written to
// the account's rows of the service's database (within the transaction of
// the request that made it).
class LocalWebServiceAccount : public WebServiceAccount, public WebServiceJournal
{
public:
    LocalWebServiceAccount(QString id, QString email, SqliteDatabase::Pointer database,
                           const QString &contentFolder);

    // Reads the account's rows back; false when they cannot be read.
    bool load();
    void write(const QString &kind, const QString &id, const QVariant &value) override;
    // Whether a write failed since the last call.
    bool takeWriteFailure();

    QString id() const { return m_id; }
    QString email() const { return m_email; }

private:
    QString m_id;
    QString m_email;
    SqliteDatabase::Pointer m_database;
    bool m_writeFailed = false;
};
