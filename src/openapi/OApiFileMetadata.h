#pragma once

#include "openapi/OApiCodec.h"

// One file stored on the web service and attached to a document.
// clang-format off
#define OAPI_FILE_METADATA_FIELDS(FIELD) \
    FIELD("filehash",    filehash,   Filehash,   String, QString, Optional) \
    FIELD("file_name",   fileName,   FileName,   String, QString, Optional) \
    FIELD("catalog_id",  catalogId,  CatalogId,  String, QString, Optional) \
    FIELD("document_id", documentId, DocumentId, String, QString, Optional) \
    FIELD("id",          id,         Id,         String, QString, Required) \
    FIELD("mime_type",   mimeType,   MimeType,   String, QString, Optional)
// clang-format on

class OApiFileMetadata
{
public:
    OAPI_RECORD(OApiFileMetadata, OAPI_FILE_METADATA_FIELDS)
};

Q_DECLARE_METATYPE(OApiFileMetadata)
