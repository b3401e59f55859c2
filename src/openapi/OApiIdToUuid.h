#pragma once

#include "openapi/OApiCodec.h"

// One legacy id to convert: the kind of object ("document", "group") and
// the id.
// clang-format off
#define OAPI_ID_TO_UUID_FIELDS(FIELD) \
    FIELD("type", type, Type, String, QString, Required) \
    FIELD("id",   id,   Id,   UInt64, quint64, Required)
// clang-format on

class OApiIdToUuid
{
public:
    OAPI_RECORD(OApiIdToUuid, OAPI_ID_TO_UUID_FIELDS)
};

Q_DECLARE_METATYPE(OApiIdToUuid)
