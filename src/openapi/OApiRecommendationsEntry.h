#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiRecommendationsDetail.h"

// One recommended catalogue document, with a score and its context.
// clang-format off
#define OAPI_RECOMMENDATIONS_ENTRY_FIELDS(FIELD) \
    FIELD("score",   score,   Score,   Int,    int,         Required) \
    FIELD("id",      id,      Id,      String, QString,     Required) \
    FIELD("context", context, Context, List,   ContextList, Optional)
// clang-format on

class OApiRecommendationsEntry
{
public:
    OAPI_LIST(ContextList, OApiRecommendationsDetail)

    OAPI_RECORD(OApiRecommendationsEntry, OAPI_RECOMMENDATIONS_ENTRY_FIELDS)
};

Q_DECLARE_METATYPE(OApiRecommendationsEntry)
