#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "data/Document.h"
#include "data/DocumentFolderMapper.h"
#include "remote/RemoteFolder.h"

class Folder;

// The folders side of the synced library store, as the folder and
// document-folder sync steps see it.
class FoldersSyncProcessor
{
public:
    virtual ~FoldersSyncProcessor() = default;

    virtual void updateSyncedCreatedFolder(int localId, const QString &remoteUuid, quint64 version)
            = 0;
    virtual void updateSyncedRemovedFolder(const QString &remoteUuid) = 0;
    virtual void updateSyncedModifiedFolder(const QString &remoteUuid, quint64 version) = 0;
    virtual void processNewOrModifiedGroupFolders(const QString &groupUuid,
                                                  const QList<RemoteFolder> &folders)
            = 0;
    // The links of the group's documents made or removed locally.
    virtual QList<DocumentFolderMapper::Link> documentFoldersToCreate(const QString &groupUuid) = 0;
    virtual QList<DocumentFolderMapper::Link> documentFoldersToRemove(const QString &groupUuid) = 0;
    virtual void markDocumentFolderAsUnmodified(int documentId, int folderId) = 0;
    virtual void deleteDocumentFolder(int documentId, int folderId) = 0;
    // Reconciles the folder's links with the server's; false when it could not.
    virtual bool processGotDocumentUuidsForFolder(const QStringList &documentUuids,
                                                  const QString &folderUuid)
            = 0;
    virtual void markFolderAsCreated(int localId, int groupId) = 0;
    virtual QString remoteIdFromFolder(int localId) = 0;
    virtual RemoteFolder remoteFolderFromFolder(Folder *folder) const = 0;
    // 0 when the document is not in the library.
    virtual int localIdFromDocument(const Document::Pointer &document) const = 0;
    // Empty when the document has no server uuid.
    virtual QString remoteUuidFromDocumentLocalId(int localId) const = 0;
    // Server uuids of the folders whose documents are to be fetched again.
    virtual QStringList foldersPendingUpdate(const QString &groupUuid) = 0;
    virtual QStringList foldersPendingUpdate() = 0;
    // Records a change of a synced folder for the upload, also while server
    // changes are being taken over.
    virtual void markFolderAsModified(Folder *folder) = 0;
    // The creation of the folder goes out with this name and parent (empty
    // for the top level); recorded on disk before the request leaves. Gives
    // the token the creation carries in its client data.
    virtual quint64 folderCreationSent(int localId, const QString &name,
                                       const QString &parentUuid)
            = 0;
    // The creation's request failed: refused (4xx) when the server made
    // nothing, else (5xx, a network error) with an unknown outcome. The
    // folder may have been deleted meanwhile.
    virtual void folderCreationFailed(int localId, bool refused) = 0;
};
