#pragma once

#include "openapi/OApiCodec.h"

// Names of disciplines (a group's, a profile amendment's).
OAPI_LIST(OApiDisciplinesList, QString)

Q_DECLARE_METATYPE(OApiDisciplinesList)
