#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiCreateCollection.h"

// The body of a request that creates Zotero collections.
OAPI_LIST(ZoteroApiCreateCollections, ZoteroApiCreateCollection)

Q_DECLARE_METATYPE(ZoteroApiCreateCollections)
