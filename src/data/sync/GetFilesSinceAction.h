#pragma once

#include <QList>
#include <QSharedPointer>
#include <QString>

#include "data/SyncTokenMapper.h"
#include "data/sync/SyncAction.h"
#include "remote/RemoteGroup.h"

class DocumentFileDatabaseOperations;
class FilesSyncProcessor;
class RemoteFilesProxy;

// The common part of the two steps that bring a group's attachment changes
// from the server since its sync token: finds the group, names it in the
// step's progress text, and holds what the files proxy is given.
class GetFilesSinceAction : public SyncAction
{
    Q_OBJECT

public:
    GetFilesSinceAction(DocumentFileDatabaseOperations *documentFileDatabaseOperations,
                        const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                        SyncTokenMapper::Pointer syncTokenMapper, SyncDriver *driver,
                        const QString &groupUuid, SynchronizeJob::Action action);

    // Fills m_remoteGroups with the group of m_groupUuid, when the library
    // still has it.
    void setupGroup();

protected:
    DocumentFileDatabaseOperations *m_documentFileDatabaseOperations;
    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    RemoteFilesProxy *m_proxy = nullptr;
    QList<RemoteGroup> m_remoteGroups;
    SyncTokenMapper::Pointer m_syncTokenMapper;
    QString m_groupUuid;
};
