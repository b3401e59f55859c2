#include "openapi/OApiUserDocuments.h"

OAPI_LIST_CODEC(OApiUserDocuments, Record, OApiUserDocument)
