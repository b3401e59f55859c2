/*
 * Defines the record codec for an item type's field from its table.
 */
#include "openapi/ZoteroApiItemTypeField.h"

OAPI_RECORD_CODEC(ZoteroApiItemTypeField, ZOTERO_API_ITEM_TYPE_FIELD_FIELDS)
