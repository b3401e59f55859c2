#include "openapi/OApiPlainDocument.h"

OAPI_ENUM_CODEC(OApiPlainDocument, Type, OAPI_PLAIN_DOCUMENT_TYPE)
OAPI_LIST_CODEC(OApiPlainDocument::WebsitesList, String, QString)
OAPI_LIST_CODEC(OApiPlainDocument::KeywordsList, String, QString)
OAPI_LIST_CODEC(OApiPlainDocument::TagsList, String, QString)
OAPI_RECORD_CODEC(OApiPlainDocument, OAPI_PLAIN_DOCUMENT_FIELDS)
