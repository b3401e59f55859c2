#include "openapi/OApiEvent.h"

OAPI_RECORD_CODEC(OApiEvent, OAPI_EVENT_FIELDS)
