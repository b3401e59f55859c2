#pragma once

#include "openapi/OApiCodec.h"

// The body of a request that creates Zotero items: each item's data object as
// the caller composed it, passed through untouched.
OAPI_LIST(ZoteroApiCreateItems, QVariantMap)

Q_DECLARE_METATYPE(ZoteroApiCreateItems)
