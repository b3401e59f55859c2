/*
 * Generates the codec for a list whose elements are plain strings.
 */
#include "openapi/OApiSubdisciplinesList.h"

OAPI_LIST_CODEC(OApiSubdisciplinesList, String, QString)
