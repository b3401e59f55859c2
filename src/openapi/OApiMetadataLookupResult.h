#pragma once

#include "openapi/OApiCodec.h"

// The catalogue document the service matched to the fields of a metadata
// lookup, with the match score.
// clang-format off
#define OAPI_METADATA_LOOKUP_RESULT_FIELDS(FIELD) \
    FIELD("score",      score,     Score,     Int,    int,     Required) \
    FIELD("catalog_id", catalogId, CatalogId, String, QString, Required)
// clang-format on

class OApiMetadataLookupResult
{
public:
    OAPI_RECORD(OApiMetadataLookupResult, OAPI_METADATA_LOOKUP_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiMetadataLookupResult)
