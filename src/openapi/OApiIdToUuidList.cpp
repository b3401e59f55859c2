#include "openapi/OApiIdToUuidList.h"

OAPI_LIST_CODEC(OApiIdToUuidList, Record, OApiIdToUuid)
