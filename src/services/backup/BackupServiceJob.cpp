#include "BackupServiceJob.h"

#include <QThread>

#include "shared/jobs/HandOverOrder.h"
#include "shared/log/ApplicationLog.h"

BackupServiceJob::BackupServiceJob() = default;

BackupServiceJob::~BackupServiceJob() = default;

bool BackupServiceJob::scheduleOnWorkerThread(const QString &threadName)
{
    m_self = sharedFromThis();
    auto *thread = new QThread;
    thread->setObjectName(threadName);
    moveToThread(thread);
    // Called on the job's own thread as the job goes; quit() may be.
    connect(this, &QObject::destroyed, thread, &QThread::quit, Qt::DirectConnection);
    // Emitted on the ending thread; the thread object lives on this one.
    connect(
            thread, &QThread::finished, thread,
            [thread] { HandOverOrder::post(thread, [thread] { thread->deleteLater(); }); },
            Qt::DirectConnection);
    thread->start(QThread::InheritPriority);
    bool queued = false;
    HandOverOrder::post(this, [this, &queued] {
        queued = QMetaObject::invokeMethod(this, "run", Qt::QueuedConnection);
    });
    if (!queued)
        m_self.reset();
    return queued;
}

void BackupServiceJob::run()
{
    const char *name = metaObject()->className();
    LOG << "BackupServiceJob " << name << " starting";
    exec();
    emit backupFinished();
    LOG << "BackupServiceJob " << name << " finished";
    // The last reference goes here, on the job's own thread.
    QSharedPointer<BackupServiceJob> self;
    self.swap(m_self);
}

#include "moc_BackupServiceJob.cpp"
