#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiCollectionData.h"
#include "openapi/ZoteroApiLinks.h"

// One collection (a folder of a Zotero library) as the web API returns it.
// clang-format off
#define ZOTERO_API_COLLECTION_FIELDS(FIELD) \
    FIELD("version", version, Version, Int,    int,                     Required) \
    FIELD("data",    data,    Data,    Record, ZoteroApiCollectionData, Required) \
    FIELD("links",   links,   Links,   Record, ZoteroApiLinks,          Required) \
    FIELD("key",     key,     Key,     String, QString,                 Required)
// clang-format on

class ZoteroApiCollection
{
public:
    OAPI_RECORD(ZoteroApiCollection, ZOTERO_API_COLLECTION_FIELDS)
};
