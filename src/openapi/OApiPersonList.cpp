#include "openapi/OApiPersonList.h"

OAPI_LIST_CODEC(OApiPersonList, Record, OApiPerson)
