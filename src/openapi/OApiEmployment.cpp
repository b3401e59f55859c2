#include "openapi/OApiEmployment.h"

OAPI_RECORD_CODEC(OApiEmployment, OAPI_EMPLOYMENT_FIELDS)
