#include "openapi/OApiAnnotationResult.h"

OAPI_RECORD_CODEC(OApiAnnotationResult, OAPI_ANNOTATION_RESULT_FIELDS)
