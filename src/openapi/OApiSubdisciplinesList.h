#pragma once

#include "openapi/OApiCodec.h"

// Names of the subdisciplines under one discipline.
OAPI_LIST(OApiSubdisciplinesList, QString)

Q_DECLARE_METATYPE(OApiSubdisciplinesList)
