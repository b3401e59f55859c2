#pragma once

#include "openapi/OApiCodec.h"

// The outcome of one invitation; the status "FAILED" marks a failure.
// clang-format off
#define OAPI_GROUP_INVITATION_RESPONSE_FIELDS(FIELD) \
    FIELD("status",          status,         Status,         String, QString, Optional) \
    FIELD("email",           email,          Email,          String, QString, Optional) \
    FIELD("invitation_uuid", invitationUuid, InvitationUuid, String, QString, Optional)
// clang-format on

class OApiGroupInvitationResponse
{
public:
    OAPI_RECORD(OApiGroupInvitationResponse, OAPI_GROUP_INVITATION_RESPONSE_FIELDS)
};

Q_DECLARE_METATYPE(OApiGroupInvitationResponse)
