#pragma once

#include <QList>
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
// documents and the transfer policy. Runs without a web request, a slice of
// the group's documents per turn of the event loop.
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
    // How many documents one turn examines; a group of no more ends within
    // start().
    void setDocumentsPerTurn(int count) { m_documentsPerTurn = qMax(1, count); }

private:
    void prepareNextSlice();

    QSharedPointer<FilesSyncProcessor> m_filesSyncProcessor;
    DocumentRemoteIdMapper *m_documentRemoteIdMapper;
    DocumentFileDatabaseOperations *m_documentFileDatabaseOperations;
    GroupsSyncProcessor *m_groupsSyncProcessor;
    QString m_groupUuid;
    QString m_groupName;
    QList<int> m_documentIds;
    int m_nextDocument = 0;
    int m_documentsPerTurn = 1000;
};
