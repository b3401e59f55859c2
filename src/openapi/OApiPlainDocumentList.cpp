#include "openapi/OApiPlainDocumentList.h"

OAPI_LIST_CODEC(OApiPlainDocumentList, Record, OApiPlainDocument)
