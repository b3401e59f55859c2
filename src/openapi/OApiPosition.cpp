#include "openapi/OApiPosition.h"

OAPI_RECORD_CODEC(OApiPosition, OAPI_POSITION_FIELDS)
