#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiClassesList.h"

// One place where a user works or worked; an entry of the profile.
// clang-format off
#define OAPI_EMPLOYMENT_FIELDS(FIELD) \
    FIELD("website",         website,        Website,        String, QString,         Optional) \
    FIELD("end_date",        endDate,        EndDate,        String, QString,         Optional) \
    FIELD("main_employment", mainEmployment, MainEmployment, Bool,   bool,            Optional) \
    FIELD("institution",     institution,    Institution,    String, QString,         Optional) \
    FIELD("classes",         classes,        Classes,        List,   OApiClassesList, Optional) \
    FIELD("position",        position,       Position,       String, QString,         Optional) \
    FIELD("start_date",      startDate,      StartDate,      String, QString,         Optional)
// clang-format on

class OApiEmployment
{
public:
    OAPI_RECORD(OApiEmployment, OAPI_EMPLOYMENT_FIELDS)
};

Q_DECLARE_METATYPE(OApiEmployment)
