#include "openapi/OApiStyle.h"

OAPI_RECORD_CODEC(OApiStyle, OAPI_STYLE_FIELDS)
