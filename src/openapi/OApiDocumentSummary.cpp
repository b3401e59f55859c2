#include "openapi/OApiDocumentSummary.h"

OAPI_LIST_CODEC(OApiDocumentSummary::AuthorsList, Record, OApi1Person)
OAPI_RECORD_CODEC(OApiDocumentSummary, OAPI_DOCUMENT_SUMMARY_FIELDS)
