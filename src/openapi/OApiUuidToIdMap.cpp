/*
 * Generates the codec for a map whose values are OApiUuidToIdResult records.
 */
#include "openapi/OApiUuidToIdMap.h"

OAPI_MAP_CODEC(OApiUuidToIdMap, Record, OApiUuidToIdResult)
