#pragma once

#include "data/sync/SyncAction.h"

// Common base of the folder steps: the driver is both their parent and the
// one they report to.
class FoldersSyncAction : public SyncAction
{
    Q_OBJECT

public:
    FoldersSyncAction(SyncDriver *driver, SynchronizeJob::Action action);
};
