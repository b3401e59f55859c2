#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "shared/sqlite/SqliteDatabase.h"

class Account;

// What is known of one backup: when it was taken, of which account and
// library. A null timestamp stands for "not a backup".
class BackupMetaData
{
public:
    BackupMetaData() = default;
    explicit BackupMetaData(const QString &path)
        : path(path)
    { }

    // The "info.json" text of this backup.
    QByteArray toJson() const;
    // The library that is open now; a null value when none is.
    static BackupMetaData forCurrentDatabase();
    // The given library of the given account; a null value when it is not
    // open.
    static BackupMetaData forDatabase(const SqliteDatabase::Pointer &database,
                                      const Account &account);

    QString path;
    QDateTime timestamp;
    QString schema;
    QString creatorVersion;
    QString uuid;
    QString server;
    int documentCount = 0;
    bool newFormat = false;
    int format = 1;
};

Q_DECLARE_METATYPE(BackupMetaData)
