#include "openapi/OApiDocumentStatsEntry.h"

OAPI_MAP_CODEC(OApiDocumentStatsEntry, Int, int)
