/*
 * Defines the record codec for the collection write answer's four required maps.
 */
#include "openapi/ZoteroApiMultiCreateCollectionResponse.h"

OAPI_RECORD_CODEC(ZoteroApiMultiCreateCollectionResponse,
                  ZOTERO_API_MULTI_CREATE_COLLECTION_RESPONSE_FIELDS)
