#include "openapi/OApiPersonList.h"

OAPI_LIST_CODEC(OApiPersonList, Record, OApiPerson)
OAPI_LIST_STREAM_CODEC(OApiPersonList, Record, OApiPerson)
