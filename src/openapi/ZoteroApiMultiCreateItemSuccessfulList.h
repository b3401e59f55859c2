#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiItem.h"

// The items a multi-object write stored, as the server keeps them, by their
// position in the request.
OAPI_MAP(ZoteroApiMultiCreateItemSuccessfulList, ZoteroApiItem)
