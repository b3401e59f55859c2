#include "openapi/OApiObjectIdList.h"

OAPI_LIST_CODEC(OApiObjectIdList, Record, OApiObjectId)
