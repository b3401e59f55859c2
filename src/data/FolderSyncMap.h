#pragma once

#include <QHash>
#include <QStringList>
#include <QVector>

#include "data/FolderSyncData.h"
#include "remote/RemoteFolder.h"

class GroupFolderMapper;

// The sync state of every local folder (status, server uuid, group, version)
// and the server uuids of folders deleted locally whose deletion is still to
// be sent: the "RemoteFolders" rows in memory, written through row by row.
class FolderSyncMap
{
public:
    explicit FolderSyncMap(GroupFolderMapper *mapper);
    ~FolderSyncMap();

    // Fills the map from the table; returns the rows as read.
    QVector<RemoteFolder> loadAll();

    // A folder without an entry reads as {empty uuid, ObjectUnchanged, -1, 0}.
    QString serverUuid(int localId) const;
    int groupIdFromFolder(int localId) const;
    // 0 when unknown.
    int localId(const QString &uuid) const;
    quint64 clientVersion(int localId) const;
    RemoteEnums::RemoteStatusType status(int localId) const;
    bool isSynced(int localId) const;
    bool isCreated(int localId) const;
    bool isModified(int localId) const;
    bool isNotRemoved(int localId) const;
    bool isRemoved(const QString &uuid) const;
    bool exists(const QString &uuid) const;
    QStringList removedFolders(int groupId) const;
    void fillRemoteFolder(int localId, RemoteFolder *folder) const;

    void markAsCreated(int localId, int groupId, bool alreadySynced);
    void updateSyncAsCreated(int localId, int groupId);
    void createCommitted(int localId, const QString &uuid, quint64 version);
    void markAsModified(int localId);
    void markAsUnchangedIfNotCreated(int localId);
    void modifyCommitted(int localId, quint64 version);
    void updateVersion(int localId, quint64 version);
    // forget: the server never hears of the deletion (external library).
    void markAsRemoved(int localId, bool forget);
    void removeCommitted(const QString &uuid);
    void groupRemoved(int groupId);

private:
    FolderSyncData data(int localId) const { return m_folders.value(localId); }

    GroupFolderMapper *m_mapper;
    QHash<int, FolderSyncData> m_folders;
    QHash<QString, int> m_uuidIndex;
    QHash<QString, int> m_removed;
};
