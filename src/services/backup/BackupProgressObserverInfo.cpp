#include "BackupProgressObserverInfo.h"

#include <QObject>

#include "services/backup/BackupServiceJob.h"

void BackupProgressObserverInfo::connect(BackupServiceJob *job) const
{
    if (!receiver || !job)
        return;
    const Qt::ConnectionType type
            = job->inherits("RestoreJob") ? Qt::BlockingQueuedConnection : Qt::QueuedConnection;
    if (messageSlot)
        QObject::connect(job, "2message(QString)", receiver, messageSlot, type);
    if (succeededSlot)
        QObject::connect(job, "2succeeded()", receiver, succeededSlot, type);
    if (failedSlot)
        QObject::connect(job, "2failed()", receiver, failedSlot, type);
}
