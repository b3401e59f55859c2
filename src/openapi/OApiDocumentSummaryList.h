#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDocumentSummary.h"

// Short catalogue entries, in the order the service lists them.
OAPI_LIST(OApiDocumentSummaryList, OApiDocumentSummary)

Q_DECLARE_METATYPE(OApiDocumentSummaryList)
