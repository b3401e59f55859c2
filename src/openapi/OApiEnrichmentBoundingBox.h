#pragma once

#include "openapi/OApiCodec.h"

// The rectangle of an enrichment region.
// clang-format off
#define OAPI_ENRICHMENT_BOUNDING_BOX_FIELDS(FIELD) \
    FIELD("minx", minx, Minx, Double, double, Required) \
    FIELD("miny", miny, Miny, Double, double, Required) \
    FIELD("maxx", maxx, Maxx, Double, double, Required) \
    FIELD("maxy", maxy, Maxy, Double, double, Required)
// clang-format on

class OApiEnrichmentBoundingBox
{
public:
    OAPI_RECORD(OApiEnrichmentBoundingBox, OAPI_ENRICHMENT_BOUNDING_BOX_FIELDS)
};

Q_DECLARE_METATYPE(OApiEnrichmentBoundingBox)
