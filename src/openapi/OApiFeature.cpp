#include "openapi/OApiFeature.h"

OAPI_RECORD_CODEC(OApiFeature, OAPI_FEATURE_FIELDS)
