#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiUserRole.h"

// The members of one group.
OAPI_LIST(OApiUserRoleList, OApiUserRole)

Q_DECLARE_METATYPE(OApiUserRoleList)
