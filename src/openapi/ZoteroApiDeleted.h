#pragma once

#include "openapi/OApiCodec.h"

// The keys of the items and collections deleted from a Zotero library since
// a version. Its two lists are its own classes, named without the record in
// the error texts.
// clang-format off
#define ZOTERO_API_DELETED_FIELDS(FIELD) \
    FIELD("items",       items,       Items,       List, ItemsList,       Required) \
    FIELD("collections", collections, Collections, List, CollectionsList, Required)
// clang-format on

class ZoteroApiDeleted
{
public:
    OAPI_LIST(ItemsList, QString)
    OAPI_LIST(CollectionsList, QString)
    OAPI_RECORD(ZoteroApiDeleted, ZOTERO_API_DELETED_FIELDS)
};

Q_DECLARE_METATYPE(ZoteroApiDeleted)
