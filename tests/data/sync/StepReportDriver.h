#pragma once

#include <QList>
#include <QStringList>
#include <QtTest>

#include "data/sync/SyncDriver.h"
#include "data/sync/SyncError.h"
#include "remote/ApiError.h"

// Runs one sync step alone and writes down how it ended: "done", "failed"
// (the error kept in `errors`), "error", "conflicts", "abort:<reason>" or
// "restart:<reason>". A step must end with exactly one report.
class StepReportDriver : public SyncDriver
{
public:
    SynchronizeJob::Pointer syncJob() const override { return {}; }
    bool isSyncing() const override { return true; }
    bool pendingCancel() const override { return false; }
    bool actionError(SyncAction *, const ApiError &) override
    {
        reports.append(QStringLiteral("error"));
        return false;
    }
    void actionFailed(SyncAction *, const ApiError &error) override
    {
        reports.append(QStringLiteral("failed"));
        errors.append(error);
    }
    void actionDone(SyncAction *) override { reports.append(QStringLiteral("done")); }
    void reportConflictResolutionAbortedError() override
    {
        reports.append(QStringLiteral("conflicts"));
    }
    void abortSync(const SyncError &error) override
    {
        reports.append(QStringLiteral("abort:") + error.toString());
    }
    void abortSync(SyncAction *, const SyncError &error) override { abortSync(error); }
    void restartSync(SyncAction *, const SyncError &error) override
    {
        reports.append(QStringLiteral("restart:") + error.toString());
    }
    void dataFetched(qint64, qint64) override { }
    void dataSent(qint64, qint64) override { }
    void progress(int, int) override { }

    // Waits for the first report, then a little longer for a second one.
    bool waitForReport()
    {
        if (!TestTime::waitFor([this] { return !reports.isEmpty(); }, 30000))
            return false;
        QTest::qWait(50);
        return true;
    }

    QStringList reports;
    QList<ApiError> errors;
};
