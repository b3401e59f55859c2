#include "openapi/OApiIdToUuidResult.h"

OAPI_RECORD_CODEC(OApiIdToUuidResult, OAPI_ID_TO_UUID_RESULT_FIELDS)
