#pragma once

#include <QString>

#include "remote/RemoteEnums.h"

// The sync state of one local folder: its server id (null until the server
// assigned one), status, group and the server's version of it.
struct FolderSyncData
{
    QString remoteUuid;
    RemoteEnums::RemoteStatusType status = RemoteEnums::ObjectUnchanged;
    int groupId = -1;
    quint64 version = 0;
};
