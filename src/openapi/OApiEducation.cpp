#include "openapi/OApiEducation.h"

OAPI_RECORD_CODEC(OApiEducation, OAPI_EDUCATION_FIELDS)
