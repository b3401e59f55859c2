// The library's folders: recording local changes for the next upload, and
// taking over the server's folders and document-folder links.
#include "data/RemoteDataStore.h"

#include <algorithm>

#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/Group.h"
#include "data/MergeDataMapper.h"
#include "data/sync/ModifyFoldersSyncActionImpl.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlTransaction.h"

// Folders

void RemoteDataStore::addFolders(const QList<Folder *> &folders)
{
    SqlTransaction transaction(m_database);
    auto *parent = qobject_cast<Filter *>(sender());
    if (!parent) {
        LOG << "ASSERT: (parent)";
        return;
    }
    Group *group = parent->ascendToGroup();
    if (!group)
        return;
    // A group without its server identity yet still records its folders,
    // as it does its documents: a folder row without a sync row is deleted
    // by the next repair of the library. The row names the group's local
    // id; the folders go out once the group has its uuid.
    const int groupId = m_groups.key(group, 0);
    const bool external = qobject_cast<ExternalLibraryGroup *>(group);
    if (external && groupId != -1) {
        LOG << "ASSERT: (groupId == EXTERNAL_GROUP_ID)";
        return;
    }
    if (!external && groupId < 0) {
        LOG << "ASSERT: (groupId >= 0)";
        return;
    }
    QList<Folder *> added;
    for (Folder *folder : folders) {
        if (folder && idFromFolder(folder) == 0 && !added.contains(folder))
            added.append(folder);
    }
    if (added.isEmpty())
        return;
    LocalDataStore::addFolders(added);
    for (Folder *folder : qAsConst(added)) {
        const int id = idFromFolder(folder);
        if (id != 0)
            m_folderSyncMap->markAsCreated(id, groupId, external);
    }
}

void RemoteDataStore::removeFolder(Folder *folder)
{
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    const int id = idFromFolder(folder);
    if (id == 0) {
        LOG << "ASSERT: (idFromFolder(folder))";
        return;
    }
    auto *parent = qobject_cast<Filter *>(sender());
    if (!parent) {
        LOG << "ASSERT: (parent)";
        return;
    }
    Group *group = parent->ascendToGroup();
    if (!group) {
        LOG << "called with sender() which is not a Group*";
        return;
    }
    // In a group without its server identity the folder was never sent:
    // its sync row goes with it.
    SqlTransaction transaction(m_database);
    m_mergeDataMapper->removeBaseFoldersByFolderId(id);
    m_folderSyncMap->markAsRemoved(id, qobject_cast<ExternalLibraryGroup *>(group) != nullptr);
    LocalDataStore::removeFolder(folder);
}

bool RemoteDataStore::isSyncedFolderChange(Folder *folder) const
{
    return m_applyingServerChanges == 0 && folder && !folder->isFromZoteroApi();
}

void RemoteDataStore::markFolderAsModified(Folder *folder)
{
    if (!folder || folder->isFromZoteroApi())
        return;
    const int id = idFromFolder(folder);
    if (m_folderSyncMap->isSynced(id))
        m_folderSyncMap->markAsModified(id);
    scheduleSync();
}

void RemoteDataStore::folderRenamed()
{
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder) {
        LOG << "ASSERT: (folder)";
        return;
    }
    // The change and its mark as one to send commit together: a change
    // alone on disk would pass for one the server holds.
    SqlTransaction transaction(m_database);
    LocalDataStore::folderRenamed();
    if (isSyncedFolderChange(folder))
        markFolderAsModified(folder);
}

void RemoteDataStore::folderParentChanged(Folder *newParent)
{
    SqlTransaction transaction(m_database);
    LocalDataStore::folderParentChanged(newParent);
    auto *folder = qobject_cast<Folder *>(sender());
    if (!folder || !folder->ascendToGroup())
        return;
    if (isSyncedFolderChange(folder))
        markFolderAsModified(folder);
}

void RemoteDataStore::folderSyncDataChanged()
{
    SqlTransaction transaction(m_database);
    LocalDataStore::folderSyncDataChanged();
    auto *folder = qobject_cast<Folder *>(sender());
    if (isSyncedFolderChange(folder))
        markFolderAsModified(folder);
}

// Folders and document-folder links with the server

void RemoteDataStore::updateSyncedCreatedFolder(int localId, const QString &remoteUuid,
                                                quint64 version)
{
    m_folderSyncMap->createCommitted(localId, remoteUuid, version);
    // On disk before a later request changes the server's copy: a change
    // replaces its client data, and with it the token that alone tells the
    // creation from a folder of the same name made elsewhere.
    commitAutoTransaction();
}

void RemoteDataStore::updateSyncedRemovedFolder(const QString &remoteUuid)
{
    m_folderSyncMap->removeCommitted(remoteUuid);
}

void RemoteDataStore::updateSyncedModifiedFolder(const QString &remoteUuid, quint64 version)
{
    addFolderPendingUpdate(remoteUuid, version);
    m_folderSyncMap->modifyCommitted(m_folderSyncMap->localId(remoteUuid), version);
}

void RemoteDataStore::markFolderAsCreated(int localId, int groupId)
{
    m_folderSyncMap->updateSyncAsCreated(localId, groupId);
}

quint64 RemoteDataStore::folderCreationSent(int localId, const QString &, const QString &)
{
    // A creation sent again (after a server error) may meet the first one's
    // folder on the server: both carry one token.
    quint64 token = m_folderSyncMap->sentCreationToken(localId);
    if (token == 0)
        token = FolderSyncMap::newCreationToken();
    m_folderSyncMap->creationSent(localId, token);
    // On disk before the server can act on it: a crash that cuts off the
    // answer must not take the mark along.
    commitAutoTransaction();
    return token;
}

void RemoteDataStore::folderCreationFailed(int localId, bool refused)
{
    m_folderSyncMap->creationFailed(localId, refused);
}

QString RemoteDataStore::remoteIdFromFolder(int localId)
{
    return m_folderSyncMap->serverUuid(localId);
}

Folder *RemoteDataStore::folderFromRemoteUuid(const QString &uuid) const
{
    const int localId = m_folderSyncMap->localId(uuid);
    return localId == 0 ? nullptr : folderFromId(localId);
}

RemoteFolder RemoteDataStore::remoteFolderFromFolder(Folder *folder) const
{
    RemoteFolder remote;
    remote.folder = folder;
    remote.localId = folder ? idFromFolder(folder) : 0;
    m_folderSyncMap->fillRemoteFolder(remote.localId, &remote);
    if (Folder *parent = folder ? folder->parentFolder() : nullptr) {
        remote.parentLocalId = idFromFolder(parent);
        remote.parentRemoteUuid = m_folderSyncMap->serverUuid(remote.parentLocalId);
    }
    return remote;
}

QStringList RemoteDataStore::foldersPendingUpdate(const QString &groupUuid)
{
    QStringList uuids;
    Group *wanted = groupFromRemoteUuid(groupUuid);
    for (auto it = m_foldersPendingUpdate.cbegin(); it != m_foldersPendingUpdate.cend(); ++it) {
        const int groupId = m_folderSyncMap->groupIdFromFolder(m_folderSyncMap->localId(it.key()));
        Group *group = m_groups.value(groupId, nullptr);
        if (group && group == wanted)
            uuids.append(it.key());
    }
    return uuids;
}

QStringList RemoteDataStore::foldersPendingUpdate()
{
    return m_foldersPendingUpdate.keys();
}

void RemoteDataStore::addFolderPendingUpdate(const QString &uuid, quint64 version)
{
    m_foldersPendingUpdate.insert(uuid, version);
}

QList<QList<RemoteFolder>> RemoteDataStore::buildFolderTree(const QList<RemoteFolder> &folders)
{
    QList<QList<RemoteFolder>> levels;
    QSet<QString> known {QString()};
    QList<RemoteFolder> rest = folders;
    while (!rest.isEmpty()) {
        QList<RemoteFolder> level;
        QList<RemoteFolder> nextRest;
        QSet<QString> nextKnown;
        for (const RemoteFolder &folder : qAsConst(rest)) {
            if (known.contains(folder.parentRemoteUuid)) {
                level.prepend(folder);
                nextKnown.insert(folder.remoteUuid);
            } else {
                nextRest.prepend(folder);
            }
        }
        if (level.isEmpty()) {
            // No listed parent will ever come: an unknown parent or a cycle.
            levels.append(nextRest);
            break;
        }
        levels.append(level);
        rest = nextRest;
        known = nextKnown;
    }
    return levels;
}

void RemoteDataStore::processNewOrModifiedGroupFolders(const QString &groupUuid,
                                                       const QList<RemoteFolder> &serverFolders)
{
    Group *group = groupFromRemoteUuid(groupUuid);
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    SqlTransaction transaction(m_database);
    QHash<QString, Folder *> index;
    const QList<Folder *> localFolders = group->allFolders();
    for (Folder *folder : localFolders) {
        const QString uuid = m_folderSyncMap->serverUuid(idFromFolder(folder));
        if (!uuid.isEmpty())
            index.insert(uuid, folder);
    }
    QList<RemoteFolder> changed;
    QList<RemoteFolder> added;
    const QList<QList<RemoteFolder>> levels = buildFolderTree(serverFolders);
    for (const QList<RemoteFolder> &level : levels) {
        for (const RemoteFolder &folder : level) {
            if (m_folderSyncMap->isRemoved(folder.remoteUuid))
                continue;
            if (index.contains(folder.remoteUuid))
                changed.append(folder);
            else
                added.append(folder);
        }
    }
    // A known folder moved into a folder new to this library waits for that
    // folder: without its parent here it would be taken for an orphan.
    QList<RemoteFolder> movedIntoNew;
    for (const RemoteFolder &folder : qAsConst(changed)) {
        if (!folder.parentRemoteUuid.isEmpty() && !index.contains(folder.parentRemoteUuid)
            && std::any_of(added.cbegin(), added.cend(), [&folder](const RemoteFolder &other) {
                   return other.remoteUuid == folder.parentRemoteUuid;
               }))
            movedIntoNew.append(folder);
        else
            processModifiedFolder(index, folder);
    }
    for (const RemoteFolder &folder : qAsConst(changed))
        index.remove(folder.remoteUuid);
    const QStringList gone = index.keys();
    for (const QString &uuid : gone)
        processRemovedFolder(uuid);
    for (RemoteFolder folder : qAsConst(added)) {
        ApplyingServerChanges applying(this);
        const QString serverName = folder.folder ? folder.folder->name() : QString();
        // A local folder recognised as this one keeps its own place.
        if (processNewFolder(group, folder))
            continue;
        folder.localId = m_folderSyncMap->localId(folder.remoteUuid);
        if (!folder.parentRemoteUuid.isEmpty())
            folder.parentLocalId = m_folderSyncMap->localId(folder.parentRemoteUuid);
        updateFolderParent(folder);
        // The local tree may have made the name unique on the way in: the
        // adjusted name goes to the server.
        Folder *local = folderFromRemoteUuid(folder.remoteUuid);
        if (local && local->name() != serverName)
            m_folderSyncMap->markAsModified(folder.localId);
    }
    for (const RemoteFolder &folder : qAsConst(movedIntoNew)) {
        QHash<QString, Folder *> known;
        if (Folder *local = folderFromRemoteUuid(folder.remoteUuid))
            known.insert(folder.remoteUuid, local);
        if (!known.isEmpty())
            processModifiedFolder(known, folder);
    }
    // The listing is whole: a deleted folder whose creation is not in it
    // never reached the server.
    m_folderSyncMap->forgetRemovedUnconfirmedCreations(m_groups.key(group, 0));
}

void RemoteDataStore::processModifiedFolder(const QHash<QString, Folder *> &index,
                                            const RemoteFolder &serverFolder)
{
    Folder *local = index.value(serverFolder.remoteUuid);
    const int localId = idFromFolder(local);
    if (serverFolder.version == m_folderSyncMap->clientVersion(localId))
        return;
    LOG << "folder" << serverFolder.remoteUuid << "was modified on server";
    addFolderPendingUpdate(serverFolder.remoteUuid, serverFolder.version);
    ApplyingServerChanges applying(this);
    if (m_folderSyncMap->isModified(localId)) {
        LOG << "conflicting local and remote updates to folder" << serverFolder.remoteUuid
            << "using client changes";
        return;
    }
    const QString serverName = serverFolder.folder ? serverFolder.folder->name() : local->name();
    if (ModifyFoldersSyncActionImpl::isTemporaryNameOf(serverName, local->name())) {
        // The server holds the name an interrupted upload gave for a while:
        // the folder's own name goes back.
        m_folderSyncMap->markAsModified(localId);
    } else {
        local->setName(serverName);
        if (local->name() != serverName)
            m_folderSyncMap->markAsModified(localId);
    }
    if (serverFolder.folder) {
        local->cloneSynchronizedData(serverFolder.folder);
        if (serverFolder.folder->syncPolicy() != SyncedFilter::SyncPolicyNotSet)
            local->setSyncPolicy(serverFolder.folder->syncPolicy());
    }
    updateFolderParent(serverFolder);
}

Folder *RemoteDataStore::unconfirmedLocalTwin(Group *group, const RemoteFolder &serverFolder) const
{
    if (!serverFolder.folder)
        return nullptr;
    const QString serverName = serverFolder.folder->name();
    // Its own creation, whatever name and place it has now: only the token
    // tells it from a folder of the same name and place made elsewhere.
    const int sent = serverFolder.creationToken == 0
            ? 0
            : m_folderSyncMap->unconfirmedCreation(m_groups.key(group, 0),
                                                   serverFolder.creationToken);
    if (Folder *folder = sent != 0 ? folderFromId(sent) : nullptr)
        return folder;
    Folder *serverParent = serverFolder.parentRemoteUuid.isEmpty()
            ? nullptr
            : folderFromRemoteUuid(serverFolder.parentRemoteUuid);
    if (!serverFolder.parentRemoteUuid.isEmpty() && !serverParent)
        return nullptr;
    const QList<Folder *> folders = group->allFolders();
    // A folder whose creation went out waits for its own copy; one never
    // sent takes a folder of its name and place.
    for (Folder *folder : folders) {
        if (folder->parentFolder() != serverParent
            || !m_folderSyncMap->isUnsentCreation(idFromFolder(folder)))
            continue;
        if (folder->name() == serverName
            || ModifyFoldersSyncActionImpl::isTemporaryNameOf(serverName, folder->name()))
            return folder;
    }
    return nullptr;
}

void RemoteDataStore::processMergedFolder(Folder *folder, const RemoteFolder &serverFolder)
{
    const int id = idFromFolder(folder);
    m_folderSyncMap->createCommitted(id, serverFolder.remoteUuid, 0);
    // The server holds what the creation sent: a rename or move made since
    // goes out as a change. A parent not on the server yet has no uuid, like
    // the top level, but the server's copy cannot be inside it.
    Folder *parent = folder->parentFolder();
    const QString parentUuid
            = parent ? m_folderSyncMap->serverUuid(idFromFolder(parent)) : QString();
    if (!serverFolder.folder || folder->name() != serverFolder.folder->name()
        || parentUuid != serverFolder.parentRemoteUuid || (parent && parentUuid.isEmpty()))
        m_folderSyncMap->markAsModified(id);
}

bool RemoteDataStore::processNewFolder(Group *group, const RemoteFolder &serverFolder)
{
    LOG << "folder" << serverFolder.remoteUuid << "added on server";
    addFolderPendingUpdate(serverFolder.remoteUuid, serverFolder.version);
    // Marked for creation again after the server once answered that it did
    // not know the folder: the local folder is newer than the listing, so it
    // keeps its name and place, and a change made since goes out.
    if (Folder *existing = folderFromRemoteUuid(serverFolder.remoteUuid)) {
        if (m_folderSyncMap->isCreated(idFromFolder(existing))) {
            processMergedFolder(existing, serverFolder);
            return true;
        }
    }
    if (Folder *twin = unconfirmedLocalTwin(group, serverFolder)) {
        processMergedFolder(twin, serverFolder);
        return true;
    }
    // Deleted here while its creation's answer was lost: it goes on the
    // server too.
    if (serverFolder.folder && serverFolder.creationToken != 0
        && m_folderSyncMap->takeRemovedUnconfirmedCreation(
                m_groups.key(group, 0), serverFolder.creationToken, serverFolder.remoteUuid)) {
        m_foldersPendingUpdate.remove(serverFolder.remoteUuid);
        return true;
    }
    Folder *folder = serverFolder.folder;
    if (!folder)
        return false;
    folder->setParent(group);
    if (auto *other = qobject_cast<Group *>(folder->parentFilter())) {
        if (other != group)
            other->removeFolder(folder);
    }
    const QString name = folder->name();
    if (!serverFolder.parentRemoteUuid.isEmpty())
        folder->setParentGroupFilter(group);
    group->addFolder(folder);
    const int id = idFromFolder(folder);
    m_folderSyncMap->createCommitted(id, serverFolder.remoteUuid, 0);
    addFolderPendingUpdate(serverFolder.remoteUuid, serverFolder.version);
    if (folder->name() != name)
        m_folderSyncMap->markAsModified(id);
    return false;
}

void RemoteDataStore::updateFolderParent(const RemoteFolder &serverFolder)
{
    Folder *folder = folderFromRemoteUuid(serverFolder.remoteUuid);
    if (!folder)
        return;
    Folder *current = folder->parentFolder();
    if (!serverFolder.parentRemoteUuid.isEmpty()) {
        Folder *parent = folderFromRemoteUuid(serverFolder.parentRemoteUuid);
        if (!parent) {
            folder->remove();
            return;
        }
        if (!parent->addChild(folder) && !folder->isFromZoteroApi()) {
            const int id = idFromFolder(folder);
            if (m_folderSyncMap->isSynced(id))
                m_folderSyncMap->markAsModified(id);
            scheduleSync();
        }
    } else if (current) {
        current->removeChild(folder);
    }
}

void RemoteDataStore::processRemovedFolder(const QString &uuid)
{
    LOG << "folder" << uuid << "removed on server";
    if (Folder *folder = folderFromRemoteUuid(uuid)) {
        folder->remove();
        m_folderSyncMap->removeCommitted(uuid);
    } else {
        LOG_VERBOSE << "Removed folder that was already removed";
    }
}

QList<DocumentFolderMapper::Link>
RemoteDataStore::documentFolderLinksWithStatus(RemoteEnums::RemoteStatusType status,
                                               const QString &groupUuid)
{
    QList<DocumentFolderMapper::Link> links;
    const QList<DocumentFolderMapper::Link> all = m_documentFolderMapper->documentFolders(status);
    for (const DocumentFolderMapper::Link &link : all) {
        const Document::Pointer document = documentFromId(link.documentId);
        Group *group = document ? document->group() : nullptr;
        if (!group || !group->canSyncDocuments() || group != groupFromRemoteUuid(groupUuid))
            continue;
        // A link waits while its document or folder is not on the server yet.
        if (remoteUuidFromDocumentLocalId(link.documentId).isEmpty()
            || m_folderSyncMap->serverUuid(link.folderId).isEmpty())
            continue;
        links.append(link);
    }
    return links;
}

QList<DocumentFolderMapper::Link> RemoteDataStore::documentFoldersToCreate(const QString &groupUuid)
{
    return documentFolderLinksWithStatus(RemoteEnums::ObjectCreated, groupUuid);
}

QList<DocumentFolderMapper::Link> RemoteDataStore::documentFoldersToRemove(const QString &groupUuid)
{
    return documentFolderLinksWithStatus(RemoteEnums::ObjectRemoved, groupUuid);
}

void RemoteDataStore::markDocumentFolderAsUnmodified(int documentId, int folderId)
{
    m_documentFolderMapper->confirmDocumentFolderPut(documentId, folderId);
}

void RemoteDataStore::deleteDocumentFolder(int documentId, int folderId)
{
    m_documentFolderMapper->confirmDocumentFolderRemoval(documentId, folderId);
}

Option<QSet<int>> RemoteDataStore::documentRemoteUuidsToLocalIds(const QStringList &uuids) const
{
    QSet<int> ids;
    for (const QString &uuid : uuids) {
        const int id = m_localToRemoteUuidMap.key(uuid, 0);
        if (id == 0) {
            LOG << "No local document exists for" << uuid;
            return {};
        }
        ids.insert(id);
    }
    return ids;
}

bool RemoteDataStore::addDocumentToFolder(int documentId, int folderId)
{
    const Document::Pointer document = documentFromId(documentId);
    Folder *folder = folderFromId(folderId);
    if (!document || !folder)
        return false;
    document->addToFolder(folder);
    return true;
}

bool RemoteDataStore::removeDocumentFromFolder(int documentId, int folderId)
{
    const Document::Pointer document = documentFromId(documentId);
    Folder *folder = folderFromId(folderId);
    if (!document || !folder)
        return false;
    // Only this link: the folder's own removal would take the document out
    // of its sub-folders too, whose links the server still holds.
    document->removeFromFolder(folder);
    return true;
}

bool RemoteDataStore::processGotDocumentUuidsForFolder(const QStringList &documentUuids,
                                                       const QString &folderUuid)
{
    SqlTransaction transaction(m_database);
    const int folderId = m_folderSyncMap->localId(folderUuid);
    const Option<QSet<int>> serverDocs = documentRemoteUuidsToLocalIds(documentUuids);
    if (!serverDocs.hasValue())
        return false;
    ApplyingServerChanges applying(this);
    const auto withStatus = [&](RemoteEnums::RemoteStatusType status) {
        const QList<int> ids
                = m_documentFolderMapper->documentsFromFolderWithStatus(folderId, status);
        return QSet<int>(ids.cbegin(), ids.cend());
    };
    const QSet<int> created = withStatus(RemoteEnums::ObjectCreated);
    const QSet<int> removed = withStatus(RemoteEnums::ObjectRemoved);
    const QSet<int> unchanged = withStatus(RemoteEnums::ObjectUnchanged);
    for (int documentId : unchanged) {
        if (!serverDocs.value().contains(documentId)
            && removeDocumentFromFolder(documentId, folderId))
            m_documentFolderMapper->deleteDocumentFolder(documentId, folderId);
    }
    for (int documentId : serverDocs.value()) {
        if (removed.contains(documentId) || unchanged.contains(documentId))
            continue;
        if (created.contains(documentId)) {
            markDocumentFolderAsUnmodified(documentId, folderId);
            continue;
        }
        const Document::Pointer document = documentFromId(documentId);
        const bool pending = document
                ? document->fieldValue<bool>(DocumentEnums::DeletionPendingField)
                : false;
        if (addDocumentToFolder(documentId, folderId)) {
            markDocumentFolderAsUnmodified(documentId, folderId);
            document->setFieldValue(DocumentEnums::DeletionPendingField, pending);
        }
    }
    updateSyncedFetchedDocumentsFromFolder(folderUuid);
    return true;
}

void RemoteDataStore::updateSyncedFetchedDocumentsFromFolder(const QString &folderUuid)
{
    // Only the version: a rename or move made since the folder step is
    // still to go out, and a later listing must not take it back.
    if (m_folderSyncMap->exists(folderUuid))
        m_folderSyncMap->updateVersion(m_folderSyncMap->localId(folderUuid),
                                       m_foldersPendingUpdate.value(folderUuid, 0));
    m_foldersPendingUpdate.remove(folderUuid);
}

QList<int> RemoteDataStore::documentFolderIdList(const Document::Pointer &document) const
{
    QList<int> ids;
    if (!document)
        return ids;
    const QList<Folder *> folders = document->folders();
    for (Folder *folder : folders)
        ids.append(idFromFolder(folder));
    return ids;
}
