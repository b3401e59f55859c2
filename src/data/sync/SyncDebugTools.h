#pragma once

// What the debug tools may do to the sync state.
class SyncDebugTools
{
public:
    virtual ~SyncDebugTools() = default;

    // The next sync asks the server for everything again.
    virtual void resetLastSyncTokens() = 0;
};
