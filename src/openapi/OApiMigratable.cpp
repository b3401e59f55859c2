#include "openapi/OApiMigratable.h"

OAPI_ENUM_CODEC(OApiMigratable, Status, OAPI_MIGRATABLE_STATUS)
OAPI_RECORD_CODEC(OApiMigratable, OAPI_MIGRATABLE_FIELDS)
