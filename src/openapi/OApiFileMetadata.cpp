#include "openapi/OApiFileMetadata.h"

OAPI_RECORD_CODEC(OApiFileMetadata, OAPI_FILE_METADATA_FIELDS)
