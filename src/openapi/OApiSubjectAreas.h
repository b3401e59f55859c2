#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDiscipline.h"

// The subject areas a user names in the profile: disciplines with their
// subdisciplines.
OAPI_LIST(OApiSubjectAreas, OApiDiscipline)

Q_DECLARE_METATYPE(OApiSubjectAreas)
