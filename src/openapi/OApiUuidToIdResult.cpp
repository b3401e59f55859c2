/*
 * Generates the record codec from a table in which both fields are required.
 */
#include "openapi/OApiUuidToIdResult.h"

OAPI_RECORD_CODEC(OApiUuidToIdResult, OAPI_UUID_TO_ID_RESULT_FIELDS)
