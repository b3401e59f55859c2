/*
 * Generates the codec for a list whose elements are ZoteroApiCreator records.
 */
#include "openapi/ZoteroApiCreatorList.h"

OAPI_LIST_CODEC(ZoteroApiCreatorList, Record, ZoteroApiCreator)
