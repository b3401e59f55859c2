#pragma once

#include "openapi/OApiCodec.h"

// Whether the account has moved to the new way of authenticating.
// clang-format off
#define OAPI_MIGRATED_FIELDS(FIELD) \
    FIELD("is_migrated", isMigrated, IsMigrated, Bool, bool, Optional)
// clang-format on

class OApiMigrated
{
public:
    OAPI_RECORD(OApiMigrated, OAPI_MIGRATED_FIELDS)
};

Q_DECLARE_METATYPE(OApiMigrated)
