#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEnrichmentEntity.h"

// The entities found in the text of a PDF file.
// clang-format off
#define OAPI_ENRICHMENT_ENTITIES_FETCH_RESULT_FIELDS(FIELD) \
    FIELD("entities", entities, Entities, List, EntitiesList, Optional)
// clang-format on

class OApiEnrichmentEntitiesFetchResult
{
public:
    OAPI_LIST(EntitiesList, OApiEnrichmentEntity)

    OAPI_RECORD(OApiEnrichmentEntitiesFetchResult, OAPI_ENRICHMENT_ENTITIES_FETCH_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiEnrichmentEntitiesFetchResult)
