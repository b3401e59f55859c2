#include "openapi/OApiEnrichmentEntitySearchResult.h"

OAPI_LIST_CODEC(OApiEnrichmentEntitySearchResult, String, QString)
