#pragma once

#include "openapi/OApiCodec.h"

// An annotation's colour as three integer components (no range check).
// clang-format off
#define OAPI_COLOR_FIELDS(FIELD) \
    FIELD("r", r, R, Int, int, Required) \
    FIELD("b", b, B, Int, int, Required) \
    FIELD("g", g, G, Int, int, Required)
// clang-format on

class OApiColor
{
public:
    OAPI_RECORD(OApiColor, OAPI_COLOR_FIELDS)
};

Q_DECLARE_METATYPE(OApiColor)
