#pragma once

#include "openapi/OApiCodec.h"

// A point on a PDF page: a corner of an annotation's page position.
// clang-format off
#define OAPI_POSITION_FIELDS(FIELD) \
    FIELD("y", y, Y, Double, double, Required) \
    FIELD("x", x, X, Double, double, Required)
// clang-format on

class OApiPosition
{
public:
    OAPI_RECORD(OApiPosition, OAPI_POSITION_FIELDS)
};

Q_DECLARE_METATYPE(OApiPosition)
