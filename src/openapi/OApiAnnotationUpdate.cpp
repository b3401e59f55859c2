#include "openapi/OApiAnnotationUpdate.h"

OAPI_RECORD_CODEC(OApiAnnotationUpdate, OAPI_ANNOTATION_UPDATE_FIELDS)
