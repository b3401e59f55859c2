/*
 * Generates the codec for a list whose elements are OApiUserRole records.
 */
#include "openapi/OApiUserRoleList.h"

OAPI_LIST_CODEC(OApiUserRoleList, Record, OApiUserRole)
