#pragma once

#include <QAtomicInt>
#include <QDateTime>
#include <QExplicitlySharedDataPointer>
#include <QObject>
#include <QSharedPointer>
#include <QTimer>
#include <QWeakPointer>

#include <functional>
#include <optional>

#include "data/sync/Service.h"
#include "services/backup/BackupMetaData.h"
#include "services/backup/BackupProgressObserverInfo.h"
#include "shared/sqlite/SqliteDatabase.h"

class BackupCreator;
class BackupServiceJob;
class RestoreJob;

// The process-wide entry point for backups: starts a backup job on a thread
// of its own, at most one at a time, and lets callers wait for it.
class BackupService : public QObject, public Service
{
    Q_OBJECT

public:
    using Pointer = QExplicitlySharedDataPointer<BackupService>;
    // The local wall clock the hourly timer reads; replaceable in tests.
    using Clock = std::function<QDateTime()>;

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

    // Arms the timer for the next full hour of the clock, to the minute.
    void startAutoBackups();
    // Suspensions nest; the resume that ends the last one re-arms the timer.
    void suspendAutoBackups();
    void resumeAutoBackups();
    void stopAutoBackups();
    bool isAutoBackupSuspended() const;

    // Waits for a running backup, then backs the library up into the zip
    // file; false when another backup took its place meanwhile.
    bool createUserBackup(const QString &zipPath, const BackupProgressObserverInfo &observer);
    // The slot backups, then the old-layout backups of the data directory.
    BackupMetaDatas listBackups();
    // Runs the restore and returns once it has ended; the outcome reaches
    // the observer only.
    bool restoreBackup(const BackupMetaData &metaData, const BackupProgressObserverInfo &observer);
    // Runs every check of a restore (contents, account, key, upgrade,
    // integrity) on a copy and replaces nothing; returns once it has ended,
    // the outcome reaching the observer only.
    bool checkBackup(const BackupMetaData &metaData, const BackupProgressObserverInfo &observer);

    void setDefaultObserver(const BackupProgressObserverInfo &observer);
    void clearDefaultObserver();

    void setClock(const Clock &clock);
    const QTimer *autoBackupTimer() const { return &m_autoBackupTimer; }

signals:
    void backupFinished();

public slots:
    void onTryTriggerAutoBackup();

private:
    // Takes the only reference: the job must be able to end while waited for.
    void runRestoreJob(QSharedPointer<RestoreJob> job, const BackupProgressObserverInfo &observer);
    bool startInternalBackup(bool retryWhenBusy, const SqliteDatabase::Pointer &library);
    void startAutoBackupTimer();

    std::optional<BackupProgressObserverInfo> m_defaultObserver;
    // A child, so that it moves to the GUI thread with the service.
    QTimer m_autoBackupTimer;
    // A running restore is held here too: the hourly rotation must not move
    // the slot folder it reads.
    QWeakPointer<BackupServiceJob> m_runningBackup;
    QAtomicInt m_suspendCount;
    Clock m_clock;
};
