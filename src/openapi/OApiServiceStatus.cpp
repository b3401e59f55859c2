#include "openapi/OApiServiceStatus.h"

OAPI_RECORD_CODEC(OApiServiceStatus, OAPI_SERVICE_STATUS_FIELDS)
