#include "openapi/OApiProfileAmendment.h"

OAPI_LIST_CODEC(OApiProfileAmendment::Research_Interests_ListList, String, QString)
OAPI_RECORD_CODEC(OApiProfileAmendment, OAPI_PROFILE_AMENDMENT_FIELDS)
