#include "openapi/OApiPrivacy.h"

OAPI_RECORD_CODEC(OApiPrivacy, OAPI_PRIVACY_FIELDS)
