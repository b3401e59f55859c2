#pragma once

#include "openapi/OApiCodec.h"

// The identifiers of a document (DOI, ISBN, arXiv, PubMed, ISSN and two more).
// clang-format off
#define OAPI_DOCUMENT_IDENTIFIERS_FIELDS(FIELD) \
    FIELD("doi",    doi,    Doi,    String, QString, Optional) \
    FIELD("isbn",   isbn,   Isbn,   String, QString, Optional) \
    FIELD("arxiv",  arxiv,  Arxiv,  String, QString, Optional) \
    FIELD("qblt",   qblt,   Qblt,   String, QString, Optional) \
    FIELD("tarnex", tarnex, Tarnex, String, QString, Optional) \
    FIELD("pmid",   pmid,   Pmid,   String, QString, Optional) \
    FIELD("issn",   issn,   Issn,   String, QString, Optional)
// clang-format on

class OApiDocumentIdentifiers
{
public:
    OAPI_RECORD(OApiDocumentIdentifiers, OAPI_DOCUMENT_IDENTIFIERS_FIELDS)
};

Q_DECLARE_METATYPE(OApiDocumentIdentifiers)
