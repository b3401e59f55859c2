#include "openapi/OApiServiceStatusMessage.h"

OAPI_RECORD_CODEC(OApiServiceStatusMessage, OAPI_SERVICE_STATUS_MESSAGE_FIELDS)
