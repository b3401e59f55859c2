#include "openapi/OApiGroupInvitationResponseList.h"

OAPI_LIST_CODEC(OApiGroupInvitationResponseList, Record, OApiGroupInvitationResponse)
