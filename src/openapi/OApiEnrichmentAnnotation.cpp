#include "openapi/OApiEnrichmentAnnotation.h"

OAPI_LIST_CODEC(OApiEnrichmentAnnotation::PositionsList, Record, OApiEnrichmentRegion)
OAPI_LIST_CODEC(OApiEnrichmentAnnotation::ChildrenList, Record, OApiEnrichmentAnnotation)
OAPI_RECORD_CODEC(OApiEnrichmentAnnotation, OAPI_ENRICHMENT_ANNOTATION_FIELDS)
