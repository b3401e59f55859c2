#include "BackupProgressObserverInfo.h"

#include <QObject>

#include "services/backup/BackupCreator.h"
#include "services/backup/BackupServiceJob.h"
#include "services/backup/RestoreJob.h"
#include "shared/jobs/HandOverOrder.h"

namespace {

#ifdef CORVANTA_HAND_OVER_ORDER
// Qt posts a queued call to another thread under locks the thread sanitizer
// cannot see. Around each signal the observer takes, the job's thread marks
// the hand-over to the receiver: it begins before Qt posts the call (marks
// connected before the observer's slot run before it) and ends after
// (connected after). Only the receiver's address is used: it may be gone.
template<typename Job>
void markBackupObserverHandOvers(Job *job, QObject *receiver, bool begin)
{
    const auto mark = [receiver, begin] {
        if (begin)
            HandOverOrder::beginPosting(receiver);
        else
            HandOverOrder::endPosting();
    };
    QObject::connect(job, &Job::message, job, mark, Qt::DirectConnection);
    QObject::connect(job, &Job::succeeded, job, mark, Qt::DirectConnection);
    QObject::connect(job, &Job::failed, job, mark, Qt::DirectConnection);
}

void markBackupObserverHandOvers(BackupServiceJob *job, QObject *receiver, bool begin)
{
    if (auto *creator = qobject_cast<BackupCreator *>(job))
        markBackupObserverHandOvers(creator, receiver, begin);
    else if (auto *restore = qobject_cast<RestoreJob *>(job))
        markBackupObserverHandOvers(restore, receiver, begin);
}
#endif

} // namespace

void BackupProgressObserverInfo::connect(BackupServiceJob *job) const
{
    if (!receiver || !job)
        return;
    const Qt::ConnectionType type
            = job->inherits("RestoreJob") ? Qt::BlockingQueuedConnection : Qt::QueuedConnection;
#ifdef CORVANTA_HAND_OVER_ORDER
    markBackupObserverHandOvers(job, receiver, true);
#endif
    if (messageSlot)
        QObject::connect(job, "2message(QString)", receiver, messageSlot, type);
    if (succeededSlot)
        QObject::connect(job, "2succeeded()", receiver, succeededSlot, type);
    if (failedSlot)
        QObject::connect(job, "2failed()", receiver, failedSlot, type);
#ifdef CORVANTA_HAND_OVER_ORDER
    markBackupObserverHandOvers(job, receiver, false);
#endif
}
