#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiIdToUuid.h"

// The body of an id conversion request.
OAPI_LIST(OApiIdToUuidList, OApiIdToUuid)

Q_DECLARE_METATYPE(OApiIdToUuidList)
