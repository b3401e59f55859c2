#pragma once

#include "openapi/OApiCodec.h"

// One citation style's catalogue entry.
// clang-format off
#define OAPI_STYLE_FIELDS(FIELD) \
    FIELD("updated",     updated,     Updated,     String, QString, Optional) \
    FIELD("description", description, Description, String, QString, Optional) \
    FIELD("title",       title,       Title,       String, QString, Optional) \
    FIELD("fileName",    filename,    Filename,    String, QString, Optional) \
    FIELD("authors",     authors,     Authors,     String, QString, Optional) \
    FIELD("id",          id,          Id,          String, QString, Optional)
// clang-format on

class OApiStyle
{
public:
    OAPI_RECORD(OApiStyle, OAPI_STYLE_FIELDS)
};

Q_DECLARE_METATYPE(OApiStyle)
