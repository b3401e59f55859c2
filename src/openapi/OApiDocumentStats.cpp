#include "openapi/OApiDocumentStats.h"

OAPI_RECORD_CODEC(OApiDocumentStats, OAPI_DOCUMENT_STATS_FIELDS)
