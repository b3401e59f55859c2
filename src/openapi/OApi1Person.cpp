#include "openapi/OApi1Person.h"

OAPI_RECORD_CODEC(OApi1Person, OAPI_1_PERSON_FIELDS)
