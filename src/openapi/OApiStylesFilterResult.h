#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiStyle.h"

// The styles that match a filter of style ids.
// clang-format off
#define OAPI_STYLES_FILTER_RESULT_FIELDS(FIELD) \
    FIELD("csls", csls, Csls, List, CslsList, Optional)
// clang-format on

class OApiStylesFilterResult
{
public:
    OAPI_LIST(CslsList, OApiStyle)

    OAPI_RECORD(OApiStylesFilterResult, OAPI_STYLES_FILTER_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiStylesFilterResult)
