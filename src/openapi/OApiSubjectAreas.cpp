/*
 * Generates the codec for a list whose elements are OApiDiscipline records.
 */
#include "openapi/OApiSubjectAreas.h"

OAPI_LIST_CODEC(OApiSubjectAreas, Record, OApiDiscipline)
