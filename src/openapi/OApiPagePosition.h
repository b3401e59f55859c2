#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiPosition.h"

// One rectangle of an annotation on one page.
// clang-format off
#define OAPI_PAGE_POSITION_FIELDS(FIELD) \
    FIELD("page",         page,        Page,        Int,    int,          Required) \
    FIELD("bottom_right", bottomRight, BottomRight, Record, OApiPosition, Required) \
    FIELD("top_left",     topLeft,     TopLeft,     Record, OApiPosition, Required)
// clang-format on

class OApiPagePosition
{
public:
    OAPI_RECORD(OApiPagePosition, OAPI_PAGE_POSITION_FIELDS)
};

Q_DECLARE_METATYPE(OApiPagePosition)
