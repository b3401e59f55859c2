#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEnrichmentBoundingBox.h"

// Places an enrichment node on one page.
// clang-format off
#define OAPI_ENRICHMENT_REGION_FIELDS(FIELD) \
    FIELD("boundingBox", boundingbox, Boundingbox, Record, OApiEnrichmentBoundingBox, Optional) \
    FIELD("pageId",      pageid,      Pageid,      Int,    int,                       Optional)
// clang-format on

class OApiEnrichmentRegion
{
public:
    OAPI_RECORD(OApiEnrichmentRegion, OAPI_ENRICHMENT_REGION_FIELDS)
};

Q_DECLARE_METATYPE(OApiEnrichmentRegion)
