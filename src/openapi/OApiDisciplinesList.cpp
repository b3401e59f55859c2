#include "openapi/OApiDisciplinesList.h"

OAPI_LIST_CODEC(OApiDisciplinesList, String, QString)
