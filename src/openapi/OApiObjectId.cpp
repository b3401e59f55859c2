#include "openapi/OApiObjectId.h"

OAPI_RECORD_CODEC(OApiObjectId, OAPI_OBJECT_ID_FIELDS)
