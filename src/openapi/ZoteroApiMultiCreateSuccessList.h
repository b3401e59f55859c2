#pragma once

#include "openapi/OApiCodec.h"

// The Zotero keys of the objects a multi-object write stored, by their
// position in the request.
OAPI_MAP(ZoteroApiMultiCreateSuccessList, QString)
