#include "remote/RemoteDocument.h"

#include <QMetaEnum>

bool RemoteDocument::isValid() const
{
    switch (status) {
    case RemoteEnums::ObjectUnchanged:
    case RemoteEnums::ObjectModified:
        return localId != 0 && !remoteUuid.isEmpty();
    case RemoteEnums::ObjectCreated:
        return localId != 0 && remoteUuid.isEmpty();
    case RemoteEnums::ObjectRemoved:
        return localId == 0 && !remoteUuid.isEmpty();
    }
    return false;
}

bool RemoteDocument::operator==(const RemoteDocument &other) const
{
    if (!remoteUuid.isEmpty() && remoteUuid == other.remoteUuid)
        return true;
    if (localId != 0)
        return localId == other.localId;
    return remoteUuid.isEmpty() && other.localId == 0 && other.remoteUuid.isEmpty();
}

QDebug operator<<(QDebug debug, const RemoteDocument &document)
{
    debug.nospace() << "RemoteDocument("
                    << ", isValid=" << (document.isValid() ? "true" : "false")
                    << ", groupIsValid=" << (document.groupIsValid() ? "true" : "false")
                    << ", localId=" << document.localId << ", remoteUuid=" << document.remoteUuid
                    << ", remoteGroupUuid = " << document.remoteGroupUuid << ", status="
                    << QMetaEnum::fromType<RemoteEnums::RemoteStatusType>().valueToKey(
                               document.status)
                    << ")";
    return debug.space();
}
