#include "openapi/OApiEnrichmentRegion.h"

OAPI_RECORD_CODEC(OApiEnrichmentRegion, OAPI_ENRICHMENT_REGION_FIELDS)
