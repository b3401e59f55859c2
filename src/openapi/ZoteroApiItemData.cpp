/*
 * Generates the record codec from the outer field table, which brings in the type-specific rows.
 */
#include "openapi/ZoteroApiItemData.h"

OAPI_RECORD_CODEC(ZoteroApiItemData, ZOTERO_API_ITEM_DATA_FIELDS)
