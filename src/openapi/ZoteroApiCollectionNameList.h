#pragma once

#include "openapi/OApiCodec.h"

// The keys of the collections a Zotero item belongs to.
OAPI_LIST(ZoteroApiCollectionNameList, QString)
