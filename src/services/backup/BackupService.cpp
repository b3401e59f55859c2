#include "BackupService.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "services/backup/Backups.h"
#include "services/backup/CompressedBackupCreator.h"
#include "services/backup/RestoreJob.h"
#include "services/backup/UncompressedBackupCreator.h"
#include "shared/account/Account.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"

namespace {

BackupService::Pointer &substituteService()
{
    static BackupService::Pointer substitute;
    return substitute;
}

const int BusyRetryMs = 50;
const int MinutesPerHour = 60;
const int MsPerMinute = 60000;

} // namespace

BackupService::BackupService()
    : m_autoBackupTimer(this)
    , m_clock([] { return QDateTime::currentDateTime(); })
{
    qRegisterMetaType<BackupMetaData>("BackupMetaData");
    m_autoBackupTimer.setSingleShot(true);
    connect(&m_autoBackupTimer, &QTimer::timeout, this, &BackupService::onTryTriggerAutoBackup);
}

BackupService::~BackupService() = default;

BackupService::Pointer BackupService::instance()
{
    static const Pointer service = [] {
        Pointer made(new BackupService);
        // Made wherever it is first used; it belongs to the GUI thread.
        if (QCoreApplication::instance())
            made->moveToThread(QCoreApplication::instance()->thread());
        return made;
    }();
    if (substituteService())
        return substituteService();
    return service;
}

void BackupService::setOverwritten(Pointer substitute)
{
    // The previous substitute is released when the argument goes.
    substitute.swap(substituteService());
}

bool BackupService::createInternalBackupNow(bool wait)
{
    return createInternalBackupNow(wait, SqliteDatabase::Pointer());
}

bool BackupService::createInternalBackupNow(bool wait, const SqliteDatabase::Pointer &library)
{
    const bool started = startInternalBackup(false, library);
    // A backup that fails at once may be over before the wait begins: it
    // still started, and there is nothing left to wait for.
    if (started && wait)
        waitForBackupDone();
    return started;
}

bool BackupService::createInternalBackup(bool retryWhenBusy)
{
    return startInternalBackup(retryWhenBusy, SqliteDatabase::Pointer());
}

bool BackupService::startInternalBackup(bool retryWhenBusy, const SqliteDatabase::Pointer &library)
{
    if (isBackupRunning()) {
        if (retryWhenBusy) {
            LOG << "Backup postponed because there's already one in progress";
            QTimer::singleShot(BusyRetryMs, this,
                               [this, library] { startInternalBackup(true, library); });
            return true;
        }
        LOG << "Failed to create backup - a backup is already in progress";
        return false;
    }
    QSharedPointer<UncompressedBackupCreator> creator(new UncompressedBackupCreator(QString()));
    creator->setLibrary(library);
    // Read here, not on the backup's thread; a library handed over names its
    // own account.
    if (!library)
        creator->setAccount(Account::fromSettings());
    if (m_defaultObserver)
        m_defaultObserver->connect(creator.data());
    return startBackup(creator);
}

bool BackupService::waitForBackupDone()
{
    QSharedPointer<BackupServiceJob> job = m_runningBackup.toStrongRef();
    if (!job)
        return false;
    QEventLoop loop;
    // Told on the job's thread as the job goes, and handed over to this one.
    connect(
            job.data(), &QObject::destroyed, &loop,
            [&loop] {
                HandOverOrder::post(&loop, [&loop] {
                    QMetaObject::invokeMethod(&loop, "quit", Qt::QueuedConnection);
                });
            },
            Qt::DirectConnection);
    // Dropping this reference may end the job here when it has just
    // finished; the queued quit is then already on its way.
    job.reset();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return true;
}

bool BackupService::startBackup(const QSharedPointer<BackupCreator> &creator)
{
    m_runningBackup = creator;
    // Told on the job's thread, and handed over to this one.
    connect(
            creator.data(), &BackupServiceJob::backupFinished, this,
            [this] {
                HandOverOrder::post(this, [this] {
                    QMetaObject::invokeMethod(this, &BackupService::backupFinished,
                                              Qt::QueuedConnection);
                });
            },
            Qt::DirectConnection);
    return creator->scheduleOnWorkerThread(QStringLiteral("BackupThread"));
}

bool BackupService::isBackupRunning() const
{
    return !m_runningBackup.toStrongRef().isNull();
}

void BackupService::startAutoBackups()
{
    startAutoBackupTimer();
}

void BackupService::startAutoBackupTimer()
{
    m_autoBackupTimer.stop();
    const int minutes = MinutesPerHour - m_clock().time().minute();
    LOG << "Setting auto backup to be done in" << minutes << "minutes";
    m_autoBackupTimer.start(minutes * MsPerMinute);
}

void BackupService::suspendAutoBackups()
{
    m_suspendCount.ref();
}

void BackupService::resumeAutoBackups()
{
    if (!m_suspendCount.deref())
        startAutoBackupTimer();
}

void BackupService::stopAutoBackups()
{
    m_autoBackupTimer.stop();
}

bool BackupService::isAutoBackupSuspended() const
{
    return m_suspendCount.loadAcquire() != 0;
}

void BackupService::onTryTriggerAutoBackup()
{
    if (isAutoBackupSuspended()) {
        LOG << "Not triggering auto backup as it's suspended";
        return;
    }
    if (isBackupRunning()) {
        LOG << "Not triggering auto backup as there is already a backup running";
        m_autoBackupTimer.start(BusyRetryMs);
        return;
    }
    LOG << "Triggering auto backup";
    if (!createInternalBackup(false))
        LOG << "Failed to create auto backup";
    startAutoBackupTimer();
}

bool BackupService::createUserBackup(const QString &zipPath,
                                     const BackupProgressObserverInfo &observer)
{
    waitForBackupDone();
    // The hourly backup may have started while this one waited.
    if (isBackupRunning())
        return false;
    QSharedPointer<CompressedBackupCreator> creator(new CompressedBackupCreator(zipPath));
    creator->setAccount(Account::fromSettings());
    observer.connect(creator.data());
    return startBackup(creator);
}

BackupMetaDatas BackupService::listBackups()
{
    LOG << "Looking for backups";
    const QString slotsFolder = Backups::backupsLocation();
    BackupMetaDatas found = BackupMetaData::scanForBackups(slotsFolder);
    // Without an open library the slots live in the data directory itself;
    // scanning it twice would list each backup twice.
    const QString dataFolder = Locations::dataLocation();
    if (QDir(dataFolder).canonicalPath() != QDir(slotsFolder).canonicalPath())
        found += BackupMetaData::scanForBackups(dataFolder);
    LOG << "Found" << found.size() << "Backups:";
    return found;
}

bool BackupService::restoreBackup(const BackupMetaData &metaData,
                                  const BackupProgressObserverInfo &observer)
{
    runRestoreJob(QSharedPointer<RestoreJob>(new RestoreJob(metaData.path)), observer);
    return true;
}

bool BackupService::checkBackup(const BackupMetaData &metaData,
                                const BackupProgressObserverInfo &observer)
{
    runRestoreJob(QSharedPointer<RestoreJob>(new RestoreJob(metaData.path, RestoreJob::CheckOnly)),
                  observer);
    return true;
}

void BackupService::runRestoreJob(QSharedPointer<RestoreJob> job,
                                  const BackupProgressObserverInfo &observer)
{
    waitForBackupDone();
    observer.connect(job.data());
    // Counted as a running backup, so that no hourly backup rotates the
    // slots while the restore reads one.
    m_runningBackup = job;
    if (!job->scheduleOnWorkerThread(QStringLiteral("RestoreThread"))) {
        m_runningBackup.clear();
        return;
    }
    // The job now holds itself (the caller's reference was moved in here);
    // waiting for the running backup is waiting for it.
    job.reset();
    waitForBackupDone();
}

void BackupService::setDefaultObserver(const BackupProgressObserverInfo &observer)
{
    m_defaultObserver = observer;
}

void BackupService::clearDefaultObserver()
{
    m_defaultObserver.reset();
}

void BackupService::setClock(const Clock &clock)
{
    m_clock = clock;
}

#include "moc_BackupService.cpp"
