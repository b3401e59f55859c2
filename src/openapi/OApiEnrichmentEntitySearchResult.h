#pragma once

#include "openapi/OApiCodec.h"

// The answer of an entity search: matching texts.
OAPI_LIST(OApiEnrichmentEntitySearchResult, QString)

Q_DECLARE_METATYPE(OApiEnrichmentEntitySearchResult)
