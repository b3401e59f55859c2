#pragma once

#include "openapi/OApiCodec.h"

// One place where a user studied; an entry of the profile.
// clang-format off
#define OAPI_EDUCATION_FIELDS(FIELD) \
    FIELD("website",     website,     Website,     String, QString, Optional) \
    FIELD("end_date",    endDate,     EndDate,     String, QString, Optional) \
    FIELD("start_date",  startDate,   StartDate,   String, QString, Optional) \
    FIELD("degree",      degree,      Degree,      String, QString, Optional) \
    FIELD("institution", institution, Institution, String, QString, Optional)
// clang-format on

class OApiEducation
{
public:
    OAPI_RECORD(OApiEducation, OAPI_EDUCATION_FIELDS)
};

Q_DECLARE_METATYPE(OApiEducation)
