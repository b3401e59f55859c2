#pragma once

#include <QSharedPointer>

#include "data/sync/SyncActionFactory.h"

class RemoteFilesProxy;

// The program's factory of sync actions: one action class per step.
class DefaultSyncActionFactory : public SyncActionFactory
{
public:
    SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                 const QString &groupUuid) const override;

    // The group's files proxy, made on first use and kept by the group's
    // file-sync processor, so every run's file steps share it.
    RemoteFilesProxy *remoteFilesProxy(const QString &groupUuid) const;
};
