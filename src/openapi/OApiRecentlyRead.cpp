#include "openapi/OApiRecentlyRead.h"

OAPI_RECORD_CODEC(OApiRecentlyRead, OAPI_RECENTLY_READ_FIELDS)
