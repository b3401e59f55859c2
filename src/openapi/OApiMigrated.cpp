#include "openapi/OApiMigrated.h"

OAPI_RECORD_CODEC(OApiMigrated, OAPI_MIGRATED_FIELDS)
