#pragma once

#include "openapi/OApiCodec.h"

// One link of a Zotero item or collection: an address and its media type.
// clang-format off
#define ZOTERO_API_LINK_FIELDS(FIELD) \
    FIELD("href", href, Href, String, QString, Optional) \
    FIELD("type", type, Type, String, QString, Optional)
// clang-format on

class ZoteroApiLink
{
public:
    OAPI_RECORD(ZoteroApiLink, ZOTERO_API_LINK_FIELDS)
};
