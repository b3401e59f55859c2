#include "openapi/OApiPerson.h"

OAPI_RECORD_CODEC(OApiPerson, OAPI_PERSON_FIELDS)
