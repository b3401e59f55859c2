#include "remote/RemoteGroup.h"

#include <QMetaEnum>

const QString RemoteGroup::UnsetGroupUuid = QStringLiteral("UNSET_GROUP");
const QString RemoteGroup::UnsetUserUuid = QStringLiteral("UNSET_USER");

namespace {

// Queued signals carry the records by these names.
const int remoteGroupMetaTypes = [] {
    qRegisterMetaType<RemoteGroup>("RemoteGroup");
    return qRegisterMetaType<QList<RemoteGroup>>("QList<RemoteGroup>");
}();

} // namespace

bool RemoteGroup::operator==(const RemoteGroup &other) const
{
    if (!remoteUuid.isEmpty() && remoteUuid == other.remoteUuid)
        return true;
    if (localId != 0 && localId == other.localId)
        return true;
    if (localId == 0 && other.localId == 0 && remoteUuid.isEmpty() && other.remoteUuid.isEmpty())
        return true;
    return type == RemoteEnums::PersonalGroupType && other.type == RemoteEnums::PersonalGroupType;
}

QDebug operator<<(QDebug debug, const RemoteGroup &group)
{
    debug.nospace() << "RemoteGroup("
                    << ", localId=" << group.localId << ", remoteUuid=" << group.remoteUuid
                    << ", status="
                    << QMetaEnum::fromType<RemoteEnums::RemoteStatusType>().valueToKey(group.status)
                    << ", owner=" << group.owner << ", ownerUuid=" << group.ownerUuid << ")";
    return debug.space();
}
