/*
 * Defines the record codec for a plain link, both fields optional.
 */
#include "openapi/ZoteroApiLink.h"

OAPI_RECORD_CODEC(ZoteroApiLink, ZOTERO_API_LINK_FIELDS)
