#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiObjectId.h"

// One page of object references.
OAPI_LIST(OApiObjectIdList, OApiObjectId)

Q_DECLARE_METATYPE(OApiObjectIdList)
