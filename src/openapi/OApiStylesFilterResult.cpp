#include "openapi/OApiStylesFilterResult.h"

OAPI_LIST_CODEC(OApiStylesFilterResult::CslsList, Record, OApiStyle)
OAPI_RECORD_CODEC(OApiStylesFilterResult, OAPI_STYLES_FILTER_RESULT_FIELDS)
