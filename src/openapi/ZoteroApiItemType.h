#pragma once

#include "openapi/OApiCodec.h"

// One Zotero item type: its name and its localized label.
// clang-format off
#define ZOTERO_API_ITEM_TYPE_FIELDS(FIELD) \
    FIELD("itemType",  itemtype,  Itemtype,  String, QString, Required) \
    FIELD("localized", localized, Localized, String, QString, Optional)
// clang-format on

class ZoteroApiItemType
{
public:
    OAPI_RECORD(ZoteroApiItemType, ZOTERO_API_ITEM_TYPE_FIELDS)
};
