#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiCanonicalDocument.h"

// Catalogue documents by catalogue id.
OAPI_MAP(OApiCanonicalDocuments, OApiCanonicalDocument)

Q_DECLARE_METATYPE(OApiCanonicalDocuments)
