/*
 * Generates the record codec from the same field table that declares the class.
 */
#include "openapi/OApiUserRole.h"

OAPI_RECORD_CODEC(OApiUserRole, OAPI_USER_ROLE_FIELDS)
