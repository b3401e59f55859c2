#include "openapi/OApiProfilePrivacy.h"

OAPI_RECORD_CODEC(OApiProfilePrivacy, OAPI_PROFILE_PRIVACY_FIELDS)
