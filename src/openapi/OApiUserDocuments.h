#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiUserDocument.h"

// One page of a library's documents.
OAPI_LIST(OApiUserDocuments, OApiUserDocument)

Q_DECLARE_METATYPE(OApiUserDocuments)
