#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiGroupInvitationList.h"

// The body of a group invitation request.
// clang-format off
#define OAPI_GROUP_INVITATIONS_FIELDS(FIELD) \
    FIELD("recipients", recipients, Recipients, List, OApiGroupInvitationList, Optional)
// clang-format on

class OApiGroupInvitations
{
public:
    OAPI_RECORD(OApiGroupInvitations, OAPI_GROUP_INVITATIONS_FIELDS)
};

Q_DECLARE_METATYPE(OApiGroupInvitations)
