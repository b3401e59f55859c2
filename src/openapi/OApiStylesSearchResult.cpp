/*
 * Generates the codecs for the search answer and its nested list of OApiStyle records.
 */
#include "openapi/OApiStylesSearchResult.h"

OAPI_LIST_CODEC(OApiStylesSearchResult::CslsList, Record, OApiStyle)
OAPI_RECORD_CODEC(OApiStylesSearchResult, OAPI_STYLES_SEARCH_RESULT_FIELDS)
