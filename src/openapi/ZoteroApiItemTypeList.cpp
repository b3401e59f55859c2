/*
 * Defines the list codec whose elements are ZoteroApiItemType records.
 */
#include "openapi/ZoteroApiItemTypeList.h"

OAPI_LIST_CODEC(ZoteroApiItemTypeList, Record, ZoteroApiItemType)
