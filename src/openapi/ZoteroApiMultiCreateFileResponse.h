#pragma once

#include "openapi/OApiCodec.h"

// The answer to a file upload authorisation: where and how to send the file,
// or "exists" when the web library holds it already.
// clang-format off
#define ZOTERO_API_MULTI_CREATE_FILE_RESPONSE_FIELDS(FIELD) \
    FIELD("uploadKey",   uploadkey,   Uploadkey,   String, QString, Optional) \
    FIELD("contentType", contenttype, Contenttype, String, QString, Optional) \
    FIELD("suffix",      suffix,      Suffix,      String, QString, Optional) \
    FIELD("exists",      exists,      Exists,      Int,    int,     Optional) \
    FIELD("url",         url,         Url,         String, QString, Optional) \
    FIELD("prefix",      prefix,      Prefix,      String, QString, Optional)
// clang-format on

class ZoteroApiMultiCreateFileResponse
{
public:
    OAPI_RECORD(ZoteroApiMultiCreateFileResponse, ZOTERO_API_MULTI_CREATE_FILE_RESPONSE_FIELDS)
};

Q_DECLARE_METATYPE(ZoteroApiMultiCreateFileResponse)
