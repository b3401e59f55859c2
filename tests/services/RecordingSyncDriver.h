#pragma once

#include "data/sync/SyncAction.h"
#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"

#include <QStringList>

// A sync driver that writes down what the steps report, one line each:
// "done <step>", "failed <step> <http status>", "restart <step>: <text>",
// "abort <step>: <text>", "conflicts aborted".
class RecordingSyncDriver : public SyncDriver
{
public:
    SynchronizeJob::Pointer syncJob() const override { return {}; }
    bool isSyncing() const override { return true; }
    bool pendingCancel() const override { return false; }
    bool actionError(SyncAction *, const ApiError &) override { return false; }
    void actionFailed(SyncAction *action, const ApiError &error) override
    {
        events << QStringLiteral("failed %1 %2")
                          .arg(action->name())
                          .arg(error.networkError().httpStatus());
    }
    void actionDone(SyncAction *action) override
    {
        events << QStringLiteral("done ") + action->name();
    }
    void reportConflictResolutionAbortedError() override
    {
        events << QStringLiteral("conflicts aborted");
    }
    void abortSync(const SyncError &error) override
    {
        events << QStringLiteral("abort: ") + error.toString();
    }
    void abortSync(SyncAction *action, const SyncError &error) override
    {
        events << QStringLiteral("abort %1: %2").arg(action->name(), error.toString());
    }
    void restartSync(SyncAction *action, const SyncError &error) override
    {
        events << QStringLiteral("restart %1: %2").arg(action->name(), error.toString());
    }
    void dataFetched(qint64, qint64) override { }
    void dataSent(qint64, qint64) override { }
    void progress(int, int) override { }

    // Whether a line that starts with the text was written.
    bool saw(const QString &start) const
    {
        for (const QString &event : events) {
            if (event.startsWith(start))
                return true;
        }
        return false;
    }

    QStringList events;
};
