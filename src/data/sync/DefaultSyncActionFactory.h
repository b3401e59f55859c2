#pragma once

#include <QSharedPointer>

#include "data/sync/SyncActionFactory.h"

class FilesSyncProcessor;
class RemoteFilesProxy;

// The program's factory of sync actions: one action class per step.
class DefaultSyncActionFactory : public SyncActionFactory
{
public:
    SyncAction *createSyncAction(SynchronizeJob::Action action, SyncDriver *driver,
                                 const QString &groupUuid) const override;

    // Attached files: the group's processor, and its one files proxy, made
    // on first use and shared by the file steps of every run.
    QSharedPointer<FilesSyncProcessor> filesSyncProcessorForGroup(const QString &groupUuid) const;
    RemoteFilesProxy *remoteFilesProxy(const QString &groupUuid) const;
};
