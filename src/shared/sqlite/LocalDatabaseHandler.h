#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QString>
#include <QStringList>

class Account;

// Turns a database name into an open, prepared connection on the local disk:
// encrypted with the account's key or plain, checked for other holders, and
// filled from the schema files when new.
class LocalDatabaseHandler
{
public:
    enum OpenError {
        NoError = 0,
        DatabaseLocked = 1, // open, but another connection or process holds the database
        OpenFailed = 2,
        // The failures below leave the file as it was.
        NotWritable = 3, // the user may not write the file
        WrongKey = 4, // whole encrypted pages the account's key does not open
        Damaged = 5, // not a database: a broken header, or not whole pages
        // Some other file: text, or a database without the schema's first
        // table. Nothing is written to it.
        NotOurDatabase = 6,
    };

    static SqliteDatabase::Pointer loadDatabase(const QString &directory, const Account &account, QString name,
                                                const QStringList &schemaFiles, OpenError *error);
    static SqliteDatabase::Pointer loadUnencryptedDatabase(const QString &directory, QString name,
                                                           const QStringList &schemaFiles, OpenError *error);
    static bool unloadDatabase(SqliteDatabase::Pointer database);
    static QString settingsTableName();
    static bool removeDatabase(const QString &name);
    static void setFileSyncDisabled(bool disabled);
};
