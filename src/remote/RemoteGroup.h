#pragma once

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
};

Q_DECLARE_METATYPE(RemoteGroup)
