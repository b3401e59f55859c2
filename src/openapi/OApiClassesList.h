#pragma once

#include "openapi/OApiCodec.h"

// Class names of an employment entry.
OAPI_LIST(OApiClassesList, QString)

Q_DECLARE_METATYPE(OApiClassesList)
