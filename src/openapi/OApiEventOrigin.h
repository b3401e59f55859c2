#pragma once

#include "openapi/OApiCodec.h"

// The application and platform that send usage events.
// clang-format off
#define OAPI_EVENT_ORIGIN_FIELDS(FIELD) \
    FIELD("os",       os,       Os,       String, QString, Optional) \
    FIELD("version",  version,  Version,  String, QString, Optional) \
    FIELD("type",     type,     Type,     String, QString, Optional) \
    FIELD("identity", identity, Identity, String, QString, Optional)
// clang-format on

class OApiEventOrigin
{
public:
    OAPI_RECORD(OApiEventOrigin, OAPI_EVENT_ORIGIN_FIELDS)
};

Q_DECLARE_METATYPE(OApiEventOrigin)
