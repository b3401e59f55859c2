#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiMultiCreateFailed.h"

// The refused objects of a multi-object write, by their position in the
// request ("0", "1", ...).
OAPI_MAP(ZoteroApiMultiCreateFailedList, ZoteroApiMultiCreateFailed)
