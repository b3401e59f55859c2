#include "remote/RemoteGroup.h"

const QString RemoteGroup::UnsetGroupUuid = QStringLiteral("UNSET_GROUP");
const QString RemoteGroup::UnsetUserUuid = QStringLiteral("UNSET_USER");
