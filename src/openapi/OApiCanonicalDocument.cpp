#include "openapi/OApiCanonicalDocument.h"

OAPI_LIST_CODEC(OApiCanonicalDocument::AuthorsList, Record, OApi1Person)
OAPI_LIST_CODEC(OApiCanonicalDocument::KeywordsList, String, QString)
OAPI_LIST_CODEC(OApiCanonicalDocument::CategoriesList, Int, int)
OAPI_RECORD_CODEC(OApiCanonicalDocument, OAPI_CANONICAL_DOCUMENT_FIELDS)
