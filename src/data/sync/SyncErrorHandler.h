#pragma once

#include <QSharedPointer>

#include "data/sync/SyncError.h"
#include "data/sync/SyncNotification.h"
#include "shared/utils/Option.h"

// Where sync steps report errors; the synced library store implements it.
class SyncErrorHandler
{
public:
    virtual ~SyncErrorHandler() = default;

    // Shows the error; the severity decides whether the run goes on.
    virtual SyncNotification::Severity processError(const SyncError &error) = 0;
    virtual SyncNotification::Severity
    processError(const QSharedPointer<SyncNotification> &notification)
            = 0;
    // Records and shows an error that does not stop the running sync.
    virtual void reportNonFatalError(const SyncError &error) = 0;
    // Asked as a run's steps are all done: what they wrote counts only once
    // it reached the file. The error that fails the run when some of it did
    // not, none when all of it did.
    virtual Option<SyncError> unsavedSyncChanges() { return {}; }
};
