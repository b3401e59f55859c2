#pragma once

#include <QObject>
#include <QString>

#include "shared/sqlite/SqliteDatabase.h"

class Account;

// Brings a database of an account from its file to a ready connection and
// reports the end of its work by finished().
class DatabaseLoader : public QObject
{
    Q_OBJECT

public:
    // The codes are fixed: the main window reacts by code.
    struct OpenError
    {
        enum Code {
            NoError = 0,
            NewerSchemaError = 1,
            UpgradeError = 2,
            LockedError = 3,
            IdMigrationError = 4,
            OpenFailedError = 5,
            // The program quit while the library loaded.
            LoadCancelledError = 6,
        };
        int code = NoError;
        QString message;
    };

    using QObject::QObject;

    // True when the load goes on and the caller must wait for finished();
    // false when finished() was already emitted during the call.
    virtual bool load(const QString &dataDirectory, const Account &account,
                      const QString &databaseName)
            = 0;
    virtual OpenError error() const = 0;
    virtual SqliteDatabase::Pointer takeDatabase() = 0;

signals:
    void finished();
    void databaseRenamed(QString newFileName);
};
