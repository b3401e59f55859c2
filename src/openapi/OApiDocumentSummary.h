#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApi1Person.h"

// A short description of one catalogue document.
// clang-format off
#define OAPI_DOCUMENT_SUMMARY_FIELDS(FIELD) \
    FIELD("doi",                doi,               Doi,               String, QString,     Optional) \
    FIELD("uuid",               uuid,              Uuid,              String, QString,     Required) \
    FIELD("title",              title,             Title,             String, QString,     Required) \
    FIELD("authors",            authors,           Authors,           List,   AuthorsList, Required) \
    FIELD("publication_outlet", publicationOutlet, PublicationOutlet, String, QString,     Required) \
    FIELD("corvanta_url",       corvantaUrl,       CorvantaUrl,       String, QString,     Required) \
    FIELD("year",               year,              Year,              Int,    int,         Required)
// clang-format on

class OApiDocumentSummary
{
public:
    OAPI_LIST(AuthorsList, OApi1Person)

    OAPI_RECORD(OApiDocumentSummary, OAPI_DOCUMENT_SUMMARY_FIELDS)
};

Q_DECLARE_METATYPE(OApiDocumentSummary)
