#include "openapi/OApiProfile.h"

OAPI_RECORD_CODEC(OApiProfile, OAPI_PROFILE_FIELDS)
