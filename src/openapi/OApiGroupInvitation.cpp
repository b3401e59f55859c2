#include "openapi/OApiGroupInvitation.h"

OAPI_RECORD_CODEC(OApiGroupInvitation, OAPI_GROUP_INVITATION_FIELDS)
