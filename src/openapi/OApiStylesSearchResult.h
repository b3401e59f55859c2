#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiStyle.h"

// One answer of a style search: the query, the number of matches, the
// offset of this answer and its styles.
// clang-format off
#define OAPI_STYLES_SEARCH_RESULT_FIELDS(FIELD) \
    FIELD("query",  query,  Query,  String, QString,  Required) \
    FIELD("total",  total,  Total,  Int,    int,      Required) \
    FIELD("csls",   csls,   Csls,   List,   CslsList, Optional) \
    FIELD("offset", offset, Offset, Int,    int,      Required)
// clang-format on

class OApiStylesSearchResult
{
public:
    OAPI_LIST(CslsList, OApiStyle)

    OAPI_RECORD(OApiStylesSearchResult, OAPI_STYLES_SEARCH_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiStylesSearchResult)
