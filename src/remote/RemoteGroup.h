#pragma once

#include <QDebug>
#include <QList>
#include <QMetaType>
#include <QString>

#include "remote/RemoteEnums.h"
#include "remote/RemoteFolder.h"

class Group;

// A group's identity on the web service and its sync state.
class RemoteGroup
{
public:
    static const QString UnsetGroupUuid;
    static const QString UnsetUserUuid;

    Group *group = nullptr; // not owned
    int localId = 0;
    QString remoteUuid = UnsetGroupUuid;
    RemoteEnums::RemoteStatusType status = RemoteEnums::ObjectUnchanged;
    QList<RemoteFolder> folders;
    RemoteEnums::RemoteGroupType type = RemoteEnums::PersonalGroupType;
    quint64 owner = 0;
    QString ownerUuid = UnsetUserUuid;

    // Same remote uuid or same local id; records without either identity
    // are equal, and any two records of the personal library are.
    bool operator==(const RemoteGroup &other) const;
};

QDebug operator<<(QDebug debug, const RemoteGroup &group);

Q_DECLARE_METATYPE(RemoteGroup)
