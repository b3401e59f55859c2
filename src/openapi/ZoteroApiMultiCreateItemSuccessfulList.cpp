/*
 * Defines the map codec whose values are whole ZoteroApiItem records.
 */
#include "openapi/ZoteroApiMultiCreateItemSuccessfulList.h"

OAPI_MAP_CODEC(ZoteroApiMultiCreateItemSuccessfulList, Record, ZoteroApiItem)
