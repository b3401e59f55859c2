#pragma once

#include "data/sync/SyncActionFactory.h"

// The program's factory of sync actions: one action class per step.
class DefaultSyncActionFactory : public SyncActionFactory
{
public:
    SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                 const QString &groupUuid) const override;
};
