#pragma once

#include <QHash>
#include <QSharedPointer>
#include <QString>

class FilesSyncProcessor;
class GroupsSyncProcessor;
class SyncErrorHandler;

// One file-sync processor per group server uuid, made on first use and kept
// for the life of the synced store, so each group's pending lists and its
// files proxy outlive a single sync.
class FilesSyncProcessorPerGroup
{
public:
    // Makes the processor of the empty uuid at once: a cancelled sync
    // reaches the transfers through it.
    FilesSyncProcessorPerGroup(SyncErrorHandler *errorHandler,
                               GroupsSyncProcessor *groupsSyncProcessor);

    QSharedPointer<FilesSyncProcessor> filesSyncProcessorForGroup(const QString &groupUuid);

private:
    SyncErrorHandler *m_errorHandler;
    GroupsSyncProcessor *m_groupsSyncProcessor;
    QHash<QString, QSharedPointer<FilesSyncProcessor>> m_processors;
};
