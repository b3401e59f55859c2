#pragma once

#include <QSharedPointer>

#include "data/sync/SyncNotification.h"

class SyncError;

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
};
