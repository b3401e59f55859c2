#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDisciplinesList.h"
#include "openapi/OApiSubjectAreas.h"

// The body that changes the own profile.
// clang-format off
#define OAPI_PROFILE_AMENDMENT_FIELDS(FIELD) \
    FIELD("discipline",                 discipline,              Discipline,              List,   OApiDisciplinesList,         Optional) \
    FIELD("first_name",                 firstName,               FirstName,               String, QString,                     Optional) \
    FIELD("last_name",                  lastName,                LastName,                String, QString,                     Optional) \
    FIELD("disciplines",                disciplines,             Disciplines,             List,   OApiSubjectAreas,            Optional) \
    FIELD("title",                      title,                   Title,                   String, QString,                     Optional) \
    FIELD("marketing",                  marketing,               Marketing,               Bool,   bool,                        Optional) \
    FIELD("sync_my_publications_files", syncMyPublicationsFiles, SyncMyPublicationsFiles, String, QString,                     Optional) \
    FIELD("user_type",                  userType,                UserType,                String, QString,                     Optional) \
    FIELD("sync_all_documents_files",   syncAllDocumentsFiles,   SyncAllDocumentsFiles,   String, QString,                     Optional) \
    FIELD("email",                      email,                   Email,                   String, QString,                     Optional) \
    FIELD("institution_id",             institutionId,           InstitutionId,           String, QString,                     Optional) \
    FIELD("research_interests_list",    researchInterestsList,   ResearchInterestsList,   List,   Research_Interests_ListList, Optional) \
    FIELD("client_data",                clientData,              ClientData,              String, QString,                     Required) \
    FIELD("biography",                  biography,               Biography,               String, QString,                     Optional) \
    FIELD("password",                   password,                Password,                String, QString,                     Optional) \
    FIELD("location_id",                locationId,              LocationId,              String, QString,                     Optional) \
    FIELD("old_password",               oldPassword,             OldPassword,             String, QString,                     Optional) \
    FIELD("academic_status",            academicStatus,          AcademicStatus,          String, QString,                     Optional)
// clang-format on

class OApiProfileAmendment
{
public:
    OAPI_LIST(Research_Interests_ListList, QString)

    OAPI_RECORD(OApiProfileAmendment, OAPI_PROFILE_AMENDMENT_FIELDS)
};

Q_DECLARE_METATYPE(OApiProfileAmendment)
