#pragma once

#include "data/DataCleaner.h"
#include "shared/jobs/WatchedPoolRun.h"

#include <QCoreApplication>
#include <QThreadPool>

// Runs the upgrade driver as the loader does, on the global thread pool,
// and waits for it; the events it queued for this thread are delivered.
inline DataCleaner::Error runUpgradeDriver(DataCleaner &cleaner, SqliteDatabase::Pointer database,
                                           DataCleaner::RepairMode mode
                                           = DataCleaner::RepairIfNeeded,
                                           Notification::Pointer notification = {})
{
    DataCleaner::Error error;
    WatchedPoolRun::startUnwatched(
            [&] { error = cleaner.upgradeAndRepair(database, mode, notification); });
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    return error;
}
