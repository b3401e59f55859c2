#pragma once

#include <QFlags>
#include <QList>
#include <QString>

#include "remote/RemoteGroup.h"

class Group;

// The groups side of the synced library store, as the sync steps see it.
class GroupsSyncProcessor
{
public:
    enum Permission { AllGroups = 1 };
    Q_DECLARE_FLAGS(Permissions, Permission)

    virtual ~GroupsSyncProcessor() = default;

    // Applies the server's list of groups.
    virtual void processListedRemoteGroups(const QList<RemoteGroup> &groups) = 0;
    // The groups that can sync documents, or every group with AllGroups.
    virtual QList<RemoteGroup>
    remoteGroups(QFlags<GroupsSyncProcessor::Permission> permissions) const = 0;
    virtual RemoteGroup remoteGroupFromGroup(Group *group) const = 0;
    virtual RemoteGroup remoteGroupFromRemoteUuid(const QString &remoteUuid) const = 0;
    // Null when none; the empty uuid names the personal library.
    virtual Group *groupFromRemoteUuid(const QString &remoteUuid) const = 0;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(GroupsSyncProcessor::Permissions)
