/*
 * Generates the codec for the list of collection keys, held as plain strings.
 */
#include "openapi/ZoteroApiCollectionNameList.h"

OAPI_LIST_CODEC(ZoteroApiCollectionNameList, String, QString)
