/*
 * Defines the record codec for an enclosure, its length a quint64.
 */
#include "openapi/ZoteroApiLinkEnclosure.h"

OAPI_RECORD_CODEC(ZoteroApiLinkEnclosure, ZOTERO_API_LINK_ENCLOSURE_FIELDS)
