/*
 * Generates the plain and the stream codec for a list of OApiUserDocument records.
 */
#include "openapi/OApiUserDocuments.h"

OAPI_LIST_CODEC(OApiUserDocuments, Record, OApiUserDocument)
OAPI_LIST_STREAM_CODEC(OApiUserDocuments, Record, OApiUserDocument)
