#pragma once

#include "openapi/OApiCodec.h"

// One object a multi-object write refused: why, with the HTTP status for it.
// clang-format off
#define ZOTERO_API_MULTI_CREATE_FAILED_FIELDS(FIELD) \
    FIELD("message", message, Message, String, QString, Required) \
    FIELD("code",    code,    Code,    Int,    int,     Required) \
    FIELD("key",     key,     Key,     String, QString, Optional)
// clang-format on

class ZoteroApiMultiCreateFailed
{
public:
    OAPI_RECORD(ZoteroApiMultiCreateFailed, ZOTERO_API_MULTI_CREATE_FAILED_FIELDS)
};
