#include "openapi/OApiCanonicalDocumentIds.h"

OAPI_MAP_CODEC(OApiCanonicalDocumentIds, String, QString)
