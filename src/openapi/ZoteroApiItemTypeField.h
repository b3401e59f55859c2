#pragma once

#include "openapi/OApiCodec.h"

// One field of a Zotero item type: its name and its localized label.
// clang-format off
#define ZOTERO_API_ITEM_TYPE_FIELD_FIELDS(FIELD) \
    FIELD("field",     field,     Field,     String, QString, Required) \
    FIELD("localized", localized, Localized, String, QString, Optional)
// clang-format on

class ZoteroApiItemTypeField
{
public:
    OAPI_RECORD(ZoteroApiItemTypeField, ZOTERO_API_ITEM_TYPE_FIELD_FIELDS)
};
