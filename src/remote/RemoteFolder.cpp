#include "remote/RemoteFolder.h"

#include <QMetaEnum>

QDebug operator<<(QDebug debug, const RemoteFolder &folder)
{
    debug.nospace() << "RemoteFolder("
                    << "folder=" << (folder.folder ? folder.folder->name() : QString())
                    << ", localId=" << folder.localId << ", parentLocalId=" << folder.parentLocalId
                    << ", remoteUuid=" << folder.remoteUuid
                    << ", parentRemoteUuid=" << folder.parentRemoteUuid
                    << ", localGroupId=" << folder.localGroupId << ", status="
                    << QMetaEnum::fromType<RemoteEnums::RemoteStatusType>().valueToKey(
                               folder.status)
                    << ", version=" << folder.version << ")";
    return debug.space();
}
