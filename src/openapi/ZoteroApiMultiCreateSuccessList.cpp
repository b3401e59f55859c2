/*
 * Defines the map codec for stored objects, its values plain strings.
 */
#include "openapi/ZoteroApiMultiCreateSuccessList.h"

OAPI_MAP_CODEC(ZoteroApiMultiCreateSuccessList, String, QString)
