/*
 * Generates two sets of codecs, plain and stream, for the document record and its three nested
 * string lists; the type enum gets a plain codec only. Both record codecs take the same field
 * table.
 */
#include "openapi/OApiUserDocument.h"

OAPI_ENUM_CODEC(OApiUserDocument, Type, OAPI_USER_DOCUMENT_TYPE)
OAPI_LIST_CODEC(OApiUserDocument::WebsitesList, String, QString)
OAPI_LIST_CODEC(OApiUserDocument::KeywordsList, String, QString)
OAPI_LIST_CODEC(OApiUserDocument::TagsList, String, QString)
OAPI_RECORD_CODEC(OApiUserDocument, OAPI_USER_DOCUMENT_FIELDS)
OAPI_LIST_STREAM_CODEC(OApiUserDocument::WebsitesList, String, QString)
OAPI_LIST_STREAM_CODEC(OApiUserDocument::KeywordsList, String, QString)
OAPI_LIST_STREAM_CODEC(OApiUserDocument::TagsList, String, QString)
OAPI_RECORD_STREAM_CODEC(OApiUserDocument, OAPI_USER_DOCUMENT_FIELDS)
