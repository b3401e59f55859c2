#include "openapi/OApiGroupList.h"

OAPI_LIST_CODEC(OApiGroupList, Record, OApiGroup)
