/*
 * Generates the codec for the collection, whose data and links are nested records.
 */
#include "openapi/ZoteroApiCollection.h"

OAPI_RECORD_CODEC(ZoteroApiCollection, ZOTERO_API_COLLECTION_FIELDS)
