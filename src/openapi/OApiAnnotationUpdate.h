#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiColor.h"
#include "openapi/OApiPagePositionList.h"

// The body of a partial update of an annotation.
// clang-format off
#define OAPI_ANNOTATION_UPDATE_FIELDS(FIELD) \
    FIELD("color",         color,        Color,        Record, OApiColor,            Optional) \
    FIELD("text",          text,         Text,         String, QString,              Optional) \
    FIELD("privacy_level", privacyLevel, PrivacyLevel, String, QString,              Required) \
    FIELD("filehash",      filehash,     Filehash,     String, QString,              Required) \
    FIELD("positions",     positions,    Positions,    List,   OApiPagePositionList, Required)
// clang-format on

class OApiAnnotationUpdate
{
public:
    OAPI_RECORD(OApiAnnotationUpdate, OAPI_ANNOTATION_UPDATE_FIELDS)
};

Q_DECLARE_METATYPE(OApiAnnotationUpdate)
