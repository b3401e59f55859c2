#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApi1Person.h"
#include "openapi/OApiDocumentIdentifiers.h"
#include "openapi/OApiDocumentStats.h"

// One catalogue document: the shared record of a published work.
// clang-format off
#define OAPI_CANONICAL_DOCUMENT_FIELDS(FIELD) \
    FIELD("website",          website,        Website,        String, QString,                 Optional) \
    FIELD("volume",           volume,         Volume,         String, QString,                 Optional) \
    FIELD("file_hash",        fileHash,       FileHash,       String, QString,                 Optional) \
    FIELD("stats",            stats,          Stats,          Record, OApiDocumentStats,       Required) \
    FIELD("title",            title,          Title,          String, QString,                 Required) \
    FIELD("url",              url,            Url,            String, QString,                 Required) \
    FIELD("issue",            issue,          Issue,          String, QString,                 Optional) \
    FIELD("abstract",         abstract,       Abstract,       String, QString,                 Optional) \
    FIELD("identifiers",      identifiers,    Identifiers,    Record, OApiDocumentIdentifiers, Optional) \
    FIELD("year",             year,           Year,           Int,    int,                     Optional) \
    FIELD("pages",            pages,          Pages,          String, QString,                 Optional) \
    FIELD("published_in",     publishedIn,    PublishedIn,    String, QString,                 Optional) \
    FIELD("public_file_hash", publicFileHash, PublicFileHash, String, QString,                 Optional) \
    FIELD("authors",          authors,        Authors,        List,   AuthorsList,             Optional) \
    FIELD("keywords",         keywords,       Keywords,       List,   KeywordsList,            Optional) \
    FIELD("type",             type,           Type,           String, QString,                 Optional) \
    FIELD("id",               id,             Id,             String, QString,                 Optional) \
    FIELD("categories",       categories,     Categories,     List,   CategoriesList,          Optional)
// clang-format on

class OApiCanonicalDocument
{
public:
    OAPI_LIST(AuthorsList, OApi1Person)
    OAPI_LIST(KeywordsList, QString)
    OAPI_LIST(CategoriesList, int)

    OAPI_RECORD(OApiCanonicalDocument, OAPI_CANONICAL_DOCUMENT_FIELDS)
};

Q_DECLARE_METATYPE(OApiCanonicalDocument)
