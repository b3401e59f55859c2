#pragma once

#include "openapi/OApiCodec.h"

// An application feature the web service enables for the account.
// clang-format off
#define OAPI_FEATURE_FIELDS(FIELD) \
    FIELD("name", name, Name, String, QString, Optional)
// clang-format on

class OApiFeature
{
public:
    OAPI_RECORD(OApiFeature, OAPI_FEATURE_FIELDS)
};

Q_DECLARE_METATYPE(OApiFeature)
