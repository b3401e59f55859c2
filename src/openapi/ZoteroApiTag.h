#pragma once

#include "openapi/OApiCodec.h"

// One entry of a Zotero item's "tags": the tag's text, and its type (1 for
// a tag added automatically, 0 or none for one the user gave).
// clang-format off
#define ZOTERO_API_TAG_FIELDS(FIELD) \
    FIELD("tag",  tag,  Tag,  String, QString, Required) \
    FIELD("type", type, Type, Int,    int,     Optional)
// clang-format on

class ZoteroApiTag
{
public:
    OAPI_RECORD(ZoteroApiTag, ZOTERO_API_TAG_FIELDS)
};
