/*
 * Moves folders, groups and their sync state between the objects in memory and the SQLite tables
 * Folders, RemoteFolders and Groups. Every method runs its own SqlQuery on the shared connection,
 * and enum values are stored as text through StoredEnumText. Rows are read by column position, so
 * a select and the code that reads it must change together. A failed fetch gives an empty result
 * and a failed insert a special id, while updates and deletes report nothing to the caller. A
 * folder's own row and its sync row are written by separate methods, which the caller has to
 * combine.
 */
#include "GroupFolderMapper.h"

#include <QUrl>

#include "data/DataStore.h"
#include "data/ExternalLibraryGroup.h"
#include "data/Folder.h"
#include "data/LibraryGroup.h"
#include "data/SharedGroup.h"
#include "data/StoredEnumText.h"
#include "data/ZoteroApiMapper.h"
#include "services/database/IDatabaseService.h"
#include "shared/sqlite/SqlQuery.h"

namespace {

// The positions count from 0 (id) to 13 (remoteUuid) and are used as numbers by setGroupValues,
// remoteGroupFromRow and fetchAllGroups. A new column belongs at the end, or the later numbers
// shift. fetchExternalLibraryGroup appends a WHERE clause, so the text must end with the table
// name.
const QString groupColumns = QStringLiteral(
        "SELECT id, groupType,        name, status, access,        syncPolicyExtended, publicUrl, "
        "downloadFilesPolicy,        uploadFilesPolicy, isOwner, isReadOnly,        isPrivate, "
        "iconName, remoteUuid FROM Groups");

// Reads back the text that StoredEnumText::key wrote for the same enum, as do the two functions
// below.
SyncedFilter::AccessType accessFromText(const QString &text)
{
    return StoredEnumText::value<SyncedFilter, SyncedFilter::AccessType>("AccessType", text);
}

SyncedFilter::SyncPolicy policyFromText(const QString &text)
{
    return StoredEnumText::value<SyncedFilter, SyncedFilter::SyncPolicy>("SyncPolicy", text);
}

RemoteEnums::RemoteStatusType statusFromText(const QString &text)
{
    return StoredEnumText::value<RemoteEnums, RemoteEnums::RemoteStatusType>("RemoteStatusType",
                                                                             text);
}

// The values shared by the folder and group rows.
void bindSyncedFilterValues(SqlQuery &query, const SyncedFilter *filter)
{
    // The statement must already be prepared and contain all six placeholders.
    query.bindValue(":access", StoredEnumText::key(filter->accessType()));
    // The policy is stored twice, in its legacy form and in full. The fetch methods here read the
    // full one, syncPolicyExtended.
    query.bindValue(":syncPolicy", StoredEnumText::key(SyncedFilter::getLegacySyncPolicy(filter)));
    query.bindValue(":syncPolicyExtended", StoredEnumText::key(filter->syncPolicy()));
    query.bindValue(":downloadFilesPolicy", filter->syncDownloadFiles());
    // Derived from the policy, not a setting of its own: true for SyncAllFiles and false for every
    // other policy.
    query.bindValue(":uploadFilesPolicy", filter->syncPolicy() == SyncedFilter::SyncAllFiles);
    query.bindValue(":publicUrl", filter->publicUrl().toString());
}

// Columns 4 to 12 of the group select, onto the group.
void setGroupValues(Group *group, const SqlQuery &query)
{
    // Column 8, the upload flag, is left out because it follows from the policy in column 5.
    // Column 9, the owner flag, is read by fetchAllGroups, as it applies to shared groups.
    group->setAccessType(accessFromText(query.value(4).toString()));
    group->setSyncPolicy(policyFromText(query.value(5).toString()));
    group->setPublicUrl(QUrl(query.value(6).toString(), QUrl::TolerantMode));
    group->setSyncDownloadFiles(query.value(7).toBool());
    // The column holds the read-only flag, so true becomes ReadOnly. saveNewGroup and
    // saveUpdatedGroup write it from isReadOnly().
    group->setPermissions(query.value(10).toBool() ? Group::ReadOnly : Group::ReadWrite);
    group->setPrivacy(query.value(11).toBool() ? Group::Private : Group::Public);
    group->setIconName(query.value(12).toString());
}

// Fills in what the row alone can tell; the caller sets the group pointer.
RemoteGroup remoteGroupFromRow(const SqlQuery &query)
{
    RemoteGroup remote;
    remote.localId = query.value(0).toInt();
    remote.type = StoredEnumText::value<RemoteEnums, RemoteEnums::RemoteGroupType>(
            "RemoteGroupType", query.value(1).toString());
    remote.status = statusFromText(query.value(3).toString());
    remote.remoteUuid = query.value(13).toString();
    return remote;
}

} // namespace

GroupFolderMapper::GroupFolderMapper(SqliteDatabase::Pointer database,
                                     SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
    , m_zoteroApiMapper(new ZoteroApiMapper(database, errorHandler))
{ }

GroupFolderMapper::~GroupFolderMapper()
{
    // Made in the constructor and owned here as a plain pointer.
    delete m_zoteroApiMapper;
}

// Works in two passes, because a row can come before the row of its parent. If folder 7 has parent
// 9 and is read first, 9 does not exist yet, so the pair 7, 9 is noted and linked after the loop.
// The caller's map is filled on the way and serves to find a folder by its id.
QList<Folder *> GroupFolderMapper::fetchAllFolders(TwoWayHash<Folder *, int> *folders,
                                                   QObject *owner)
{
    QList<Folder *> result;
    QHash<int, int> parents;
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral(
                "SELECT name, parentId, id, access, syncPolicyExtended, publicUrl,description, "
                "creatorName, creatorProfileUrl, downloadFilesPolicy, uuid FROM Folders")))
        return result;
    while (query.next()) {
        const int parentId = query.value(1).toInt();
        const int id = query.value(2).toInt();
        // A NULL or 0 parentId means a folder without a parent folder.
        if (parentId > 0)
            parents.insert(id, parentId);
        auto *folder = new Folder(query.value(0).toString(), nullptr, owner, nullptr, false);
        folder->setAccessType(accessFromText(query.value(3).toString()));
        folder->setSyncPolicy(policyFromText(query.value(4).toString()));
        folder->setPublicUrl(QUrl(query.value(5).toString(), QUrl::TolerantMode));
        folder->setDescription(query.value(6).toString());
        folder->setCreatorName(query.value(7).toString());
        folder->setCreatorProfileUrl(QUrl(query.value(8).toString(), QUrl::TolerantMode));
        folder->setSyncDownloadFiles(query.value(9).toBool());
        folders->insert(folder, id);
        result.append(folder);
    }
    for (auto it = parents.constBegin(); it != parents.constEnd(); ++it) {
        Folder *folder = folders->key(it.key());
        Folder *parent = folders->key(it.value());
        // A folder whose parent row does not exist is still returned, without a parent.
        if (folder && parent)
            folder->setParentFolder(parent);
    }
    return result;
}

void GroupFolderMapper::removeFolder(int id)
{
    // The Zotero web link refers to the folder: the foreign key refuses the
    // folder's delete while it is there.
    m_zoteroApiMapper->removeFolder(id);
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("DELETE FROM Folders WHERE id = :id"));
    query.bindValue(":id", id);
    query.exec();
}

void GroupFolderMapper::updateFolderName(int id, Folder *folder)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("UPDATE Folders SET name = :name WHERE id = :id"));
    query.bindValue(":name", folder->name());
    query.bindValue(":id", id);
    query.exec();
}

// A parentId of 0 makes it a top folder at the next load, since fetchAllFolders links ids above 0.
void GroupFolderMapper::updateFolderParent(int id, int parentId)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("UPDATE Folders SET parentId = :parentId WHERE id = :id"));
    query.bindValue(":parentId", parentId);
    query.bindValue(":id", id);
    query.exec();
}

// Returns the id of the new row, or 0 on failure. As in updateFolderParent, a parentId of 0 stands
// for no parent folder.
int GroupFolderMapper::saveNewFolder(Folder *folder, int parentId)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral(
            "INSERT INTO Folders (name, parentId, access, syncPolicy, "
            "syncPolicyExtended,downloadFilesPolicy, uploadFilesPolicy, publicUrl,description, "
            "creatorName, creatorProfileUrl, uuid) VALUES(:name, :parent, :access, :syncPolicy, "
            ":syncPolicyExtended,:downloadFilesPolicy, :uploadFilesPolicy,:publicUrl,:description, "
            ":creatorName, :creatorProfileUrl,:uuid)"));
    query.bindValue(":name", folder->name());
    query.bindValue(":parent", parentId);
    bindSyncedFilterValues(query, folder);
    query.bindValue(":description", folder->description());
    query.bindValue(":creatorName", folder->creatorName());
    query.bindValue(":creatorProfileUrl", folder->creatorProfileUrl().toString());
    // The last row id of a failed insert belongs to another row.
    if (!query.exec())
        return 0;
    // SQLite keeps this value per connection, so it has to be read before anything else is
    // inserted through the same one.
    return static_cast<int>(database()->lastInsertRowId());
}

// A Folder goes to the Folders table, any other filter to Groups. The name is not written here:
// updateFolderName and saveUpdatedGroup do that.
void GroupFolderMapper::updateSyncData(int id, SyncedFilter *filter)
{
    const auto *folder = qobject_cast<Folder *>(filter);
    // SQL cannot bind a table name as a parameter, so it is put into the text; it is one of these
    // two literals and never comes from data.
    const QString table = folder ? QStringLiteral("Folders") : QStringLiteral("Groups");
    SqlQuery query(database(), nullptr);
    query.prepare(
            QStringLiteral(
                    "UPDATE %1 SET access = :access, syncPolicy = :syncPolicy, syncPolicyExtended "
                    "= :syncPolicyExtended, downloadFilesPolicy = :downloadFilesPolicy, "
                    "uploadFilesPolicy = :uploadFilesPolicy, publicUrl = :publicUrl WHERE id = :id")
                    .arg(table));
    bindSyncedFilterValues(query, filter);
    query.bindValue(":id", id);
    query.exec();
    // Description and creator are written for folders alone; a group is finished here.
    if (!folder)
        return;
    SqlQuery details(database(), nullptr);
    details.prepare(
            QStringLiteral("UPDATE %1 SET description = :description, creatorName = "
                           ":creatorName,creatorProfileUrl = :creatorProfileUrl WHERE id = :id")
                    .arg(table));
    details.bindValue(":description", folder->description());
    details.bindValue(":creatorName", folder->creatorName());
    details.bindValue(":creatorProfileUrl", folder->creatorProfileUrl().toString());
    details.bindValue(":id", id);
    details.exec();
}

// An empty result can mean that there are no rows or that the query failed.
QVector<RemoteFolder> GroupFolderMapper::fetchFolderSyncData()
{
    QVector<RemoteFolder> result;
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral(
                "SELECT folderId, remoteUuid, groupId, status, version FROM RemoteFolders")))
        return result;
    while (query.next()) {
        RemoteFolder folder;
        folder.localId = query.value(0).toInt();
        folder.remoteUuid = query.value(1).toString();
        folder.localGroupId = query.value(2).toInt();
        folder.status = statusFromText(query.value(3).toString());
        folder.version = query.value(4).toULongLong();
        result.append(folder);
    }
    return result;
}

// Leaves the remote UUID and the version as they are; updateFolderSyncData writes all three.
void GroupFolderMapper::updateFolderSyncStatus(int folderId, RemoteEnums::RemoteStatusType status)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("UPDATE RemoteFolders SET status = :status WHERE folderId = :id"));
    query.bindValue(":status", StoredEnumText::key(status));
    query.bindValue(":id", folderId);
    query.exec();
}

// Cannot reach a row whose remoteUuid is NULL, because in SQL a comparison with NULL is never
// true. Such rows go through removeFolderSyncDataByLocalId or removeFolderSyncDataForGroup.
void GroupFolderMapper::removeFolderSyncData(const QString &remoteUuid)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("DELETE FROM RemoteFolders WHERE remoteUuid = :remoteUuid"));
    query.bindValue(":remoteUuid", remoteUuid);
    query.exec();
}

// Deletes the sync rows of all folders in the group; the statement does not touch the folders
// themselves.
void GroupFolderMapper::removeFolderSyncDataForGroup(int groupId)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("DELETE FROM RemoteFolders WHERE groupId = :id"));
    query.bindValue(":id", groupId);
    query.exec();
}

void GroupFolderMapper::saveFolderSyncData(int folderId, const FolderSyncData &data)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral(
            "INSERT INTO RemoteFolders (folderId, remoteUuid, groupId, status, version) VALUES "
            "(:folderId, :remoteUuid, :groupId, :status, :version)"));
    query.bindValue(":folderId", folderId);
    // A folder without a remote UUID is stored with NULL, which keeps it apart from any real
    // value.
    query.bindValue(":remoteUuid",
                    data.remoteUuid.isNull() ? QVariant() : QVariant(data.remoteUuid));
    query.bindValue(":groupId", data.groupId);
    query.bindValue(":status", StoredEnumText::key(data.status));
    query.bindValue(":version", static_cast<qulonglong>(data.version));
    query.exec();
}

void GroupFolderMapper::removeFolderSyncDataByLocalId(int folderId)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("DELETE FROM RemoteFolders WHERE folderId = :id"));
    query.bindValue(":id", folderId);
    query.exec();
}

// Changes an existing row and never creates one: for a folder without sync data it does nothing,
// and saveFolderSyncData has to come first. data.groupId is not written, so the row stays with the
// group it was saved under.
void GroupFolderMapper::updateFolderSyncData(int folderId, const FolderSyncData &data)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("UPDATE RemoteFolders SET status = :status, remoteUuid = "
                                 ":remoteUuid, version = :version WHERE folderId = :id"));
    query.bindValue(":status", StoredEnumText::key(data.status));
    query.bindValue(":remoteUuid",
                    data.remoteUuid.isNull() ? QVariant() : QVariant(data.remoteUuid));
    query.bindValue(":version", static_cast<qulonglong>(data.version));
    query.bindValue(":id", folderId);
    query.exec();
}

// The kind of group decides the id: a shared group gets one from SQLite, the external library has
// -1 and any other group 0. The type argument is stored as given and is not checked against the
// class of the group.
int GroupFolderMapper::saveNewGroup(const Group *group, const RemoteGroup &remote,
                                    RemoteEnums::RemoteStatusType status,
                                    RemoteEnums::RemoteGroupType type)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral(
            "INSERT INTO Groups (id, name, groupType, status, access, syncPolicy, "
            "syncPolicyExtended, publicUrl, downloadFilesPolicy, uploadFilesPolicy, "
            "isOwner,isReadOnly, isPrivate, iconName, remoteUuid) VALUES (:id, :name, :groupType, "
            ":status, :access, :syncPolicy, :syncPolicyExtended, :publicUrl, :downloadFilesPolicy, "
            ":uploadFilesPolicy, :isOwner,:isReadOnly, :isPrivate, :iconName, :remoteUuid)"));
    query.bindValue(":groupType", StoredEnumText::key(type));
    query.bindValue(":status", StoredEnumText::key(status));
    bindSyncedFilterValues(query, group);
    query.bindValue(":isReadOnly", group->isReadOnly());
    query.bindValue(":isPrivate", group->isPrivate());
    query.bindValue(":iconName", group->iconName());
    query.bindValue(":remoteUuid", remote.remoteUuid);
    if (const auto *shared = qobject_cast<const SharedGroup *>(group)) {
        // NULL as the id lets SQLite choose the number, which the last line then returns.
        query.bindValue(":id", QVariant());
        query.bindValue(":name", shared->name());
        query.bindValue(":isOwner", shared->isOwner());
    } else if (qobject_cast<const ExternalLibraryGroup *>(group)) {
        // The same fixed id by which fetchExternalLibraryGroup finds both the row and the group in
        // the store.
        query.bindValue(":id", -1);
        query.bindValue(":name", group->name());
        query.bindValue(":isOwner", true);
        // Replaces the value bound above for all groups, so it has to come after that line.
        query.bindValue(":remoteUuid", -1);
    } else {
        query.bindValue(":id", 0);
        query.bindValue(":name", QString(QLatin1String("")));
        query.bindValue(":isOwner", true);
    }
    // The last row id of a failed insert belongs to another row.
    if (!query.exec())
        return NoGroupId;
    // Gives 0 for a group saved under the fixed id 0, so 0 is a success here, unlike in
    // saveNewFolder; failure has NoGroupId instead.
    return static_cast<int>(database()->lastInsertRowId());
}

// Leaves access, sync policies and public URL alone, which updateSyncData writes, and does not
// change the stored group type. An id without a row changes nothing.
void GroupFolderMapper::saveUpdatedGroup(const Group *group, const RemoteGroup &remote,
                                         RemoteEnums::RemoteStatusType status, int id)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("UPDATE Groups SET remoteUuid = :remoteUuid,name = :name,status = "
                                 ":status,isOwner = :isOwner,isReadOnly = :isReadOnly,isPrivate = "
                                 ":isPrivate,iconName = :iconName WHERE id = :id"));
    const auto *shared = qobject_cast<const SharedGroup *>(group);
    query.bindValue(":name", shared ? shared->name() : QString(QLatin1String("")));
    query.bindValue(":isOwner", shared ? shared->isOwner() : true);
    query.bindValue(":id", id);
    query.bindValue(":remoteUuid", remote.remoteUuid);
    query.bindValue(":status", StoredEnumText::key(status));
    query.bindValue(":isReadOnly", group->isReadOnly());
    query.bindValue(":isPrivate", group->isPrivate());
    query.bindValue(":iconName", group->iconName());
    query.exec();
}

// Deletes the group's row and sends no statement for its folders' sync rows;
// removeFolderSyncDataForGroup is there for those.
void GroupFolderMapper::removeGroup(int id)
{
    SqlQuery query(database(), nullptr);
    query.prepare(QStringLiteral("DELETE From Groups WHERE id = :id"));
    query.bindValue(":id", id);
    query.exec();
}

QList<RemoteGroup> GroupFolderMapper::fetchAllGroups(DataStore *store, bool *ok)
{
    QList<RemoteGroup> result;
    // Kept across the loop because each shared group is handed the personal library; null until
    // that row has been read.
    LibraryGroup *libraryGroup = nullptr;
    SqlQuery query(database(), nullptr);
    const bool executed = query.exec(groupColumns);
    // ok may be null. It tells a failed query from an empty table, as both give an empty list.
    if (ok)
        *ok = executed;
    if (!executed)
        return result;
    while (query.next()) {
        RemoteGroup remote = remoteGroupFromRow(query);
        Group *group = nullptr;
        switch (remote.type) {
        case RemoteEnums::PersonalGroupType:
            libraryGroup = new LibraryGroup(store, store);
            group = libraryGroup;
            break;
        case RemoteEnums::SharedGroupType: {
            auto *shared = new SharedGroup(query.value(2).toString(), libraryGroup, store, store);
            // Set for shared groups alone: saveNewGroup stores true for the other kinds.
            shared->setIsOwner(query.value(9).toBool());
            group = shared;
            break;
        }
        case RemoteEnums::ExternalGroupType:
            group = new ExternalLibraryGroup(store, store);
            break;
        }
        setGroupValues(group, query);
        remote.group = group;
        result.append(remote);
    }
    return result;
}

// Creates no group: it reads the row again and applies it to the external library already in the
// store. Without a row the result is a default RemoteGroup; without a store or a loaded group it
// carries the row's values but no group from here.
RemoteGroup GroupFolderMapper::fetchExternalLibraryGroup()
{
    SqlQuery query(database(), nullptr);
    query.prepare(groupColumns + QStringLiteral(" WHERE id = :id"));
    query.bindValue(":id", -1);
    if (!query.exec() || !query.next())
        return RemoteGroup();
    RemoteGroup remote = remoteGroupFromRow(query);
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    auto *group = store ? qobject_cast<ExternalLibraryGroup *>(store->groupFromId(-1)) : nullptr;
    if (group) {
        setGroupValues(group, query);
        remote.group = group;
    }
    // Comes last because setGroupValues still reads the current row. One row was fetched and the
    // end never reached, so the select is closed explicitly.
    query.finish();
    return remote;
}

// Gives one entry for each row, NULL values included. The external library, as saveNewGroup stores
// it, appears as "-1", so not every entry names a group on the server.
QStringList GroupFolderMapper::fetchAllGroupRemoteUuids()
{
    QStringList uuids;
    SqlQuery query(database(), nullptr);
    if (!query.exec(QStringLiteral("SELECT remoteUuid FROM Groups")))
        return uuids;
    while (query.next())
        uuids.append(query.value(0).isNull() ? QString(QLatin1String(""))
                                             : query.value(0).toString());
    return uuids;
}
