#include "BackupService.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "services/backup/UncompressedBackupCreator.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"

namespace {

BackupService::Pointer &substituteService()
{
    static BackupService::Pointer substitute;
    return substitute;
}

const int BusyRetryMs = 50;

} // namespace

BackupService::BackupService() = default;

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

#include "moc_BackupService.cpp"
