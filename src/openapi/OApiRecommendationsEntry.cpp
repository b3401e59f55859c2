#include "openapi/OApiRecommendationsEntry.h"

OAPI_LIST_CODEC(OApiRecommendationsEntry::ContextList, Record, OApiRecommendationsDetail)
OAPI_RECORD_CODEC(OApiRecommendationsEntry, OAPI_RECOMMENDATIONS_ENTRY_FIELDS)
