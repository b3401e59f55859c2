#include "openapi/OApiEducationList.h"

OAPI_LIST_CODEC(OApiEducationList, Record, OApiEducation)
