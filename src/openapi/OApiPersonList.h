#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiPerson.h"

// The authors, editors or translators of a document.
OAPI_LIST(OApiPersonList, OApiPerson)

Q_DECLARE_METATYPE(OApiPersonList)
