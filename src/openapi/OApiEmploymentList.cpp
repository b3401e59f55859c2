#include "openapi/OApiEmploymentList.h"

OAPI_LIST_CODEC(OApiEmploymentList, Record, OApiEmployment)
