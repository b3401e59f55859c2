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

    // Creations whose answer may have been lost. Until the server's uuid is
    // known, a folder still to be created keeps in its version a token of its
    // own that its creation carries in the folder's client data, so that the
    // server's folder made from it is recognised after a crash, also when the
    // folder was renamed, moved or deleted since, and a folder of the same
    // name and place made elsewhere never is.
    static quint64 newCreationToken();
    // The token of the folder's last creation request (a repeated request
    // carries the same one); 0 when none went out.
    quint64 sentCreationToken(int localId) const;
    // Still to be created and never sent.
    bool isUnsentCreation(int localId) const;
    void creationSent(int localId, quint64 fingerprint);
    // The creation's request failed. Refused (4xx): the server made nothing.
    // Otherwise (5xx, a network error) it may have made the folder, but a
    // folder found later under the fingerprint may as well be one made
    // elsewhere: a live folder still takes it over, while a deleted one no
    // longer has it deleted (an empty duplicate is better than a lost
    // folder). A deleted folder's marker goes in both cases.
    void creationFailed(int localId, bool refused);
    // The folder of the group still to be created whose creation went out
    // with the token; 0 when none.
    int unconfirmedCreation(int groupId, quint64 fingerprint) const;
    // A deleted folder whose creation went out and got no answer at all (a
    // crash): when the server made it, the server's folder is deleted too.
    // True when one had the token; it now waits as the deletion of the
    // uuid.
    bool takeRemovedUnconfirmedCreation(int groupId, quint64 fingerprint, const QString &uuid);
    // After a full listing of the group: its creations that never reached
    // the server need no deletion.
    void forgetRemovedUnconfirmedCreations(int groupId);

private:
    FolderSyncData data(int localId) const { return m_folders.value(localId); }
    // Set beside the fingerprint (which stays below 2^62) once the
    // creation's request failed without a refusal.
    static constexpr quint64 FailedCreationMark = quint64(1) << 62;
    static quint64 sentFingerprint(quint64 version) { return version & ~FailedCreationMark; }

    GroupFolderMapper *m_mapper;
    QHash<int, FolderSyncData> m_folders;
    QHash<QString, int> m_uuidIndex;
    QHash<QString, int> m_removed;
    // Deleted folders whose creation went out unanswered, by local id.
    QHash<int, FolderSyncData> m_removedUnconfirmed;
};
