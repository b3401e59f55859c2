/*
 * Defines the map codec for unchanged objects, its values plain strings.
 */
#include "openapi/ZoteroApiMultiCreateUnchangedList.h"

OAPI_MAP_CODEC(ZoteroApiMultiCreateUnchangedList, String, QString)
