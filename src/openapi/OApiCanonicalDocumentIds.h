#pragma once

#include "openapi/OApiCodec.h"

// The answer of the canonical-ids lookup: strings by key.
OAPI_MAP(OApiCanonicalDocumentIds, QString)

Q_DECLARE_METATYPE(OApiCanonicalDocumentIds)
