#include "openapi/OApiFeaturesList.h"

OAPI_LIST_CODEC(OApiFeaturesList, Record, OApiFeature)
