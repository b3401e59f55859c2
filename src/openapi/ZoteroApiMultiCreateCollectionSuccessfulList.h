#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiCollection.h"

// The collections a multi-object write stored, as the server keeps them, by
// their position in the request.
OAPI_MAP(ZoteroApiMultiCreateCollectionSuccessfulList, ZoteroApiCollection)
