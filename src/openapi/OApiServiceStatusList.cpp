#include "openapi/OApiServiceStatusList.h"

OAPI_LIST_CODEC(OApiServiceStatusList, Record, OApiServiceStatus)
