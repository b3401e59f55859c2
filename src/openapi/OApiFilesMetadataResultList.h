#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiFileMetadata.h"

// One page of file descriptions.
OAPI_LIST(OApiFilesMetadataResultList, OApiFileMetadata)

Q_DECLARE_METATYPE(OApiFilesMetadataResultList)
