#pragma once

#include "openapi/OApiCodec.h"

// One entry of a Zotero item's "tags": the tag's text.
// clang-format off
#define ZOTERO_API_TAG_FIELDS(FIELD) \
    FIELD("tag", tag, Tag, String, QString, Required)
// clang-format on

class ZoteroApiTag
{
public:
    OAPI_RECORD(ZoteroApiTag, ZOTERO_API_TAG_FIELDS)
};
