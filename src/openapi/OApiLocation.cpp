#include "openapi/OApiLocation.h"

OAPI_RECORD_CODEC(OApiLocation, OAPI_LOCATION_FIELDS)
