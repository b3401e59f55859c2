#include "openapi/OApiRecentlyReadList.h"

OAPI_LIST_CODEC(OApiRecentlyReadList, Record, OApiRecentlyRead)
