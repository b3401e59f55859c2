#include "openapi/OApiMetadataLookupResult.h"

OAPI_RECORD_CODEC(OApiMetadataLookupResult, OAPI_METADATA_LOOKUP_RESULT_FIELDS)
