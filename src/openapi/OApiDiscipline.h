#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiSubdisciplinesList.h"

// A research discipline with the names of its subdisciplines.
// clang-format off
#define OAPI_DISCIPLINE_FIELDS(FIELD) \
    FIELD("subdisciplines", subdisciplines, Subdisciplines, List,   OApiSubdisciplinesList, Optional) \
    FIELD("name",           name,           Name,           String, QString,                Optional)
// clang-format on

class OApiDiscipline
{
public:
    OAPI_RECORD(OApiDiscipline, OAPI_DISCIPLINE_FIELDS)
};

Q_DECLARE_METATYPE(OApiDiscipline)
