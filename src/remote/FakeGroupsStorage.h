#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "data/SyncedFilter.h"
#include "remote/ApiError.h"
#include "remote/RemoteEnums.h"
#include "remote/RemoteGroup.h"
#include "shared/utils/Option.h"

class Folder;
class Group;
class SharedGroup;

// The group side of a fake web service: the server's groups in memory by
// server uuid, answering list, create, update and unlink at once through
// signals. Every group handed out is a fresh copy (a child of the storage),
// so a receiver never changes the server's own.
class FakeGroupsStorage : public QObject
{
    Q_OBJECT

public:
    explicit FakeGroupsStorage(QObject *parent = nullptr);

    void emitUpdatedAll();
    void setEmitUpdatedSignal(bool emitUpdatedSignal) { m_emitUpdatedSignal = emitUpdatedSignal; }

    QString addGroup(const RemoteGroup &group, bool keepUuid);
    QList<RemoteGroup> saveGroups(const QList<RemoteGroup> &groups);
    // A personal group is stored under "" unless keepUuid, a shared one
    // under a fresh uuid.
    QString saveNewGroup(const RemoteGroup &group, bool keepUuid);
    void saveUpdatedGroup(const RemoteGroup &group);

    // A copy of a stored group; without a group when none is stored there.
    RemoteGroup fetchRemoteGroup(const QString &serverUuid) const;
    QList<RemoteGroup> remoteGroups() const;
    Group *serverGroup(const QString &serverUuid) const;
    Group *serverGroup() const { return nullptr; }
    QString serverGroupUuid(Group *group) const;
    QString serverGroupFromUuid(const QString &localUuid) const;
    QString remoteSharedGroupUuid(const Group *group) const;
    int removeGroup(const QString &serverUuid);
    void removeAllGroups();
    int groupCount() const { return m_groups.size(); }
    void setFrozenAllGroups(bool frozen);

    Group *cloneGroup(const Group *group, RemoteEnums::RemoteGroupType type) const;
    RemoteGroup cloneGroup(const RemoteGroup &group) const;
    QList<RemoteGroup> cloneGroups(const QList<RemoteGroup> &groups) const;
    Folder *cloneFolder(const Folder *folder) const;
    void copySharedGroupAttributes(const SharedGroup *from, SharedGroup *to) const;

    void setLibraryGroupSyncPolicy(SyncedFilter::SyncPolicy policy)
    {
        m_libraryGroupSyncPolicy = policy;
    }
    SyncedFilter::SyncPolicy libraryGroupSyncPolicy() const { return m_libraryGroupSyncPolicy; }
    void setMyPublicationsSyncPolicy(SyncedFilter::SyncPolicy policy)
    {
        m_myPublicationsSyncPolicy = policy;
    }
    SyncedFilter::SyncPolicy myPublicationsSyncPolicy() const { return m_myPublicationsSyncPolicy; }
    void setFailWithError(const Option<ApiError> &error) { m_failWithError = error; }
    Option<ApiError> failWithError() const { return m_failWithError; }

signals:
    void callInvoked();
    void updateRequested(const QList<RemoteGroup> &groups);
    void unlinked(const QList<RemoteGroup> &groups);
    void updated(const QList<RemoteGroup> &groups);
    void created(const QList<RemoteGroup> &groups);
    void got(const QList<RemoteGroup> &groups);
    void aboutToFinishUpdate();

public slots:
    void get();
    void create(const QList<RemoteGroup> &groups);
    void update(const QList<RemoteGroup> &groups);
    void unlink(const QList<RemoteGroup> &groups);

private:
    QHash<QString, Group *> m_groups;
    bool m_emitUpdatedSignal = true;
    SyncedFilter::SyncPolicy m_libraryGroupSyncPolicy = SyncedFilter::SyncAllFiles;
    SyncedFilter::SyncPolicy m_myPublicationsSyncPolicy = SyncedFilter::SyncAllFiles;
    Option<ApiError> m_failWithError;
};
