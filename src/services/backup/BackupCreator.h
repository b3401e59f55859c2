#pragma once

#include <QByteArray>
#include <QString>

#include "services/backup/BackupServiceJob.h"
#include "shared/account/Account.h"
#include "shared/sqlite/SqliteDatabase.h"

class QIODevice;

// Writes one backup of the open library: the watched-folder database, the
// metadata and an online copy of the library database. Without a target
// path it rotates the slot folders and writes into slot 1. Subclasses say
// where the entries go.
class BackupCreator : public BackupServiceJob
{
    Q_OBJECT

public:
    explicit BackupCreator(const QString &path);
    ~BackupCreator() override;

    void exec() override;
    bool createBackup();
    // Moves every slot folder one number up, dropping what slot 6 held.
    bool doBackupRotation();
    bool backupToTempDatabase(const QString &tempPath);
    QByteArray createInfoFile();

    QString path() const { return m_path; }
    // The library to copy instead of the one the database service holds: an
    // upgrade during a load backs up a library nothing holds yet.
    void setLibrary(const SqliteDatabase::Pointer &library) { m_library = library; }
    // The signed-in account the backup's description names, read by the
    // caller before the job starts: the job's thread never opens the
    // sign-in store, which the GUI thread may be writing.
    void setAccount(const Account &account) { m_account = account; }

signals:
    void failed();
    void succeeded();
    void message(const QString &text);

protected:
    virtual bool open(const QString &path) = 0;
    virtual bool close() = 0;
    virtual bool addFile(const QString &name, QIODevice *device) = 0;
    virtual bool addBlob(const QString &name, QByteArray data) = 0;

private:
    // Writes every entry through the subclass's writer into the path.
    bool writeBackup(const QString &path);
    SqliteDatabase::Pointer library() const;

    QString m_path;
    SqliteDatabase::Pointer m_library;
    Account m_account;
};
