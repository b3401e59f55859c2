#include "openapi/OApiColor.h"

OAPI_RECORD_CODEC(OApiColor, OAPI_COLOR_FIELDS)
