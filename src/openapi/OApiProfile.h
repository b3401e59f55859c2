#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDiscipline.h"
#include "openapi/OApiEducationList.h"
#include "openapi/OApiEmploymentList.h"
#include "openapi/OApiLocation.h"
#include "openapi/OApiPhoto.h"
#include "openapi/OApiSubjectAreas.h"

// A user's profile as the profiles resource returns it.
// clang-format off
#define OAPI_PROFILE_FIELDS(FIELD) \
    FIELD("discipline",         discipline,        Discipline,        Record, OApiDiscipline,     Optional) \
    FIELD("first_name",         firstName,         FirstName,         String, QString,            Optional) \
    FIELD("last_name",          lastName,          LastName,          String, QString,            Optional) \
    FIELD("display_name",       displayName,       DisplayName,       String, QString,            Optional) \
    FIELD("disciplines",        disciplines,       Disciplines,       List,   OApiSubjectAreas,   Optional) \
    FIELD("created",            created,           Created,           String, QString,            Optional) \
    FIELD("employment",         employment,        Employment,        List,   OApiEmploymentList, Optional) \
    FIELD("user_type",          userType,          UserType,          String, QString,            Optional) \
    FIELD("id",                 id,                Id,                String, QString,            Optional) \
    FIELD("client_data",        clientData,        ClientData,        String, QString,            Required) \
    FIELD("link",               link,              Link,              String, QString,            Optional) \
    FIELD("location",           location,          Location,          Record, OApiLocation,       Optional) \
    FIELD("photo",              photo,             Photo,             Record, OApiPhoto,          Optional) \
    FIELD("verified",           verified,          Verified,          Bool,   bool,               Optional) \
    FIELD("education",          education,         Education,         List,   OApiEducationList,  Optional) \
    FIELD("research_interests", researchInterests, ResearchInterests, String, QString,            Optional) \
    FIELD("email",              email,             Email,             String, QString,            Optional) \
    FIELD("academic_status",    academicStatus,    AcademicStatus,    String, QString,            Optional)
// clang-format on

class OApiProfile
{
public:
    OAPI_RECORD(OApiProfile, OAPI_PROFILE_FIELDS)
};

Q_DECLARE_METATYPE(OApiProfile)
