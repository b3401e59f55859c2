/*
 * Generates the codecs for the two nested key lists and the record that requires both.
 */
#include "openapi/ZoteroApiDeleted.h"

OAPI_LIST_CODEC(ZoteroApiDeleted::ItemsList, String, QString)
OAPI_LIST_CODEC(ZoteroApiDeleted::CollectionsList, String, QString)
OAPI_RECORD_CODEC(ZoteroApiDeleted, ZOTERO_API_DELETED_FIELDS)
