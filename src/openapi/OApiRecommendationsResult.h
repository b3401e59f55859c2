#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiRecommendationsEntry.h"

// The documents recommended for a set of catalogue documents.
// clang-format off
#define OAPI_RECOMMENDATIONS_RESULT_FIELDS(FIELD) \
    FIELD("recommendations", recommendations, Recommendations, List, RecommendationsList, Required)
// clang-format on

class OApiRecommendationsResult
{
public:
    OAPI_LIST(RecommendationsList, OApiRecommendationsEntry)

    OAPI_RECORD(OApiRecommendationsResult, OAPI_RECOMMENDATIONS_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiRecommendationsResult)
