#pragma once

#include "data/sync/SyncAction.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"

#include <QList>
#include <QPair>
#include <QtTest>

// Runs one sync step the way the sync queue does (in progress while it
// runs, over a job of its own) and writes down how the step ended and what
// it reported on the way.
class RecordingSyncDriver : public SyncDriver
{
public:
    RecordingSyncDriver()
        : m_job(SynchronizeJob::create())
    { }

    void start(SyncAction *action)
    {
        action->setInProgress(true);
        action->start();
    }

    // Starts the step and waits for its end.
    bool run(SyncAction *action, int timeoutMs = 20000)
    {
        const int before = endings();
        start(action);
        return TestTime::waitFor([&] { return endings() > before; }, timeoutMs);
    }

    int endings() const { return done.size() + failed.size() + restarted.size(); }

    SynchronizeJob::Pointer syncJob() const override { return m_job; }
    bool isSyncing() const override { return true; }
    bool pendingCancel() const override { return false; }
    bool actionError(SyncAction *, const ApiError &) override { return false; }
    void actionFailed(SyncAction *action, const ApiError &error) override
    {
        action->setInProgress(false);
        failed.append(error);
    }
    void actionDone(SyncAction *action) override
    {
        // A report of a step that is not running is ignored, as by the queue.
        if (!action->inProgress()) {
            ++ignoredReports;
            return;
        }
        action->setInProgress(false);
        done.append(action);
    }
    void reportConflictResolutionAbortedError() override { }
    void abortSync(const SyncError &) override { }
    void abortSync(SyncAction *, const SyncError &) override { }
    void restartSync(SyncAction *action, const SyncError &error) override
    {
        action->setInProgress(false);
        restarted.append(error);
    }
    void dataFetched(qint64 fetched, qint64 total) override
    {
        fetchedBytes.append({fetched, total});
    }
    void dataSent(qint64 sent, qint64 total) override { sentBytes.append({sent, total}); }
    void progress(int processed, int total) override { progressReports.append({processed, total}); }

    // A fresh job, as a new sync run has; a restart keeps the old one.
    void newRun() { m_job = SynchronizeJob::create(); }

    QList<SyncAction *> done;
    QList<ApiError> failed;
    QList<SyncError> restarted;
    int ignoredReports = 0;
    QList<QPair<qint64, qint64>> fetchedBytes;
    QList<QPair<qint64, qint64>> sentBytes;
    QList<QPair<int, int>> progressReports;

private:
    SynchronizeJob::Pointer m_job;
};
