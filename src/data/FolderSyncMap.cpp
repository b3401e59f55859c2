/*
 * Tracks in memory how far each local folder has got with the server and writes every change on to
 * the mapper. A folder goes from created through createCommitted to unchanged, and from there to
 * modified and back. Deleting moves it out of m_folders: into m_removed when its uuid is known,
 * into m_removedUnconfirmed when its creation is still unanswered. The version field has two uses:
 * a creation token while the status is ObjectCreated, the server's version afterwards. loadAll
 * rebuilds all the tables from the stored rows.
 */
#include "data/FolderSyncMap.h"

#include <QRandomGenerator>

#include "data/GroupFolderMapper.h"

FolderSyncMap::FolderSyncMap(GroupFolderMapper *mapper)
    : m_mapper(mapper)
{ }

FolderSyncMap::~FolderSyncMap() = default;

QVector<RemoteFolder> FolderSyncMap::loadAll()
{
    const QVector<RemoteFolder> rows = m_mapper->fetchFolderSyncData();
    for (const RemoteFolder &row : rows) {
        // Must come before the general test for removed rows: without a uuid the deletion cannot
        // be addressed to the server yet, so it is kept by local id until its creation is found or
        // ruled out.
        if (row.status == RemoteEnums::ObjectRemoved && row.remoteUuid.isEmpty()) {
            FolderSyncData data;
            data.status = row.status;
            data.groupId = row.localGroupId;
            data.version = row.version;
            m_removedUnconfirmed.insert(row.localId, data);
            continue;
        }
        if (row.status == RemoteEnums::ObjectRemoved) {
            m_removed.insert(row.remoteUuid, row.localGroupId);
            continue;
        }
        FolderSyncData data;
        data.remoteUuid = row.remoteUuid;
        data.status = row.status;
        data.groupId = row.localGroupId;
        data.version = row.version;
        m_folders.insert(row.localId, data);
        // A folder not yet on the server has no uuid: indexing it would make
        // the empty parent uuid of a top-level folder name it.
        if (!row.remoteUuid.isEmpty())
            m_uuidIndex.insert(row.remoteUuid, row.localId);
    }
    return rows;
}

QString FolderSyncMap::serverUuid(int localId) const
{
    return data(localId).remoteUuid;
}

int FolderSyncMap::groupIdFromFolder(int localId) const
{
    return data(localId).groupId;
}

int FolderSyncMap::localId(const QString &uuid) const
{
    return m_uuidIndex.value(uuid, 0);
}

quint64 FolderSyncMap::clientVersion(int localId) const
{
    return data(localId).version;
}

RemoteEnums::RemoteStatusType FolderSyncMap::status(int localId) const
{
    return data(localId).status;
}

bool FolderSyncMap::isSynced(int localId) const
{
    // Looks for the entry itself, since status() reports an unknown id as ObjectUnchanged and
    // would make it pass for synced.
    const auto it = m_folders.constFind(localId);
    return it != m_folders.constEnd() && it->status != RemoteEnums::ObjectCreated;
}

bool FolderSyncMap::isCreated(int localId) const
{
    return status(localId) == RemoteEnums::ObjectCreated;
}

bool FolderSyncMap::isModified(int localId) const
{
    return status(localId) == RemoteEnums::ObjectModified;
}

bool FolderSyncMap::isNotRemoved(int localId) const
{
    // Also true for an id without an entry, which reads as ObjectUnchanged.
    return status(localId) != RemoteEnums::ObjectRemoved;
}

bool FolderSyncMap::isRemoved(const QString &uuid) const
{
    return m_removed.contains(uuid);
}

bool FolderSyncMap::exists(const QString &uuid) const
{
    return m_uuidIndex.contains(uuid);
}

QStringList FolderSyncMap::removedFolders(int groupId) const
{
    // Deletions in m_removedUnconfirmed are not listed, as they have no uuid to send.
    QStringList uuids;
    for (auto it = m_removed.constBegin(); it != m_removed.constEnd(); ++it) {
        if (it.value() == groupId)
            uuids.append(it.key());
    }
    return uuids;
}

void FolderSyncMap::fillRemoteFolder(int localId, RemoteFolder *folder) const
{
    // Only the four sync fields are overwritten. For a folder still to be created, the version
    // copied is its token, with the failure mark if set.
    const FolderSyncData folderData = data(localId);
    folder->remoteUuid = folderData.remoteUuid;
    folder->status = folderData.status;
    folder->version = folderData.version;
    folder->localGroupId = folderData.groupId;
}

void FolderSyncMap::markAsCreated(int localId, int groupId, bool alreadySynced)
{
    FolderSyncData folderData;
    // With alreadySynced the folder counts as synced although it has no uuid yet, so it is not put
    // into m_uuidIndex.
    folderData.status = alreadySynced ? RemoteEnums::ObjectUnchanged : RemoteEnums::ObjectCreated;
    folderData.groupId = groupId;
    m_folders.insert(localId, folderData);
    m_mapper->saveFolderSyncData(localId, folderData);
}

void FolderSyncMap::updateSyncAsCreated(int localId, int groupId)
{
    // Starts from a fresh record: the uuid is empty and the version 0 again, so isUnsentCreation
    // holds and the creation can go out anew.
    FolderSyncData folderData;
    folderData.status = RemoteEnums::ObjectCreated;
    folderData.groupId = groupId;
    m_folders.insert(localId, folderData);
    m_mapper->updateFolderSyncData(localId, folderData);
}

void FolderSyncMap::createCommitted(int localId, const QString &uuid, quint64 version)
{
    FolderSyncData &folderData = m_folders[localId];
    folderData.status = RemoteEnums::ObjectUnchanged;
    folderData.remoteUuid = uuid;
    // Replaces the creation token by the server's version; from here on sentCreationToken returns
    // 0 because the status has changed too.
    folderData.version = version;
    m_uuidIndex.insert(uuid, localId);
    m_mapper->updateFolderSyncData(localId, folderData);
}

void FolderSyncMap::markAsModified(int localId)
{
    // A folder still to be created must stay ObjectCreated, or its creation would no longer be
    // recognised as pending; one already modified needs no second write.
    if (status(localId) != RemoteEnums::ObjectUnchanged)
        return;
    FolderSyncData &folderData = m_folders[localId];
    folderData.status = RemoteEnums::ObjectModified;
    m_mapper->updateFolderSyncData(localId, folderData);
}

void FolderSyncMap::markAsUnchangedIfNotCreated(int localId)
{
    // Keeps a pending creation pending: ObjectUnchanged would make its token read as a server
    // version.
    if (status(localId) == RemoteEnums::ObjectCreated)
        return;
    FolderSyncData &folderData = m_folders[localId];
    folderData.status = RemoteEnums::ObjectUnchanged;
    m_mapper->updateFolderSyncData(localId, folderData);
}

void FolderSyncMap::modifyCommitted(int localId, quint64 version)
{
    markAsUnchangedIfNotCreated(localId);
    updateVersion(localId, version);
}

void FolderSyncMap::updateVersion(int localId, quint64 version)
{
    // The operator adds a default entry, with group -1, for an id not in the map, so callers
    // should pass a known folder.
    FolderSyncData &folderData = m_folders[localId];
    folderData.version = version;
    m_mapper->updateFolderSyncData(localId, folderData);
}

void FolderSyncMap::markAsRemoved(int localId, bool forget)
{
    // For a folder still to be created this is its token: 0 means never sent, 5 sent and
    // unanswered, 2^62 + 5 sent and failed. Only the middle case may leave a folder on the server
    // that has to be deleted there.
    const quint64 sent = data(localId).version;
    if (status(localId) == RemoteEnums::ObjectCreated && !forget && sent != 0
        && !(sent & FailedCreationMark)) {
        // Its creation went out unanswered: the server may hold it.
        FolderSyncData folderData = data(localId);
        folderData.status = RemoteEnums::ObjectRemoved;
        // The row keeps the token and gets ObjectRemoved with an empty uuid, which is how loadAll
        // finds it again after a restart.
        m_mapper->updateFolderSyncData(localId, folderData);
        m_removedUnconfirmed.insert(localId, folderData);
        m_folders.remove(localId);
        return;
    }
    if (status(localId) == RemoteEnums::ObjectCreated) {
        // The server never knew it, or what it holds under the fingerprint
        // may be another client's.
        m_mapper->removeFolderSyncDataByLocalId(localId);
        m_folders.remove(localId);
        return;
    }
    FolderSyncData folderData = data(localId);
    folderData.status = RemoteEnums::ObjectRemoved;
    // The row stays, marked as removed, so that a deletion not yet confirmed survives a restart;
    // removeCommitted deletes it.
    m_mapper->updateFolderSyncData(localId, folderData);
    if (!forget) {
        m_uuidIndex.remove(folderData.remoteUuid);
        m_removed.insert(folderData.remoteUuid, folderData.groupId);
    }
    m_folders.remove(localId);
}

void FolderSyncMap::removeCommitted(const QString &uuid)
{
    m_removed.remove(uuid);
    m_mapper->removeFolderSyncData(uuid);
}

void FolderSyncMap::groupRemoved(int groupId)
{
    for (auto it = m_removedUnconfirmed.begin(); it != m_removedUnconfirmed.end();) {
        if (it->groupId == groupId)
            it = m_removedUnconfirmed.erase(it);
        else
            ++it;
    }
    for (auto it = m_folders.begin(); it != m_folders.end();) {
        if (it->groupId == groupId) {
            // The uuid has to be read before the entry that holds it is erased.
            m_uuidIndex.remove(it->remoteUuid);
            it = m_folders.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_removed.begin(); it != m_removed.end();) {
        if (it.value() == groupId)
            it = m_removed.erase(it);
        else
            ++it;
    }
    m_mapper->removeFolderSyncDataForGroup(groupId);
}

quint64 FolderSyncMap::newCreationToken()
{
    // Kept below 2^62 so that the column's signed integer holds it beside
    // the failure mark, and never 0, which stands for "not sent".
    return (QRandomGenerator::system()->generate64() >> 2) | 1;
}

quint64 FolderSyncMap::sentCreationToken(int localId) const
{
    if (status(localId) != RemoteEnums::ObjectCreated)
        return 0;
    // The failure mark is stripped, so a repeated request gets the token of the first.
    return sentFingerprint(data(localId).version);
}

bool FolderSyncMap::isUnsentCreation(int localId) const
{
    // Compares the whole version: a failed creation still counts as sent, while a refused one is
    // back at 0 and counts as unsent.
    return m_folders.contains(localId) && status(localId) == RemoteEnums::ObjectCreated
            && data(localId).version == 0;
}

void FolderSyncMap::creationSent(int localId, quint64 fingerprint)
{
    // Once the creation is confirmed, version holds the server's number, which a late call must
    // not overwrite with a token.
    if (status(localId) != RemoteEnums::ObjectCreated || !m_folders.contains(localId))
        return;
    updateVersion(localId, fingerprint);
}

void FolderSyncMap::creationFailed(int localId, bool refused)
{
    // A folder deleted meanwhile is no longer in m_folders, so it is handled before its version is
    // looked up there.
    if (m_removedUnconfirmed.remove(localId) != 0) {
        m_mapper->removeFolderSyncDataByLocalId(localId);
        return;
    }
    const quint64 sent = data(localId).version;
    // With token 5, a refusal stores 0 and another failure stores 2^62 + 5. Sending again stores
    // plain 5 and so clears the mark.
    if (refused)
        creationSent(localId, 0);
    else if (sent != 0)
        creationSent(localId, sent | FailedCreationMark);
}

int FolderSyncMap::unconfirmedCreation(int groupId, quint64 fingerprint) const
{
    for (auto it = m_folders.cbegin(); it != m_folders.cend(); ++it) {
        // Matches failed creations too, as the mark is stripped. The fingerprint must not be 0,
        // since a folder never sent has version 0 and would match.
        if (it->status == RemoteEnums::ObjectCreated && it->groupId == groupId
            && sentFingerprint(it->version) == fingerprint)
            return it.key();
    }
    return 0;
}

bool FolderSyncMap::takeRemovedUnconfirmedCreation(int groupId, quint64 fingerprint,
                                                   const QString &uuid)
{
    for (auto it = m_removedUnconfirmed.begin(); it != m_removedUnconfirmed.end(); ++it) {
        // Compared without stripping the mark, because markAsRemoved puts no failed creation into
        // this table.
        if (it->groupId != groupId || it->version != fingerprint)
            continue;
        FolderSyncData folderData = it.value();
        folderData.remoteUuid = uuid;
        // The uuid is stored with the ObjectRemoved status the row already has, so a restart loads
        // it into m_removed like any other pending deletion.
        m_mapper->updateFolderSyncData(it.key(), folderData);
        m_removed.insert(uuid, groupId);
        m_removedUnconfirmed.erase(it);
        return true;
    }
    return false;
}

void FolderSyncMap::forgetRemovedUnconfirmedCreations(int groupId)
{
    for (auto it = m_removedUnconfirmed.begin(); it != m_removedUnconfirmed.end();) {
        if (it->groupId == groupId) {
            // The row is deleted by local id, the only key it has without a uuid; left in the
            // table, it would come back with the next loadAll.
            m_mapper->removeFolderSyncDataByLocalId(it.key());
            it = m_removedUnconfirmed.erase(it);
        } else {
            ++it;
        }
    }
}
