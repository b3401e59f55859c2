#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiIdToUuidResult.h"

// The answer of an id conversion: uuids by kind letter and legacy id
// ("u12" a document, "g7" a group).
OAPI_MAP(OApiIdToUuidMap, OApiIdToUuidResult)

Q_DECLARE_METATYPE(OApiIdToUuidMap)
