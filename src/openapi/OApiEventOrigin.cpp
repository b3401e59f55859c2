#include "openapi/OApiEventOrigin.h"

OAPI_RECORD_CODEC(OApiEventOrigin, OAPI_EVENT_ORIGIN_FIELDS)
