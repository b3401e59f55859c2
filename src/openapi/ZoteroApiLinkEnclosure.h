#pragma once

#include "openapi/OApiCodec.h"

// The link to the file of a Zotero attachment: where to fetch it, its media
// type, its title and its size in bytes.
// clang-format off
#define ZOTERO_API_LINK_ENCLOSURE_FIELDS(FIELD) \
    FIELD("length", length, Length, UInt64, quint64, Optional) \
    FIELD("href",   href,   Href,   String, QString, Optional) \
    FIELD("type",   type,   Type,   String, QString, Optional) \
    FIELD("title",  title,  Title,  String, QString, Optional)
// clang-format on

class ZoteroApiLinkEnclosure
{
public:
    OAPI_RECORD(ZoteroApiLinkEnclosure, ZOTERO_API_LINK_ENCLOSURE_FIELDS)
};
