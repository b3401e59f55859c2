#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiCreator.h"

// The "creators" of a Zotero item, or the creator types of an item type.
OAPI_LIST(ZoteroApiCreatorList, ZoteroApiCreator)

Q_DECLARE_METATYPE(ZoteroApiCreatorList)
