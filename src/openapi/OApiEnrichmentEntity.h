#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEnrichmentAnnotation.h"

// One entity found in the text of a PDF file.
// clang-format off
#define OAPI_ENRICHMENT_ENTITY_FIELDS(FIELD) \
    FIELD("entity", entity, Entity, Record, OApiEnrichmentAnnotation, Required)
// clang-format on

class OApiEnrichmentEntity
{
public:
    OAPI_RECORD(OApiEnrichmentEntity, OAPI_ENRICHMENT_ENTITY_FIELDS)
};

Q_DECLARE_METATYPE(OApiEnrichmentEntity)
