/*
 * Declares the record for a library document from two tables that are written once and expanded in
 * several places. The class expands them to declare its enum and its fields, and the codec macros
 * in the source file take the same tables, so a row added or removed here changes the declaration
 * and the codecs together. The three string lists are nested classes of the record, while the
 * people and the identifiers use types from their own headers. The nested lists and the record
 * have stream codecs besides the plain ones, so a changed row reaches both forms.
 */
#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/OApiDocumentIdentifiers.h"
#include "openapi/OApiPersonList.h"

// One document of a user's library (personal or group) as the documents
// resource carries it.
// clang-format off
#define OAPI_USER_DOCUMENT_TYPE(VALUE) \
    VALUE(Generic,               "generic") \
    VALUE(Bill,                  "bill") \
    VALUE(Book,                  "book") \
    VALUE(BookSection,           "book_section") \
    VALUE(Case,                  "case") \
    VALUE(ComputerProgram,       "computer_program") \
    VALUE(ConferenceProceedings, "conference_proceedings") \
    VALUE(EncyclopediaArticle,   "encyclopedia_article") \
    VALUE(Film,                  "film") \
    VALUE(Hearing,               "hearing") \
    VALUE(Journal,               "journal") \
    VALUE(MagazineArticle,       "magazine_article") \
    VALUE(NewspaperArticle,      "newspaper_article") \
    VALUE(Patent,                "patent") \
    VALUE(Report,                "report") \
    VALUE(Statute,               "statute") \
    VALUE(Thesis,                "thesis") \
    VALUE(TelevisionBroadcast,   "television_broadcast") \
    VALUE(WebPage,               "web_page") \
    VALUE(WorkingPaper,          "working_paper")
// The columns are the key in the data, the member name, its capitalised form, the kind, the C++
// type and whether the key is required. So "profile_id" maps to profileId, a QString of kind
// String. Kind and type must agree: List goes with a list class, Record with a record class. Only
// "id" is Required. The year, month and day are separate optional integers, so a date can be
// partial, while "created", "last_modified" and "accessed" are strings. A // comment inside the
// table would swallow the rows after it, because the backslashes join them into one line.
#define OAPI_USER_DOCUMENT_FIELDS(FIELD) \
    FIELD("volume",                    volume,                  Volume,                  String, QString,                 Optional) \
    FIELD("code",                      code,                    Code,                    String, QString,                 Optional) \
    FIELD("series",                    series,                  Series,                  String, QString,                 Optional) \
    FIELD("abstract",                  abstract,                Abstract,                String, QString,                 Optional) \
    FIELD("profile_id",                profileId,               ProfileId,               String, QString,                 Optional) \
    FIELD("year",                      year,                    Year,                    Int,    int,                     Optional) \
    FIELD("month",                     month,                   Month,                   Int,    int,                     Optional) \
    FIELD("edition",                   edition,                 Edition,                 String, QString,                 Optional) \
    FIELD("client_data",               clientData,              ClientData,              String, QString,                 Optional) \
    FIELD("websites",                  websites,                Websites,                List,   WebsitesList,            Optional) \
    FIELD("type",                      type,                    Type,                    Enum,   Type,                    Optional) \
    FIELD("keywords",                  keywords,                Keywords,                List,   KeywordsList,            Optional) \
    FIELD("patent_application_number", patentApplicationNumber, PatentApplicationNumber, String, QString,                 Optional) \
    FIELD("user_context",              userContext,             UserContext,             String, QString,                 Optional) \
    FIELD("id",                        id,                      Id,                      String, QString,                 Required) \
    FIELD("city",                      city,                    City,                    String, QString,                 Optional) \
    FIELD("confirmed",                 confirmed,               Confirmed,               Bool,   bool,                    Optional) \
    FIELD("title",                     title,                   Title,                   String, QString,                 Optional) \
    FIELD("editors",                   editors,                 Editors,                 List,   OApiPersonList,          Optional) \
    FIELD("day",                       day,                     Day,                     Int,    int,                     Optional) \
    FIELD("reprint_edition",           reprintEdition,          ReprintEdition,          String, QString,                 Optional) \
    FIELD("source",                    source,                  Source,                  String, QString,                 Optional) \
    FIELD("department",                department,              Department,              String, QString,                 Optional) \
    FIELD("hidden",                    hidden,                  Hidden,                  Bool,   bool,                    Optional) \
    FIELD("issue",                     issue,                   Issue,                   String, QString,                 Optional) \
    FIELD("patent_legal_status",       patentLegalStatus,       PatentLegalStatus,       String, QString,                 Optional) \
    FIELD("authored",                  authored,                Authored,                Bool,   bool,                    Optional) \
    FIELD("revision",                  revision,                Revision,                String, QString,                 Optional) \
    FIELD("patent_owner",              patentOwner,             PatentOwner,             String, QString,                 Optional) \
    FIELD("medium",                    medium,                  Medium,                  String, QString,                 Optional) \
    FIELD("tags",                      tags,                    Tags,                    List,   TagsList,                Optional) \
    FIELD("read",                      read,                    Read,                    Bool,   bool,                    Optional) \
    FIELD("pages",                     pages,                   Pages,                   String, QString,                 Optional) \
    FIELD("series_editor",             seriesEditor,            SeriesEditor,            String, QString,                 Optional) \
    FIELD("source_type",               sourceType,              SourceType,              String, QString,                 Optional) \
    FIELD("last_modified",             lastModified,            LastModified,            String, QString,                 Optional) \
    FIELD("authors",                   authors,                 Authors,                 List,   OApiPersonList,          Optional) \
    FIELD("genre",                     genre,                   Genre,                   String, QString,                 Optional) \
    FIELD("institution",               institution,             Institution,             String, QString,                 Optional) \
    FIELD("chapter",                   chapter,                 Chapter,                 String, QString,                 Optional) \
    FIELD("publisher",                 publisher,               Publisher,               String, QString,                 Optional) \
    FIELD("language",                  language,                Language,                String, QString,                 Optional) \
    FIELD("created",                   created,                 Created,                 String, QString,                 Optional) \
    FIELD("country",                   country,                 Country,                 String, QString,                 Optional) \
    FIELD("notes",                     notes,                   Notes,                   String, QString,                 Optional) \
    FIELD("identifiers",               identifiers,             Identifiers,             Record, OApiDocumentIdentifiers, Optional) \
    FIELD("short_title",               shortTitle,              ShortTitle,              String, QString,                 Optional) \
    FIELD("citation_key",              citationKey,             CitationKey,             String, QString,                 Optional) \
    FIELD("translators",               translators,             Translators,             List,   OApiPersonList,          Optional) \
    FIELD("accessed",                  accessed,                Accessed,                String, QString,                 Optional) \
    FIELD("starred",                   starred,                 Starred,                 Bool,   bool,                    Optional) \
    FIELD("group_id",                  groupId,                 GroupId,                 String, QString,                 Optional)
// clang-format on

class OApiUserDocument
{
public:
    // The enum and the three lists must come before the record, because the field table names
    // Type, WebsitesList, KeywordsList and TagsList without a qualifier and is expanded inside
    // this class. Outside it the full name is needed, as in OApiUserDocument::TagsList in the
    // source file. In the enum table the first column is the enumerator and the second its text,
    // so BookSection pairs with "book_section". A new document type needs one new row there and no
    // change here.
    OAPI_ENUM(Type, OAPI_USER_DOCUMENT_TYPE)
    OAPI_LIST(WebsitesList, QString)
    OAPI_LIST(KeywordsList, QString)
    OAPI_LIST(TagsList, QString)

    OAPI_RECORD(OApiUserDocument, OAPI_USER_DOCUMENT_FIELDS)
};

// Makes the type known to Qt's meta-type system so that a QVariant can hold a whole document. The
// macro has to stand outside the class and after its closing brace, since it needs the complete
// type at namespace scope. It also relies on the class having a public default constructor, copy
// constructor and destructor, so a field type that cannot be copied would break this line.
Q_DECLARE_METATYPE(OApiUserDocument)
