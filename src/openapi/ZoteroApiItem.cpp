/*
 * Generates the codec for the item, whose optional data and links are nested records.
 */
#include "openapi/ZoteroApiItem.h"

OAPI_RECORD_CODEC(ZoteroApiItem, ZOTERO_API_ITEM_FIELDS)
