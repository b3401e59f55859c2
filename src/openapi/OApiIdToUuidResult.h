#pragma once

#include "openapi/OApiCodec.h"

// The uuid given for one legacy id.
// clang-format off
#define OAPI_ID_TO_UUID_RESULT_FIELDS(FIELD) \
    FIELD("id", id, Id, String, QString, Required)
// clang-format on

class OApiIdToUuidResult
{
public:
    OAPI_RECORD(OApiIdToUuidResult, OAPI_ID_TO_UUID_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiIdToUuidResult)
