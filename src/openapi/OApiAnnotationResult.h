#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiColor.h"
#include "openapi/OApiPagePositionList.h"

// One annotation as the server returns it; also the body that creates one.
// clang-format off
#define OAPI_ANNOTATION_RESULT_FIELDS(FIELD) \
    FIELD("filehash",      filehash,     Filehash,     String, QString,              Optional) \
    FIELD("created",       created,      Created,      String, QString,              Optional) \
    FIELD("color",         color,        Color,        Record, OApiColor,            Optional) \
    FIELD("text",          text,         Text,         String, QString,              Optional) \
    FIELD("privacy_level", privacyLevel, PrivacyLevel, String, QString,              Optional) \
    FIELD("profile_id",    profileId,    ProfileId,    String, QString,              Optional) \
    FIELD("last_modified", lastModified, LastModified, String, QString,              Optional) \
    FIELD("positions",     positions,    Positions,    List,   OApiPagePositionList, Optional) \
    FIELD("previous_id",   previousId,   PreviousId,   String, QString,              Optional) \
    FIELD("type",          type,         Type,         String, QString,              Optional) \
    FIELD("id",            id,           Id,           String, QString,              Required) \
    FIELD("document_id",   documentId,   DocumentId,   String, QString,              Optional)
// clang-format on

class OApiAnnotationResult
{
public:
    OAPI_RECORD(OApiAnnotationResult, OAPI_ANNOTATION_RESULT_FIELDS)
};

Q_DECLARE_METATYPE(OApiAnnotationResult)
