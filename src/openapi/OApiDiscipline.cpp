#include "openapi/OApiDiscipline.h"

OAPI_RECORD_CODEC(OApiDiscipline, OAPI_DISCIPLINE_FIELDS)
