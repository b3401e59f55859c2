#include "openapi/OApiGroup.h"

OAPI_RECORD_CODEC(OApiGroup, OAPI_GROUP_FIELDS)
