#pragma once

#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QSharedPointer>
#include <QWeakPointer>

#include "data/sync/Service.h"
#include "shared/sqlite/SqliteDatabase.h"

class BackupCreator;
class BackupServiceJob;

// The process-wide entry point for backups: starts a backup job on a thread
// of its own, at most one at a time, and lets callers wait for it.
class BackupService : public QObject, public Service
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<BackupService>;

    BackupService();
    ~BackupService() override;

    // The substitute when one is installed, else the single service.
    static Pointer instance();
    // Installs the substitute that instance() returns; null removes it.
    static void setOverwritten(Pointer substitute);

    // A rotating backup now; with wait, returns once it has ended. False
    // when it could not start. Whether the backup succeeded is not told.
    bool createInternalBackupNow(bool wait);
    // The same, of the given library; a null one stands for the library the
    // database service holds.
    virtual bool createInternalBackupNow(bool wait, const SqliteDatabase::Pointer &library);
    // A rotating backup into slot 1; when another runs, retried every 50 ms
    // with retryWhenBusy, refused otherwise.
    virtual bool createInternalBackup(bool retryWhenBusy);
    // False at once when no backup runs.
    bool waitForBackupDone();
    bool startBackup(const QSharedPointer<BackupCreator> &creator);
    bool isBackupRunning() const;

signals:
    void backupFinished();

private:
    bool startInternalBackup(bool retryWhenBusy, const SqliteDatabase::Pointer &library);

    QWeakPointer<BackupServiceJob> m_runningBackup;
};
