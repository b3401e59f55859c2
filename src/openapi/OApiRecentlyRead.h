#pragma once

#include "openapi/OApiCodec.h"

// Where the user last read one document file.
// clang-format off
#define OAPI_RECENTLY_READ_FIELDS(FIELD) \
    FIELD("vertical_position", verticalPosition, VerticalPosition, Double, double,  Optional) \
    FIELD("date",              date,             Date,             String, QString, Optional) \
    FIELD("page",              page,             Page,             Int,    int,     Required) \
    FIELD("id",                id,               Id,               String, QString, Optional) \
    FIELD("file_id",           fileId,           FileId,           String, QString, Required)
// clang-format on

class OApiRecentlyRead
{
public:
    OAPI_RECORD(OApiRecentlyRead, OAPI_RECENTLY_READ_FIELDS)
};

Q_DECLARE_METATYPE(OApiRecentlyRead)
