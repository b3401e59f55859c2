/*
 * Generates the list codec with QVariantMap elements, so no field table describes their keys.
 */
#include "openapi/ZoteroApiCreateItems.h"

OAPI_LIST_CODEC(ZoteroApiCreateItems, PlainMap, QVariantMap)
