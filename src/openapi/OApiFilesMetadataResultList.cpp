#include "openapi/OApiFilesMetadataResultList.h"

OAPI_LIST_CODEC(OApiFilesMetadataResultList, Record, OApiFileMetadata)
