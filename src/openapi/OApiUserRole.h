#pragma once

#include "openapi/OApiCodec.h"

// One member of a group: profile id, role and when the member joined.
// clang-format off
#define OAPI_USER_ROLE_FIELDS(FIELD) \
    FIELD("profile_id", profileId, ProfileId, String, QString, Optional) \
    FIELD("role",       role,      Role,      String, QString, Optional) \
    FIELD("joined",     joined,    Joined,    String, QString, Optional)
// clang-format on

class OApiUserRole
{
public:
    OAPI_RECORD(OApiUserRole, OAPI_USER_ROLE_FIELDS)
};

Q_DECLARE_METATYPE(OApiUserRole)
