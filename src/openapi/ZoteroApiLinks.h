#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiLink.h"
#include "openapi/ZoteroApiLinkEnclosure.h"

// The "links" object of a Zotero item or collection; an attachment's file is
// found through its enclosure.
// clang-format off
#define ZOTERO_API_LINKS_FIELDS(FIELD) \
    FIELD("self",      self,      Self,      Record, ZoteroApiLink,          Optional) \
    FIELD("alternate", alternate, Alternate, Record, ZoteroApiLink,          Optional) \
    FIELD("up",        up,        Up,        Record, ZoteroApiLink,          Optional) \
    FIELD("enclosure", enclosure, Enclosure, Record, ZoteroApiLinkEnclosure, Optional)
// clang-format on

class ZoteroApiLinks
{
public:
    OAPI_RECORD(ZoteroApiLinks, ZOTERO_API_LINKS_FIELDS)
};
