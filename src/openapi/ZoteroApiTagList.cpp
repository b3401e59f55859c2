/*
 * Defines the list codec whose elements are ZoteroApiTag records.
 */
#include "openapi/ZoteroApiTagList.h"

OAPI_LIST_CODEC(ZoteroApiTagList, Record, ZoteroApiTag)
