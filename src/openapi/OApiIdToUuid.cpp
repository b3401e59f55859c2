#include "openapi/OApiIdToUuid.h"

OAPI_RECORD_CODEC(OApiIdToUuid, OAPI_ID_TO_UUID_FIELDS)
