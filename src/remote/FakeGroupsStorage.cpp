#include "remote/FakeGroupsStorage.h"

#include "data/Folder.h"
#include "data/Group.h"
#include "data/SharedGroup.h"
#include "data/SimpleGroup.h"
#include "libCorvanta/Uuid.h"

FakeGroupsStorage::FakeGroupsStorage(QObject *parent)
    : QObject(parent)
{ }

void FakeGroupsStorage::get()
{
    emit callInvoked();
    emit got(remoteGroups());
}

void FakeGroupsStorage::create(const QList<RemoteGroup> &groups)
{
    emit callInvoked();
    const QList<RemoteGroup> saved = saveGroups(groups);
    QList<RemoteGroup> shared;
    for (const RemoteGroup &group : saved) {
        if (group.type == RemoteEnums::SharedGroupType)
            shared.append(group);
    }
    emit created(shared);
}

void FakeGroupsStorage::update(const QList<RemoteGroup> &groups)
{
    emit callInvoked();
    emit updateRequested(groups);
    if (!m_emitUpdatedSignal)
        return;
    const QList<RemoteGroup> saved = saveGroups(groups);
    emit aboutToFinishUpdate();
    emit updated(saved);
}

void FakeGroupsStorage::unlink(const QList<RemoteGroup> &groups)
{
    emit callInvoked();
    for (const RemoteGroup &group : groups)
        m_groups.remove(group.remoteUuid);
    emit unlinked(groups);
}

void FakeGroupsStorage::emitUpdatedAll()
{
    emit updated(remoteGroups());
}

QString FakeGroupsStorage::addGroup(const RemoteGroup &group, bool keepUuid)
{
    return saveNewGroup(group, keepUuid);
}

QList<RemoteGroup> FakeGroupsStorage::saveGroups(const QList<RemoteGroup> &groups)
{
    QList<RemoteGroup> saved;
    for (const RemoteGroup &group : groups) {
        // Nothing to store for a record without a group.
        if (!group.group)
            continue;
        QString serverUuid = serverGroupFromUuid(group.group->uuid());
        if (serverUuid == RemoteGroup::UnsetGroupUuid) {
            serverUuid = saveNewGroup(group, false);
        } else if (m_groups.contains(group.remoteUuid)) {
            saveUpdatedGroup(group);
            serverUuid = group.remoteUuid;
        } else {
            // The record does not name where its group is stored (a personal
            // group lives under ""): update the group found by local uuid.
            RemoteGroup stored = group;
            stored.remoteUuid = serverUuid;
            saveUpdatedGroup(stored);
        }
        saved.append(fetchRemoteGroup(serverUuid));
    }
    return saved;
}

QString FakeGroupsStorage::saveNewGroup(const RemoteGroup &group, bool keepUuid)
{
    QString serverUuid = RemoteGroup::UnsetGroupUuid;
    if (!group.group)
        return serverUuid;

    Group *newGroup = nullptr;
    switch (group.type) {
    case RemoteEnums::SharedGroupType: {
        auto *shared = new SharedGroup(group.group->data(Qt::DisplayRole).toString(), nullptr, this,
                                       nullptr);
        copySharedGroupAttributes(qobject_cast<const SharedGroup *>(group.group), shared);
        newGroup = shared;
        serverUuid = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        break;
    }
    case RemoteEnums::PersonalGroupType:
        newGroup = new SimpleGroup(this);
        serverUuid = QLatin1String("");
        break;
    case RemoteEnums::ExternalGroupType:
        // Kept like a personal group, as a copy of it would be, under the
        // unset uuid.
        newGroup = new SimpleGroup(this);
        break;
    }
    if (keepUuid)
        serverUuid = group.remoteUuid;
    newGroup->setUuid(group.group->uuid());
    newGroup->setSyncPolicy(group.group->syncPolicy());
    m_groups.insert(serverUuid, newGroup);
    return serverUuid;
}

void FakeGroupsStorage::saveUpdatedGroup(const RemoteGroup &group)
{
    Group *stored = m_groups.value(group.remoteUuid);
    if (!stored || !group.group)
        return;
    if (stored->syncPolicy() == SyncedFilter::SyncPolicyNotSet)
        stored->setSyncPolicy(group.group->syncPolicy());
    auto *storedShared = qobject_cast<SharedGroup *>(stored);
    const auto *givenShared = qobject_cast<const SharedGroup *>(group.group);
    if (storedShared && givenShared)
        copySharedGroupAttributes(givenShared, storedShared);
}

RemoteGroup FakeGroupsStorage::fetchRemoteGroup(const QString &serverUuid) const
{
    RemoteGroup copy;
    copy.remoteUuid = serverUuid;
    const Group *stored = m_groups.value(serverUuid);
    if (!stored)
        return copy;
    copy.type = qobject_cast<const SharedGroup *>(stored) ? RemoteEnums::SharedGroupType
                                                          : RemoteEnums::PersonalGroupType;
    copy.group = cloneGroup(stored, copy.type);
    return copy;
}

QList<RemoteGroup> FakeGroupsStorage::remoteGroups() const
{
    QList<RemoteGroup> copies;
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it)
        copies.append(fetchRemoteGroup(it.key()));
    return copies;
}

Group *FakeGroupsStorage::serverGroup(const QString &serverUuid) const
{
    return m_groups.value(serverUuid);
}

QString FakeGroupsStorage::serverGroupUuid(Group *group) const
{
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        if (it.value() == group)
            return it.key();
    }
    return RemoteGroup::UnsetGroupUuid;
}

QString FakeGroupsStorage::serverGroupFromUuid(const QString &localUuid) const
{
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        if (it.value()->uuid() == localUuid)
            return it.key();
    }
    return RemoteGroup::UnsetGroupUuid;
}

QString FakeGroupsStorage::remoteSharedGroupUuid(const Group *group) const
{
    if (!group)
        return QString();
    const QString path = group->path();
    for (auto it = m_groups.constBegin(); it != m_groups.constEnd(); ++it) {
        if (it.value()->path() == path)
            return it.key();
    }
    return QString();
}

int FakeGroupsStorage::removeGroup(const QString &serverUuid)
{
    return m_groups.remove(serverUuid);
}

void FakeGroupsStorage::removeAllGroups()
{
    m_groups.clear();
}

void FakeGroupsStorage::setFrozenAllGroups(bool frozen)
{
    for (Group *group : qAsConst(m_groups))
        group->setFrozen(frozen);
}

Group *FakeGroupsStorage::cloneGroup(const Group *group, RemoteEnums::RemoteGroupType type) const
{
    if (!group)
        return nullptr;
    Group *clone = nullptr;
    if (type == RemoteEnums::SharedGroupType) {
        auto *shared = new SharedGroup(group->data(Qt::DisplayRole).toString(), nullptr,
                                       group->parent(), nullptr);
        copySharedGroupAttributes(qobject_cast<const SharedGroup *>(group), shared);
        clone = shared;
    } else {
        clone = new SimpleGroup(group->parent());
    }
    clone->setUuid(group->uuid());
    clone->setSyncPolicy(group->syncPolicy());
    clone->setPermissions(group->permissions());
    clone->setName(group->name());
    const QList<Folder *> folders = group->topLevelFolders();
    for (const Folder *folder : folders)
        clone->addFolder(cloneFolder(folder));
    return clone;
}

RemoteGroup FakeGroupsStorage::cloneGroup(const RemoteGroup &group) const
{
    RemoteGroup clone;
    clone.type = group.type;
    clone.remoteUuid = group.remoteUuid;
    clone.status = RemoteEnums::ObjectModified;
    clone.localId = 0;
    clone.folders = group.folders;
    clone.group = cloneGroup(group.group, group.type);
    return clone;
}

QList<RemoteGroup> FakeGroupsStorage::cloneGroups(const QList<RemoteGroup> &groups) const
{
    QList<RemoteGroup> clones;
    for (const RemoteGroup &group : groups)
        clones.append(cloneGroup(group));
    return clones;
}

Folder *FakeGroupsStorage::cloneFolder(const Folder *folder) const
{
    if (!folder)
        return nullptr;
    auto *clone = new Folder(folder->parent(), nullptr, false);
    clone->setName(folder->name());
    clone->setSyncPolicy(folder->syncPolicy());
    clone->setDescription(folder->description());
    return clone;
}

void FakeGroupsStorage::copySharedGroupAttributes(const SharedGroup *from, SharedGroup *to) const
{
    if (!from || !to)
        return;
    to->setUuid(from->uuid());
    to->setIsOwner(from->isOwner());
    to->setOwnerWebProfile(from->ownerWebProfile());
    to->setSpaceWarning(from->hasSpaceWarning());
    to->setFrozen(from->isFrozen());
    to->setPermissions(from->permissions());
}

#include "moc_FakeGroupsStorage.cpp"
