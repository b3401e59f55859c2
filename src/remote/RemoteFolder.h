#pragma once

#include <QDebug>
#include <QPointer>
#include <QString>

#include "data/Folder.h"
#include "remote/RemoteEnums.h"

// One folder's sync state, carried between the folder sync and the store.
struct RemoteFolder
{
    QPointer<Folder> folder;
    int localId = 0;
    QString remoteUuid;
    QString parentRemoteUuid;
    int parentLocalId = 0;
    RemoteEnums::RemoteStatusType status = RemoteEnums::ObjectUnchanged;
    int localGroupId = 0;
    quint64 version = 0;
    // The token this library's own creation of the folder carried in its
    // client data; 0 for a folder made elsewhere.
    quint64 creationToken = 0;
};

QDebug operator<<(QDebug debug, const RemoteFolder &folder);
