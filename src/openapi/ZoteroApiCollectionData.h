#pragma once

#include "openapi/OApiCodec.h"

// The "data" object of a Zotero collection: its key, version, name and the
// key of its parent collection ("parentCollection" is false at the top).
// clang-format off
#define ZOTERO_API_COLLECTION_DATA_FIELDS(FIELD) \
    FIELD("version",          version,          Version,          Int,    int,     Required) \
    FIELD("parentCollection", parentcollection, Parentcollection, String, QString, Required) \
    FIELD("name",             name,             Name,             String, QString, Required) \
    FIELD("key",              key,              Key,              String, QString, Required)
// clang-format on

class ZoteroApiCollectionData
{
public:
    OAPI_RECORD(ZoteroApiCollectionData, ZOTERO_API_COLLECTION_DATA_FIELDS)
};
