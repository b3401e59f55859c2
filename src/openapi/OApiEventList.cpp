#include "openapi/OApiEventList.h"

OAPI_LIST_CODEC(OApiEventList, Record, OApiEvent)
