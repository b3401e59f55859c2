#pragma once

#include "openapi/OApiCodec.h"

// The legacy id of one uuid and the kind of object it names.
// clang-format off
#define OAPI_UUID_TO_ID_RESULT_FIELDS(FIELD) \
    FIELD("type", type, Type, String, QString, Required) \
    FIELD("id",   id,   Id,   UInt64, quint64, Required)
// clang-format on

class OApiUuidToIdResult
{
public:
    OAPI_RECORD(OApiUuidToIdResult, OAPI_UUID_TO_ID_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiUuidToIdResult)
