#pragma once

#include <QSharedPointer>
#include <QString>

#include "data/Document.h"
#include "data/sync/SyncAction.h"

class DocumentFileDatabaseOperations;
class DocumentRemoteIdMapper;
class FilesSyncProcessor;
class GroupsSyncProcessor;

// The first file step of a group: empties the group's download, upload and
// unlink lists and fills them again from the attachments of the group's
// documents and the transfer policy. Runs at once, without a web request.
class PrepareFileSyncQueueSyncAction : public SyncAction
{
    Q_OBJECT

public:
    PrepareFileSyncQueueSyncAction(const QSharedPointer<FilesSyncProcessor> &filesSyncProcessor,
                                   DocumentRemoteIdMapper *documentRemoteIdMapper,
                                   DocumentFileDatabaseOperations *documentFileDatabaseOperations,
                                   GroupsSyncProcessor *groupsSyncProcessor, SyncDriver *driver,
                                   const QString &groupUuid);

    void start() override;
    // Sorts one document's attachments into the lists.
    void prepareFileSyncQueue(const Document::Pointer &document);

private:
    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    DocumentRemoteIdMapper *m_documentRemoteIdMapper;
    DocumentFileDatabaseOperations *m_documentFileDatabaseOperations;
    GroupsSyncProcessor *m_groupsSyncProcessor;
    QString m_groupUuid;
};
