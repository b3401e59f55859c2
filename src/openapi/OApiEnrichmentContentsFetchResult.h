#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiEnrichmentAnnotation.h"

// The table of contents of a PDF file as the enrichments resource gives it.
// clang-format off
#define OAPI_ENRICHMENT_CONTENTS_FETCH_RESULT_FIELDS(FIELD) \
    FIELD("elements", elements, Elements, List, ElementsList, Optional)
// clang-format on

class OApiEnrichmentContentsFetchResult
{
public:
    OAPI_LIST(ElementsList, OApiEnrichmentAnnotation)

    OAPI_RECORD(OApiEnrichmentContentsFetchResult, OAPI_ENRICHMENT_CONTENTS_FETCH_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiEnrichmentContentsFetchResult)
