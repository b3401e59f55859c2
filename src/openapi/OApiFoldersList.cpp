#include "openapi/OApiFoldersList.h"

OAPI_LIST_CODEC(OApiFoldersList, Record, OApiFolder)
