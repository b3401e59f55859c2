#include "openapi/OApiGroupInvitations.h"

OAPI_RECORD_CODEC(OApiGroupInvitations, OAPI_GROUP_INVITATIONS_FIELDS)
