#include "openapi/OApiPagePositionList.h"

OAPI_LIST_CODEC(OApiPagePositionList, Record, OApiPagePosition)
