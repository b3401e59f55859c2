#include "openapi/OApiFolder.h"

OAPI_RECORD_CODEC(OApiFolder, OAPI_FOLDER_FIELDS)
