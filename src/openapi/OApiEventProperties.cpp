#include "openapi/OApiEventProperties.h"

OAPI_MAP_CODEC(OApiEventProperties, String, QString)
