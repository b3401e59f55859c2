/*
 * Defines the record codec for the links object, itself four nested records.
 */
#include "openapi/ZoteroApiLinks.h"

OAPI_RECORD_CODEC(ZoteroApiLinks, ZOTERO_API_LINKS_FIELDS)
