#pragma once

#include "openapi/OApiCodec.h"

// Refers to another object of the web service by its uuid (a document put
// into a folder, the documents of a folder).
// clang-format off
#define OAPI_OBJECT_ID_FIELDS(FIELD) \
    FIELD("id", id, Id, String, QString, Optional)
// clang-format on

class OApiObjectId
{
public:
    OAPI_RECORD(OApiObjectId, OAPI_OBJECT_ID_FIELDS)
};

Q_DECLARE_METATYPE(OApiObjectId)
