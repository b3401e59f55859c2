#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiItem.h"

// One page of a Zotero item listing.
OAPI_LIST(ZoteroApiItemList, ZoteroApiItem)

Q_DECLARE_METATYPE(ZoteroApiItemList)
