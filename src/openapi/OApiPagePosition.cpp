#include "openapi/OApiPagePosition.h"

OAPI_RECORD_CODEC(OApiPagePosition, OAPI_PAGE_POSITION_FIELDS)
