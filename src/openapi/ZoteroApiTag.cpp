/*
 * Defines the record codec for a tag, where only the text is required.
 */
#include "openapi/ZoteroApiTag.h"

OAPI_RECORD_CODEC(ZoteroApiTag, ZOTERO_API_TAG_FIELDS)
