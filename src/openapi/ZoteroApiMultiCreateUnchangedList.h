#pragma once

#include "openapi/OApiCodec.h"

// The Zotero keys of the objects a multi-object write left as they were, by
// their position in the request.
OAPI_MAP(ZoteroApiMultiCreateUnchangedList, QString)
