#include "openapi/OApiAnnotationsListResult.h"

OAPI_LIST_CODEC(OApiAnnotationsListResult, Record, OApiAnnotationResult)
