#pragma once

#include <QObject>

#include "data/sync/SynchronizeJob.h"

class ApiError;
class SyncAction;
class SyncError;

// What a sync step talks to while it runs: the driver starts the step and
// decides, from the step's reports, whether the run goes on, restarts or ends.
class SyncDriver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Null while no run is under way.
    virtual SynchronizeJob::Pointer syncJob() const = 0;
    virtual bool isSyncing() const = 0;
    virtual bool pendingCancel() const = 0;
    // A step reports an error and goes on; true when the run will restart.
    virtual bool actionError(SyncAction *action, const ApiError &error) = 0;
    virtual void actionFailed(SyncAction *action, const ApiError &error) = 0;
    virtual void actionDone(SyncAction *action) = 0;
    virtual void reportConflictResolutionAbortedError() = 0;
    virtual void abortSync(const SyncError &error) = 0;
    virtual void abortSync(SyncAction *action, const SyncError &error) = 0;
    virtual void restartSync(SyncAction *action, const SyncError &error) = 0;

public slots:
    // Slots so that file transfers can connect their byte counts by name.
    virtual void dataFetched(qint64 fetched, qint64 total) = 0;
    virtual void dataSent(qint64 sent, qint64 total) = 0;
    virtual void progress(int processed, int total) = 0;

signals:
    void syncJobFinished();
};
