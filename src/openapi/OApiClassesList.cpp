#include "openapi/OApiClassesList.h"

OAPI_LIST_CODEC(OApiClassesList, String, QString)
