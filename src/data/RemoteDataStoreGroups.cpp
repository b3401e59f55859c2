// The library's groups: registering them, taking over the server's group
// listing, and their rows and records for the sync.
#include "data/RemoteDataStore.h"

#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/FolderSyncMap.h"
#include "data/Group.h"
#include "data/GroupFolderMapper.h"
#include "data/LibraryGroup.h"
#include "data/MyPublicationsFilter.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "libCorvanta/Uuid.h"
#include "services/groups/GroupService.h"
#include "services/profile/IProfileService.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"

// Groups

void RemoteDataStore::insertGroup(const QString &remoteUuid, int localId, Group *group)
{
    // The two maps and the group's own uuid are set together here, because the rest of the code
    // goes both ways: from a uuid to a group through m_remoteUuidToGroup, and from a group back to
    // its local id through m_groups.key(). The group must not be null, as it is dereferenced at
    // once.
    group->setRemoteUuid(remoteUuid);
    m_groups.insert(localId, group);
    m_remoteUuidToGroup.insert(remoteUuid, group);
}

// The personal library has a fixed identity: local id 0 and an empty remote uuid. Other methods
// rely on both halves. processNewGroup finds the library by looking up an empty uuid, and
// processModifiedGroup finds it with m_groups.value(0).
void RemoteDataStore::createDefaultGroups()
{
    auto *group = new LibraryGroup(this, this);
    RemoteGroup remote;
    remote.group = group;
    remote.localId = 0;
    remote.remoteUuid = QString(QLatin1String(""));
    remote.status = RemoteEnums::ObjectUnchanged;
    remote.type = RemoteEnums::PersonalGroupType;
    m_groupFolderMapper->saveNewGroup(group, remote, RemoteEnums::ObjectUnchanged,
                                      RemoteEnums::PersonalGroupType);
    insertGroup(remote.remoteUuid, 0, group);
}

// The external library takes the fixed local id -1, which resetExternalGroup uses to find the
// group and its rows. Its type keeps it out of the comparison in processListedRemoteGroups, so a
// server listing that does not mention it cannot remove it.
void RemoteDataStore::createExternalGroups()
{
    auto *group = new ExternalLibraryGroup(this, this);
    RemoteGroup remote;
    remote.group = group;
    remote.localId = -1;
    remote.remoteUuid = ExternalGroupUuid;
    remote.status = RemoteEnums::ObjectUnchanged;
    remote.type = RemoteEnums::ExternalGroupType;
    m_groupFolderMapper->saveNewGroup(group, remote, RemoteEnums::ObjectUnchanged,
                                      RemoteEnums::ExternalGroupType);
    insertGroup(ExternalGroupUuid, -1, group);
}

void RemoteDataStore::connectGroup(Group *group)
{
    // Qt::UniqueConnection makes a repeated call harmless: the same group is not connected twice,
    // so one change of its sync data leads to one save here.
    LocalDataStore::connectGroup(group);
    if (group)
        connect(group, &SyncedFilter::syncDataChanged, this, &RemoteDataStore::groupSyncDataChanged,
                Qt::UniqueConnection);
}

Group *RemoteDataStore::groupFromRemoteUuid(const QString &remoteUuid) const
{
    return m_remoteUuidToGroup.value(remoteUuid);
}

void RemoteDataStore::groupSyncDataChanged()
{
    // sender() is set while a signal is being delivered, so this has to run as a slot and not as a
    // plain call. The group must already be in m_groups: the fallback id 0 belongs to the personal
    // library.
    auto *group = qobject_cast<Group *>(sender());
    saveSyncData(QStringLiteral("Groups"), m_groups.key(group, 0), group);
}

// Groups from the server

void RemoteDataStore::processListedRemoteGroups(const QList<RemoteGroup> &serverGroups)
{
    // The local groups are recorded before anything changes, and both passes work from that
    // record, so a group added by the first pass is not a candidate for removal in the second.
    // With local groups "", A and B and a listing of "", B and C, the library and B are updated, C
    // is created and A is removed. One transaction spans all of it.
    SqlTransaction transaction(m_database);
    QHash<QString, RemoteGroup> localGroups;
    const QList<Group *> groups = m_groups.values();
    for (Group *group : groups) {
        const RemoteGroup record = remoteGroupFromGroup(group);
        // A group without its server identity yet is missing from every
        // listing: that does not make it a group removed on the server.
        if (record.type == RemoteEnums::PersonalGroupType
            || (record.type == RemoteEnums::SharedGroupType && !record.remoteUuid.isEmpty()
                && group->hasValidRemoteUuid()))
            localGroups.insert(record.remoteUuid, record);
    }
    {
        // The block ends the guard's life before the transaction is closed. While changes from the
        // server are being applied, groupRenamed must not send names back, which it decides by
        // m_applyingServerChanges.
        const ApplyingServerChanges applying(this);
        processNewOrModifiedGroups(localGroups, serverGroups);
        processRemovedGroups(localGroups, serverGroups);
    }
    transaction.end();
}

void RemoteDataStore::processNewOrModifiedGroups(const QHash<QString, RemoteGroup> &localGroups,
                                                 const QList<RemoteGroup> &serverGroups)
{
    for (const RemoteGroup &serverGroup : serverGroups) {
        const auto local = localGroups.constFind(serverGroup.remoteUuid);
        if (local != localGroups.constEnd())
            processModifiedGroup(local->group, serverGroup, local->status);
        else
            processNewGroup(serverGroup);
    }
}

void RemoteDataStore::processRemovedGroups(const QHash<QString, RemoteGroup> &localGroups,
                                           const QList<RemoteGroup> &serverGroups)
{
    // Set difference: start with each local uuid and strike out those the server listed. The
    // personal library's empty uuid may be left over too; processRemovedGroup turns it away.
    QSet<QString> gone;
    for (auto it = localGroups.cbegin(); it != localGroups.cend(); ++it)
        gone.insert(it.key());
    for (const RemoteGroup &serverGroup : serverGroups)
        gone.remove(serverGroup.remoteUuid);
    for (const QString &uuid : qAsConst(gone))
        processRemovedGroup(localGroups.value(uuid));
}

void RemoteDataStore::processNewGroup(const RemoteGroup &serverGroup)
{
    // The group inside serverGroup merely carries the server's values. A separate SharedGroup is
    // built for this store, starting with just the name, and processModifiedGroup copies the rest
    // over.
    auto *sharedServerGroup = qobject_cast<SharedGroup *>(serverGroup.group);
    if (!sharedServerGroup) {
        LOG << "ASSERT: (serverGroup)";
        return;
    }
    if (serverGroup.remoteUuid.isEmpty()) {
        LOG << "ASSERT: (!remoteGroup.remoteUuid.isEmpty())";
        return;
    }
    auto *library = qobject_cast<LibraryGroup *>(groupFromRemoteUuid(QString()));
    auto *group = new SharedGroup(sharedServerGroup->name(), library, this, this);
    const int localId = m_groupFolderMapper->saveNewGroup(
            group, serverGroup, RemoteEnums::ObjectUnchanged, serverGroup.type);
    // Without a local id the new group has not entered either map or been announced, so deleting
    // it is all the cleanup needed.
    if (localId == GroupFolderMapper::NoGroupId) {
        delete group;
        return;
    }
    // Registration has to come before processModifiedGroup. That call ends in saveUpdatedGroup,
    // which refuses a group missing from m_groups, and in saveRemoteGroup, which refuses a shared
    // group whose uuid insertGroup has not yet set.
    insertGroup(serverGroup.remoteUuid, localId, group);
    connectGroup(group);
    processModifiedGroup(group, serverGroup, RemoteEnums::ObjectUnchanged);
    // Announced last, so that receivers find the group registered and filled with the server's
    // values.
    emit groupsAdded({group});
}

void RemoteDataStore::processModifiedGroup(Group *group, RemoteGroup serverGroup,
                                           RemoteEnums::RemoteStatusType status)
{
    // serverGroup is a copy, so its status can be replaced by the local one. The checks further
    // down then depend on the local state and not on what the server's record said.
    serverGroup.status = status;
    const Group *server = serverGroup.group;
    if (!group || !server)
        return;
    group->setFrozen(server->isFrozen());
    group->setSpaceWarning(server->hasSpaceWarning());
    group->setStatuses(server->statuses());
    group->setRecentlyAddedDuration(server->recentlyAddedDuration());
    group->setViews(server->views());
    group->setPermissions(server->permissions());
    group->setIconName(server->iconName());
    group->setPrivacy(server->privacy());
    group->setUuid(server->uuid());
    group->setRole(server->role());
    group->setAccessType(server->accessType());
    // The server's records carry no file-sync policy: the user's own stays.
    if (const auto *simple = qobject_cast<const SimpleGroup *>(server)) {
        // This policy belongs to a filter of the personal library, so it is written there,
        // whichever group is being updated. An unset policy leaves the current one in place.
        if (simple->myPublicationsSyncPolicy() != SyncedFilter::SyncPolicyNotSet) {
            if (auto *library = qobject_cast<LibraryGroup *>(m_groups.value(0)))
                library->myPublicationsFilter()->setSyncPolicy(simple->myPublicationsSyncPolicy());
        }
    }
    if (status != RemoteEnums::ObjectRemoved) {
        // Name, ownership and owner profile exist for shared groups alone. When the server's
        // object is of another type the method leaves here, before the save, though the general
        // values above have already been copied.
        if (auto *shared = qobject_cast<SharedGroup *>(group)) {
            const auto *sharedServer = qobject_cast<const SharedGroup *>(server);
            if (!sharedServer) {
                LOG << "ASSERT: (sharedRemoteGroup)";
                return;
            }
            const ApplyingServerChanges applying(this);
            shared->setOwnerWebProfile(sharedServer->ownerWebProfile());
            shared->setIsOwner(sharedServer->isOwner());
            shared->setName(sharedServer->name());
        }
    }
    // What gets saved is a fresh record built from the local group, not the server's record, so it
    // has the local id and the local folders along with the values just copied.
    if (serverGroup.status == RemoteEnums::ObjectUnchanged)
        saveRemoteGroup(remoteGroupFromGroup(group));
}

void RemoteDataStore::processRemovedGroup(const RemoteGroup &remoteGroup)
{
    Group *group = remoteGroup.group;
    if (!group) {
        LOG << "ASSERT: (remoteGroup.group)";
        return;
    }
    // The personal library ends up here when a listing leaves it out; it must survive that, so it
    // is skipped before anything is deleted.
    if (qobject_cast<LibraryGroup *>(group) || qobject_cast<SimpleGroup *>(group))
        return;
    const QSet<Document::Pointer> documents = group->documents();
    for (const Document::Pointer &document : documents) {
        if (!document) {
            LOG << "ASSERT: (document)";
            continue;
        }
        // Id and uuid are read before remove(), so that clearing the pending sets below does not
        // depend on what removal does to the mapping.
        const int localId = localIdFromDocument(document);
        const QString uuid = m_localToRemoteUuidMap.value(localId);
        document->remove();
        // Pending additions and changes are dropped as well, since the group they would be sent to
        // no longer exists on the server.
        m_addedDocumentIds.remove(localId);
        m_modifiedDocumentIds.remove(localId);
        // Gone on the server with its group: nothing to delete there.
        m_removedDocumentUuids.remove(uuid);
    }
    const QList<Folder *> folders = childFoldersOfFilter(group);
    for (Folder *folder : folders) {
        if (!folder) {
            LOG << "ASSERT: (folder)";
            continue;
        }
        folder->remove();
        delete folder;
    }
    // The local id has to be fetched while the group is still in m_groups; after removeValue() the
    // lookup would give 0, the personal library's id.
    const int localId = m_groups.key(group, 0);
    SqlQuery query(m_database, this);
    query.prepare(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId = :groupId"));
    query.bindValue(":groupId", localId);
    query.exec();
    // Receivers get the pointer while the group is still alive and registered. Only then are the
    // stored data and both map entries removed, and the object itself is deleted last.
    emit groupsRemoved({group});
    deleteGroupMetaData(localId);
    m_groups.removeValue(group);
    m_remoteUuidToGroup.remove(remoteGroup.remoteUuid);
    delete group;
}

// Group bookkeeping

void RemoteDataStore::resetExternalGroup()
{
    // Empties the external library but keeps the group object and its registration, so the group
    // can be filled again under id -1. The table rows are deleted even if no such group is loaded.
    SqlTransaction transaction(m_database);
    Group *group = m_groups.value(-1);
    if (group) {
        const QSet<Document::Pointer> documents = group->documents();
        for (const Document::Pointer &document : documents) {
            if (!document) {
                LOG << "ASSERT: (document)";
                continue;
            }
            document->remove();
        }
    }
    SqlQuery query(m_database, this);
    query.exec(QStringLiteral("DELETE FROM RemoteDocuments WHERE groupId = %1").arg(-1));
    if (group) {
        const QList<Folder *> folders = group->topLevelFolders();
        for (Folder *folder : folders) {
            if (!folder) {
                LOG << "ASSERT: (folder)";
                continue;
            }
            folder->remove();
            delete folder;
        }
    }
    // These tables are cleared completely, with no condition on the group, unlike RemoteDocuments
    // and RemoteFolders, where rows of other groups must stay.
    for (const char *table : {"ZoteroFilesApi", "ZoteroFoldersApi", "ZoteroDocumentsApi",
                              "ZoteroInformationApi", "ZoteroNotesApi"})
        query.exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    query.exec(QStringLiteral("DELETE FROM RemoteFolders WHERE groupId = %1").arg(-1));
    if (!transaction.end())
        LOG << "Emptying the external library group failed";
}

void RemoteDataStore::deleteGroupMetaData(int localId)
{
    m_groupFolderMapper->removeGroup(localId);
    m_folderSyncMap->groupRemoved(localId);
}

bool RemoteDataStore::addGroupForTests(Group *group)
{
    // The result says whether the group was of the accepted type. A save that fails inside
    // addSharedGroupForTests is not reported through it.
    auto *shared = qobject_cast<SharedGroup *>(group);
    if (!shared)
        return false;
    addSharedGroupForTests(shared);
    return true;
}

void RemoteDataStore::addSharedGroupForTests(SharedGroup *group)
{
    if (!group) {
        LOG << "ASSERT: (group)";
        return;
    }
    SqlTransaction transaction(m_database);
    // The store becomes the QObject parent and so owns the group from here on.
    group->setParent(this);
    RemoteGroup remote;
    remote.group = group;
    // No server assigns an identity in this case, so a random uuid is made up; saveRemoteGroup
    // would refuse a shared group without one.
    remote.remoteUuid = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
    remote.status = RemoteEnums::ObjectUnchanged;
    remote.type = RemoteEnums::SharedGroupType;
    const int localId = m_groupFolderMapper->saveNewGroup(group, remote, remote.status, remote.type);
    if (localId == GroupFolderMapper::NoGroupId)
        return;
    // The group keeps its uuid: an empty one is the personal library's.
    insertGroup(remote.remoteUuid, localId, group);
    connectGroup(group);
    if (!transaction.end())
        LOG << "Adding a group for tests failed";
    emit groupsAdded({group});
}

RemoteGroup RemoteDataStore::remoteGroupFromGroup(Group *group) const
{
    RemoteGroup record;
    record.group = group;
    // A null group gives a record whose group is null, with no id or type filled in.
    // processModifiedGroup and processRemovedGroup check for that before they use it.
    if (!group)
        return record;
    record.localId = m_groups.key(group, 0);
    record.remoteUuid = group->remoteUuid();
    // readSetting() is called through a non-const pointer because this method is const.
    auto *self = const_cast<RemoteDataStore *>(this);
    if (qobject_cast<LibraryGroup *>(group) || qobject_cast<ExternalLibraryGroup *>(group)) {
        record.type = qobject_cast<LibraryGroup *>(group) ? RemoteEnums::PersonalGroupType
                                                          : RemoteEnums::ExternalGroupType;
        // Owner id and uuid come from the personal library's settings, for the external library
        // too. In a shared group's record both stay unset.
        record.owner = self->readSetting(Settings::PersonalLibrary_OwnerId).toULongLong();
        record.ownerUuid = self->readSetting(Settings::PersonalLibrary_OwnerUuid).toString();
    } else {
        record.type = RemoteEnums::SharedGroupType;
    }
    record.status = RemoteEnums::ObjectUnchanged;
    const QList<Folder *> folders = group->allFolders();
    for (Folder *folder : folders)
        record.folders.append(remoteFolderFromFolder(folder));
    // Removed folders have no Folder object any more, so their records hold just a uuid and the
    // status ObjectRemoved. A group with two folders and one removed uuid yields three folder
    // records.
    const QStringList removed = m_folderSyncMap->removedFolders(record.localId);
    for (const QString &uuid : removed) {
        RemoteFolder remoteFolder;
        remoteFolder.status = RemoteEnums::ObjectRemoved;
        remoteFolder.remoteUuid = uuid;
        record.folders.append(remoteFolder);
    }
    return record;
}

RemoteGroup RemoteDataStore::remoteGroupFromRemoteUuid(const QString &remoteUuid) const
{
    // An unknown uuid gives a null group and therefore an empty record, while an empty uuid gives
    // the personal library.
    return remoteGroupFromGroup(groupFromRemoteUuid(remoteUuid));
}

QList<RemoteGroup>
RemoteDataStore::remoteGroups(QFlags<GroupsSyncProcessor::Permission> flags) const
{
    QList<RemoteGroup> records;
    const QList<Group *> groups = m_groups.values();
    for (Group *group : groups) {
        // Without the AllGroups flag, groups whose documents cannot be synced are left out.
        if (flags.testFlag(GroupsSyncProcessor::AllGroups) || group->canSyncDocuments())
            records.append(remoteGroupFromGroup(group));
    }
    return records;
}

void RemoteDataStore::saveRemoteGroup(const RemoteGroup &remoteGroup)
{
    // The uuid must fit the state. A group still to be created has none yet; otherwise a shared
    // group needs one and the personal library must have an empty one. A record that breaks this
    // is logged and not saved. The external library's uuid is not checked in the last two cases.
    if (remoteGroup.status == RemoteEnums::ObjectCreated) {
        if (!remoteGroup.remoteUuid.isEmpty()) {
            LOG << "ASSERT: (group.remoteUuid.isEmpty())";
            return;
        }
    } else if (remoteGroup.type == RemoteEnums::SharedGroupType
               && remoteGroup.remoteUuid.isEmpty()) {
        LOG << "ASSERT: (!group.remoteUuid.isEmpty())";
        return;
    } else if (remoteGroup.type == RemoteEnums::PersonalGroupType
               && !remoteGroup.remoteUuid.isEmpty()) {
        LOG << "ASSERT: (group.remoteUuid.isEmpty())";
        return;
    }
    saveUpdatedGroup(remoteGroup.group, remoteGroup, remoteGroup.status, remoteGroup.localId);
}

void RemoteDataStore::saveUpdatedGroup(const Group *group, const RemoteGroup &remoteGroup,
                                       RemoteEnums::RemoteStatusType status, int localId)
{
    // For a loaded group the id in m_groups wins over the one passed in: registered as 5 with a
    // record saying 0, it is saved as 5. The passed id counts solely for a group that is no longer
    // loaded, and that is accepted only with the status ObjectRemoved.
    const bool isLoaded = m_groups.containsValue(const_cast<Group *>(group));
    int id = localId;
    if (isLoaded)
        id = m_groups.key(const_cast<Group *>(group));
    else if (status != RemoteEnums::ObjectRemoved) {
        LOG << "ASSERT: (isLoaded)";
        return;
    }
    m_groupFolderMapper->saveUpdatedGroup(group, remoteGroup, status, id);
}

void RemoteDataStore::groupRenamed(Group *group)
{
    const IProfileService::Pointer profiles = IProfileService::instance();
    // The owner as the server named it; a group read from the server knows
    // it by its owner's profile, or at least by the user's role.
    QString owner = group->owningProfileId();
    const auto *shared = qobject_cast<const SharedGroup *>(group);
    if (owner.isEmpty() && shared && shared->ownerWebProfile())
        owner = shared->ownerWebProfile()->id();
    // With no owner known, a group that is not shared counts as the user's, and a shared one does
    // if isOwner() says so. With an owner known, it must equal the profile's own uuid; if there is
    // no profile service, the group counts as someone else's.
    const bool ownedByUser = owner.isEmpty() ? (!shared || shared->isOwner())
                                             : (profiles && owner == profiles->selfUuid());
    // Another owner's group keeps its new name here only; a name that came
    // from the server is not sent back.
    if (m_applyingServerChanges == 0 && ownedByUser)
        GroupService::instance()->modifyGroup(remoteGroupFromGroup(group));
    // The local handling of the rename runs in every case, whether or not the server was told.
    LocalDataStore::groupRenamed(group);
}
