#pragma once

#include "openapi/OApiCodec.h"

// One collection to create in a Zotero library; the parent is left out for a
// collection at the top.
// clang-format off
#define ZOTERO_API_CREATE_COLLECTION_FIELDS(FIELD) \
    FIELD("parentCollection", parentcollection, Parentcollection, String, QString, Optional) \
    FIELD("name",             name,             Name,             String, QString, Required)
// clang-format on

class ZoteroApiCreateCollection
{
public:
    OAPI_RECORD(ZoteroApiCreateCollection, ZOTERO_API_CREATE_COLLECTION_FIELDS)
};
