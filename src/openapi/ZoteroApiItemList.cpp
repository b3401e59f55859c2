/*
 * Defines the list codec for an item page, its elements ZoteroApiItem records.
 */
#include "openapi/ZoteroApiItemList.h"

OAPI_LIST_CODEC(ZoteroApiItemList, Record, ZoteroApiItem)
