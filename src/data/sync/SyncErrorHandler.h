#pragma once

class SyncError;

// Where sync steps report errors; the synced library store implements it.
class SyncErrorHandler
{
public:
    virtual ~SyncErrorHandler() = default;

    // Records and shows an error that does not stop the running sync.
    virtual void reportNonFatalError(const SyncError &error) = 0;
};
