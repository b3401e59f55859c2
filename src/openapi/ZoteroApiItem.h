#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiItemData.h"
#include "openapi/ZoteroApiLinks.h"

// One Zotero item as the web API returns it; only its key and version must
// be there.
// clang-format off
#define ZOTERO_API_ITEM_FIELDS(FIELD) \
    FIELD("version", version, Version, Int,    int,               Required) \
    FIELD("data",    data,    Data,    Record, ZoteroApiItemData, Optional) \
    FIELD("links",   links,   Links,   Record, ZoteroApiLinks,    Optional) \
    FIELD("key",     key,     Key,     String, QString,           Required)
// clang-format on

class ZoteroApiItem
{
public:
    OAPI_RECORD(ZoteroApiItem, ZOTERO_API_ITEM_FIELDS)
};
