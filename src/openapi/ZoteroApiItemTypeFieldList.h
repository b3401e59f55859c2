#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiItemTypeField.h"

// The fields of one Zotero item type.
OAPI_LIST(ZoteroApiItemTypeFieldList, ZoteroApiItemTypeField)

Q_DECLARE_METATYPE(ZoteroApiItemTypeFieldList)
