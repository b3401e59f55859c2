/*
 * Generates the record codec from a table in which all four fields are required.
 */
#include "openapi/ZoteroApiCollectionData.h"

OAPI_RECORD_CODEC(ZoteroApiCollectionData, ZOTERO_API_COLLECTION_DATA_FIELDS)
