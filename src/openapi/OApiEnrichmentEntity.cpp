#include "openapi/OApiEnrichmentEntity.h"

OAPI_RECORD_CODEC(OApiEnrichmentEntity, OAPI_ENRICHMENT_ENTITY_FIELDS)
