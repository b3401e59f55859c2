#pragma once

#include "openapi/OApiCodec.h"

// One element of a recommendation's context: an id with a score.
// clang-format off
#define OAPI_RECOMMENDATIONS_DETAIL_FIELDS(FIELD) \
    FIELD("score", score, Score, Int,    int,     Required) \
    FIELD("id",    id,    Id,    String, QString, Required)
// clang-format on

class OApiRecommendationsDetail
{
public:
    OAPI_RECORD(OApiRecommendationsDetail, OAPI_RECOMMENDATIONS_DETAIL_FIELDS)
};

Q_DECLARE_METATYPE(OApiRecommendationsDetail)
