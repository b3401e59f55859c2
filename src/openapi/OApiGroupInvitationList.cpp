#include "openapi/OApiGroupInvitationList.h"

OAPI_LIST_CODEC(OApiGroupInvitationList, Record, OApiGroupInvitation)
