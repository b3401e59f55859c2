#pragma once

#include <QSet>
#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "services/backup/BackupMetaData.h"
#include "services/backup/BackupServiceJob.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteDatabase.h"

// Puts a backup (a zip file or a slot folder) in place of the signed-in
// user's library. The backup's library is upgraded, repaired, cleaned of
// shared groups and sync state and checked on a copy first; the library and
// the watched-folder database are replaced only once that copy is sound.
class RestoreJob : public BackupServiceJob
{
    Q_OBJECT

public:
    // CheckOnly runs every check of a restore on a copy and replaces
    // nothing: a backup is known to be usable before anything depends on it.
    enum Mode { Restore, CheckOnly };

    explicit RestoreJob(const QString &path, Mode mode = Restore);
    ~RestoreJob() override;

    void exec() override;
    bool doRestore();
    // Takes the entries of a backup out of a zip file into a private
    // temporary folder, each under its bare name.
    bool unzipContent();

signals:
    void message(const QString &msg);
    void succeeded();
    void failed();

private:
    // unzipContent() but for removing what it wrote when it fails.
    bool extractContent();
    // Copies the backup's library into a folder beside the target, lets the
    // loader upgrade and repair it, cleans it and checks it; the path of the
    // prepared file, empty on failure, with what the user is to be told in
    // problem when it is more than that the restore failed.
    QString prepareLibrary(const QString &source, QTemporaryDir *staging, QString *problem);
    bool prepareCopy(const QString &copy, const QString &folder, QString *problem);
    // The files the library this restore replaces links: the user attached
    // them on this machine, whatever became of them since the backup.
    static QSet<QString> filesLinkedHere(const Account &account, const SqlDatabaseKey &key);
    // Why the library may not replace the account's, by what the file itself
    // records of its owner; empty when it may. keyed: the file was encrypted
    // before it was loaded, so it opened with the account's own key.
    static QString ownerProblem(const SqliteDatabase::Pointer &database, const Account &account,
                                bool keyed);
    // Puts a prepared file in place of the target, in one rename.
    static bool replaceDatabaseFile(const QString &prepared, const QString &target);
    // Moves a database file and its write-ahead log out of the target's
    // place, and back again.
    static bool setAsideDatabaseFile(const QString &target, const QString &aside);
    static bool putBackDatabaseFile(const QString &aside, const QString &target);

    QString m_path;
    Mode m_mode;
    std::unique_ptr<QTemporaryDir> m_extractionFolder;
    BackupMetaData m_metaData;
    // What the user is told when the zip was refused before extraction.
    QString m_unzipProblem;
};
