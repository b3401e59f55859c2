#include "openapi/OApiCanonicalDocuments.h"

OAPI_MAP_CODEC(OApiCanonicalDocuments, Record, OApiCanonicalDocument)
