#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiGroup.h"

// One page of the user's groups.
OAPI_LIST(OApiGroupList, OApiGroup)

Q_DECLARE_METATYPE(OApiGroupList)
