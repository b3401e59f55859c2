#pragma once

#include "openapi/OApiCodec.h"

// The image links of one photo of a group or a profile.
// clang-format off
#define OAPI_PHOTO_FIELDS(FIELD) \
    FIELD("photo_uuid", photoUuid, PhotoUuid, String, QString, Optional) \
    FIELD("square",     square,    Square,    String, QString, Optional) \
    FIELD("original",   original,  Original,  String, QString, Optional) \
    FIELD("standard",   standard,  Standard,  String, QString, Optional)
// clang-format on

class OApiPhoto
{
public:
    OAPI_RECORD(OApiPhoto, OAPI_PHOTO_FIELDS)
};

Q_DECLARE_METATYPE(OApiPhoto)
