#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiUuidToIdResult.h"

// Legacy ids by uuid.
OAPI_MAP(OApiUuidToIdMap, OApiUuidToIdResult)

Q_DECLARE_METATYPE(OApiUuidToIdMap)
