/*
 * Generates the codec for a list whose elements are ZoteroApiCreateCollection records.
 */
#include "openapi/ZoteroApiCreateCollections.h"

OAPI_LIST_CODEC(ZoteroApiCreateCollections, Record, ZoteroApiCreateCollection)
