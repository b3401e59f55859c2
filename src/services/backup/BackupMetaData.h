#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QVector>

#include <functional>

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

    using Filter = std::function<bool(const BackupMetaData &)>;

    // The "info.json" text of this backup.
    QByteArray toJson() const;
    // The text a menu shows; null for a null value.
    QString toDisplayString() const;
    // "info.json" as read, without any account check.
    static BackupMetaData fromJson(const QString &path, const QByteArray &json);
    // An old-layout folder: "info.txt" and a database named after the
    // account's e-mail address (or whose self profile is the account's).
    static BackupMetaData fromOldMetaInfo(const QString &folder, const QByteArray &infoText);
    // Fills schema and documentCount from the unkeyed database file.
    bool scanDatabaseVersion(const QString &databaseFile);
    // A zip backup of the signed-in account, else a null value.
    static BackupMetaData forFile(const QString &file);
    // A folder backup of the signed-in account, else a null value.
    static BackupMetaData forPath(const QString &folder);
    static BackupMetaData forFileOrPath(const QString &path);
    // Every backup of the signed-in account directly inside the folder; an
    // empty filter keeps all.
    static QVector<BackupMetaData> scanForBackups(const QString &folder,
                                                  const Filter &filter = Filter());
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

using BackupMetaDatas = QVector<BackupMetaData>;

Q_DECLARE_METATYPE(BackupMetaData)
