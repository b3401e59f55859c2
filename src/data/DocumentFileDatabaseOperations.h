#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include "data/Document.h"
#include "data/DocumentMapper.h"
#include "remote/RemoteGroup.h"

// What the file sync needs of a library store: the attachment tables and the
// documents and groups they belong to, without the rest of the store.
class DocumentFileDatabaseOperations
{
public:
    virtual ~DocumentFileDatabaseOperations() = default;

    virtual void saveDocumentFiles(Document::Pointer document, int documentId) = 0;
    virtual void saveDocumentFilesList(const QList<Document::Pointer> &documents) = 0;
    // Drops the attachment the web service no longer has.
    virtual void removeDocumentFile(const QString &remoteFileUuid) = 0;
    virtual Document::Pointer documentFromId(int id) const = 0;
    virtual QList<int> documentsWithFiles() = 0;
    virtual QList<int> documentsWithFilesInGroup(int groupId) = 0;
    virtual QList<RemoteGroup> fetchAllGroups() = 0;
    virtual QVector<DocumentMapper::SyncData> fetchSyncInfo() = 0;
};
