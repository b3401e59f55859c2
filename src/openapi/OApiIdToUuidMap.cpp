#include "openapi/OApiIdToUuidMap.h"

OAPI_MAP_CODEC(OApiIdToUuidMap, Record, OApiIdToUuidResult)
