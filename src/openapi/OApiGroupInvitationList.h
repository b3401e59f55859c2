#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiGroupInvitation.h"

// The invitations of one request.
OAPI_LIST(OApiGroupInvitationList, OApiGroupInvitation)

Q_DECLARE_METATYPE(OApiGroupInvitationList)
