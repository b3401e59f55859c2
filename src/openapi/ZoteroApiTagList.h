#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiTag.h"

// The "tags" of a Zotero item.
OAPI_LIST(ZoteroApiTagList, ZoteroApiTag)
