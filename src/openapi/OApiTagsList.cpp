/*
 * Generates the codec for the tag list, with QString elements.
 */
#include "openapi/OApiTagsList.h"

OAPI_LIST_CODEC(OApiTagsList, String, QString)
