#pragma once

#include "openapi/OApiCodec.h"

// The invitation of one e-mail address to a group.
// clang-format off
#define OAPI_GROUP_INVITATION_FIELDS(FIELD) \
    FIELD("email", email, Email, String, QString, Optional)
// clang-format on

class OApiGroupInvitation
{
public:
    OAPI_RECORD(OApiGroupInvitation, OAPI_GROUP_INVITATION_FIELDS)
};

Q_DECLARE_METATYPE(OApiGroupInvitation)
