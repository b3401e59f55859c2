#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiGroupInvitationResponse.h"

// The outcomes of an invitation request.
OAPI_LIST(OApiGroupInvitationResponseList, OApiGroupInvitationResponse)

Q_DECLARE_METATYPE(OApiGroupInvitationResponseList)
