/*
 * Defines the record codec for an item type from its field table.
 */
#include "openapi/ZoteroApiItemType.h"

OAPI_RECORD_CODEC(ZoteroApiItemType, ZOTERO_API_ITEM_TYPE_FIELDS)
