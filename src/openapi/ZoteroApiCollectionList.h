#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiCollection.h"

// One page of a Zotero collection listing.
OAPI_LIST(ZoteroApiCollectionList, ZoteroApiCollection)

Q_DECLARE_METATYPE(ZoteroApiCollectionList)
