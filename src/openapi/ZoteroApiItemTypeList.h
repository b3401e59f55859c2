#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiItemType.h"

// The item types of the Zotero schema.
OAPI_LIST(ZoteroApiItemTypeList, ZoteroApiItemType)

Q_DECLARE_METATYPE(ZoteroApiItemTypeList)
