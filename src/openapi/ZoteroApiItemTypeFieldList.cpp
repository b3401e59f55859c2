/*
 * Defines the list codec whose elements are ZoteroApiItemTypeField records.
 */
#include "openapi/ZoteroApiItemTypeFieldList.h"

OAPI_LIST_CODEC(ZoteroApiItemTypeFieldList, Record, ZoteroApiItemTypeField)
