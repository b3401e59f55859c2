/*
 * Generates the record codec from a table in which only "creatorType" is required.
 */
#include "openapi/ZoteroApiCreator.h"

OAPI_RECORD_CODEC(ZoteroApiCreator, ZOTERO_API_CREATOR_FIELDS)
