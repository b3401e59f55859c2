/*
 * Generates the codec for a list whose elements are ZoteroApiCollection records.
 */
#include "openapi/ZoteroApiCollectionList.h"

OAPI_LIST_CODEC(ZoteroApiCollectionList, Record, ZoteroApiCollection)
