#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiFolder.h"

// One page of the folders list.
OAPI_LIST(OApiFoldersList, OApiFolder)

Q_DECLARE_METATYPE(OApiFoldersList)
