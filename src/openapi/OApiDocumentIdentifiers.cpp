#include "openapi/OApiDocumentIdentifiers.h"

OAPI_RECORD_CODEC(OApiDocumentIdentifiers, OAPI_DOCUMENT_IDENTIFIERS_FIELDS)
