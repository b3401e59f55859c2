/*
 * Defines the map codec whose values are ZoteroApiMultiCreateFailed records.
 */
#include "openapi/ZoteroApiMultiCreateFailedList.h"

OAPI_MAP_CODEC(ZoteroApiMultiCreateFailedList, Record, ZoteroApiMultiCreateFailed)
