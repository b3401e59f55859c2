#include "openapi/OApiDocumentSummaryList.h"

OAPI_LIST_CODEC(OApiDocumentSummaryList, Record, OApiDocumentSummary)
