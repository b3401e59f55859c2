#pragma once

#include "openapi/OApiCodec.h"

// Whether the account must move to the new way of authenticating.
// clang-format off
#define OAPI_MIGRATABLE_STATUS(VALUE) \
    VALUE(Optional, "optional") \
    VALUE(Not,      "not") \
    VALUE(Required, "required") \
    VALUE(Migrated, "migrated")
#define OAPI_MIGRATABLE_FIELDS(FIELD) \
    FIELD("status", status, Status, Enum,   Status,  Optional) \
    FIELD("text",   text,   Text,   String, QString, Optional)
// clang-format on

class OApiMigratable
{
public:
    OAPI_ENUM(Status, OAPI_MIGRATABLE_STATUS)

    OAPI_RECORD(OApiMigratable, OAPI_MIGRATABLE_FIELDS)
};

Q_DECLARE_METATYPE(OApiMigratable)
Q_DECLARE_METATYPE(OApiMigratable::Status)
