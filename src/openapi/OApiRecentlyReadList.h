#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiRecentlyRead.h"

// The recently read entries.
OAPI_LIST(OApiRecentlyReadList, OApiRecentlyRead)

Q_DECLARE_METATYPE(OApiRecentlyReadList)
