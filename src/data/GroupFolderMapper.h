#pragma once

#include <QList>
#include <QStringList>
#include <QVector>

#include "data/FolderSyncData.h"
#include "data/TwoWayHash.h"
#include "localData/MapperBase.h"
#include "remote/RemoteEnums.h"
#include "remote/RemoteFolder.h"
#include "remote/RemoteGroup.h"

class DataStore;
class Folder;
class Group;
class QObject;
class SyncedFilter;
class ZoteroApiMapper;

// Reads and writes the collections tree: "Folders" rows as Folder objects,
// "Groups" rows as the library, shared and external groups, and the folder
// sync rows of "RemoteFolders". Failed statements are only logged.
class GroupFolderMapper : public MapperBase
{
public:
    // What saveNewGroup returns when its insert failed: no group has it.
    static const int NoGroupId = -2;

    GroupFolderMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    ~GroupFolderMapper();

    // The folders of all rows, owned by owner, linked to their parents after
    // all rows are read; folders is filled with each folder's id.
    QList<Folder *> fetchAllFolders(TwoWayHash<Folder *, int> *folders, QObject *owner);
    // Also deletes the folder's Zotero web link, which would refuse it.
    void removeFolder(int id);
    void updateFolderName(int id, Folder *folder);
    void updateFolderParent(int id, int parentId);
    // The new row id, or 0 when the insert failed.
    int saveNewFolder(Folder *folder, int parentId);
    void updateSyncData(int id, SyncedFilter *filter);

    QVector<RemoteFolder> fetchFolderSyncData();
    void updateFolderSyncStatus(int folderId, RemoteEnums::RemoteStatusType status);
    void removeFolderSyncData(const QString &remoteUuid);
    void removeFolderSyncDataForGroup(int groupId);
    void saveFolderSyncData(int folderId, const FolderSyncData &data);
    void removeFolderSyncDataByLocalId(int folderId);
    void updateFolderSyncData(int folderId, const FolderSyncData &data);

    // The library group is row 0, the external library row -1, a shared
    // group the next row id; NoGroupId when the insert failed.
    int saveNewGroup(const Group *group, const RemoteGroup &remote,
                     RemoteEnums::RemoteStatusType status, RemoteEnums::RemoteGroupType type);
    void saveUpdatedGroup(const Group *group, const RemoteGroup &remote,
                          RemoteEnums::RemoteStatusType status, int id);
    void removeGroup(int id);
    // ok tells whether the table could be read.
    QList<RemoteGroup> fetchAllGroups(DataStore *store, bool *ok = nullptr);
    // Sets the row's values on the external library group of the current store.
    RemoteGroup fetchExternalLibraryGroup();
    QStringList fetchAllGroupRemoteUuids();

private:
    ZoteroApiMapper *m_zoteroApiMapper;
};
