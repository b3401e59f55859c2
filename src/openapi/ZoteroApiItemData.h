/*
 * Builds the record for a Zotero item's data from a table that ends by calling a second one, so
 * the rows of both become fields of one flat class. The class and the codec macro in the source
 * file take the outer table only and get the inner rows through it. Only "version" and "key" are
 * Required, so an item of any type can leave out the fields that do not apply to it. Collections,
 * tags and creators are lists with classes of their own, "version" and "deleted" are integers, and
 * the other values are strings, even "numPages" and "numberOfVolumes".
 */
#pragma once

#include "openapi/OApiCodec.h"
#include "openapi/ZoteroApiCollectionNameList.h"
#include "openapi/ZoteroApiCreatorList.h"
#include "openapi/ZoteroApiTagList.h"

// The "data" object of a Zotero item of any kind: its bookkeeping, the
// collections, tags and creators, the text of a note, the file of an
// attachment and the bibliographic fields the program takes over.
// clang-format off
#define ZOTERO_API_ITEM_DATA_FIELDS(FIELD) \
    FIELD("DOI",              doi,              Doi,              String, QString,                     Optional) \
    FIELD("seriesNumber",     seriesnumber,     Seriesnumber,     String, QString,                     Optional) \
    FIELD("itemType",         itemtype,         Itemtype,         String, QString,                     Optional) \
    FIELD("extra",            extra,            Extra,            String, QString,                     Optional) \
    FIELD("series",           series,           Series,           String, QString,                     Optional) \
    FIELD("ISSN",             issn,             Issn,             String, QString,                     Optional) \
    FIELD("edition",          edition,          Edition,          String, QString,                     Optional) \
    FIELD("mtime",            mtime,            Mtime,            String, QString,                     Optional) \
    FIELD("ISBN",             isbn,             Isbn,             String, QString,                     Optional) \
    FIELD("abstractNote",     abstractnote,     Abstractnote,     String, QString,                     Optional) \
    FIELD("numberOfVolumes",  numberofvolumes,  Numberofvolumes,  String, QString,                     Optional) \
    FIELD("parentItem",       parentitem,       Parentitem,       String, QString,                     Optional) \
    FIELD("title",            title,            Title,            String, QString,                     Optional) \
    FIELD("archive",          archive,          Archive,          String, QString,                     Optional) \
    FIELD("charset",          charset,          Charset,          String, QString,                     Optional) \
    FIELD("deleted",          deleted,          Deleted,          Int,    int,                         Optional) \
    FIELD("filename",         filename,         Filename,         String, QString,                     Optional) \
    FIELD("note",             note,             Note,             String, QString,                     Optional) \
    FIELD("archiveLocation",  archivelocation,  Archivelocation,  String, QString,                     Optional) \
    FIELD("version",          version,          Version,          Int,    int,                         Required) \
    FIELD("collections",      collections,      Collections,      List,   ZoteroApiCollectionNameList, Optional) \
    FIELD("place",            place,            Place,            String, QString,                     Optional) \
    FIELD("dateModified",     datemodified,     Datemodified,     String, QString,                     Optional) \
    FIELD("dateAdded",        dateadded,        Dateadded,        String, QString,                     Optional) \
    FIELD("contentType",      contenttype,      Contenttype,      String, QString,                     Optional) \
    FIELD("tags",             tags,             Tags,             List,   ZoteroApiTagList,            Optional) \
    FIELD("accessDate",       accessdate,       Accessdate,       String, QString,                     Optional) \
    FIELD("libraryCatalog",   librarycatalog,   Librarycatalog,   String, QString,                     Optional) \
    FIELD("volume",           volume,           Volume,           String, QString,                     Optional) \
    FIELD("callNumber",       callnumber,       Callnumber,       String, QString,                     Optional) \
    FIELD("key",              key,              Key,              String, QString,                     Required) \
    FIELD("date",             date,             Date,             String, QString,                     Optional) \
    FIELD("path",             path,             Path,             String, QString,                     Optional) \
    FIELD("pages",            pages,            Pages,            String, QString,                     Optional) \
    FIELD("md5",              md5,              Md5,              String, QString,                     Optional) \
    FIELD("numPages",         numpages,         Numpages,         String, QString,                     Optional) \
    FIELD("publisher",        publisher,        Publisher,        String, QString,                     Optional) \
    FIELD("shortTitle",       shorttitle,       Shorttitle,       String, QString,                     Optional) \
    FIELD("language",         language,         Language,         String, QString,                     Optional) \
    FIELD("rights",           rights,           Rights,           String, QString,                     Optional) \
    FIELD("url",              url,              Url,              String, QString,                     Optional) \
    FIELD("linkMode",         linkmode,         Linkmode,         String, QString,                     Optional) \
    FIELD("publicationTitle", publicationtitle, Publicationtitle, String, QString,                     Optional) \
    FIELD("creators",         creators,         Creators,         List,   ZoteroApiCreatorList,        Optional) \
    FIELD("issue",            issue,            Issue,            String, QString,                     Optional) \
    ZOTERO_API_ITEM_TYPE_SPECIFIC_FIELDS(FIELD)
// The fields of single item types that stand for a base field of the
// schema ("bookTitle" is the "publicationTitle" of a book section).
#define ZOTERO_API_ITEM_TYPE_SPECIFIC_FIELDS(FIELD) \
    FIELD("bookTitle",         booktitle,         Booktitle,         String, QString, Optional) \
    FIELD("proceedingsTitle",  proceedingstitle,  Proceedingstitle,  String, QString, Optional) \
    FIELD("encyclopediaTitle", encyclopediatitle, Encyclopediatitle, String, QString, Optional) \
    FIELD("dictionaryTitle",   dictionarytitle,   Dictionarytitle,   String, QString, Optional) \
    FIELD("websiteTitle",      websitetitle,      Websitetitle,      String, QString, Optional) \
    FIELD("blogTitle",         blogtitle,         Blogtitle,         String, QString, Optional) \
    FIELD("forumTitle",        forumtitle,        Forumtitle,        String, QString, Optional) \
    FIELD("programTitle",      programtitle,      Programtitle,      String, QString, Optional) \
    FIELD("caseName",          casename,          Casename,          String, QString, Optional) \
    FIELD("nameOfAct",         nameofact,         Nameofact,         String, QString, Optional) \
    FIELD("subject",           subject,           Subject,           String, QString, Optional) \
    FIELD("dateDecided",       datedecided,       Datedecided,       String, QString, Optional) \
    FIELD("dateEnacted",       dateenacted,       Dateenacted,       String, QString, Optional) \
    FIELD("issueDate",         issuedate,         Issuedate,         String, QString, Optional) \
    FIELD("reporterVolume",    reportervolume,    Reportervolume,    String, QString, Optional) \
    FIELD("codeVolume",        codevolume,        Codevolume,        String, QString, Optional) \
    FIELD("firstPage",         firstpage,         Firstpage,         String, QString, Optional) \
    FIELD("codePages",         codepages,         Codepages,         String, QString, Optional) \
    FIELD("university",        university,        University,        String, QString, Optional) \
    FIELD("institution",       institution,       Institution,       String, QString, Optional) \
    FIELD("company",           company,           Company,           String, QString, Optional) \
    FIELD("label",             label,             Label,             String, QString, Optional) \
    FIELD("distributor",       distributor,       Distributor,       String, QString, Optional) \
    FIELD("network",           network,           Network,           String, QString, Optional) \
    FIELD("studio",            studio,            Studio,            String, QString, Optional) \
    FIELD("section",             section,              Section,              String, QString, Optional) \
    FIELD("seriesTitle",         seriestitle,          Seriestitle,          String, QString, Optional) \
    FIELD("code",                code,                 Code,                 String, QString, Optional) \
    FIELD("session",             session,              Session,              String, QString, Optional) \
    FIELD("committee",           committee,            Committee,            String, QString, Optional) \
    FIELD("legalStatus",         legalstatus,          Legalstatus,          String, QString, Optional) \
    FIELD("codeNumber",          codenumber,           Codenumber,           String, QString, Optional) \
    FIELD("artworkMedium",       artworkmedium,        Artworkmedium,        String, QString, Optional) \
    FIELD("country",             country,              Country,              String, QString, Optional) \
    FIELD("applicationNumber",   applicationnumber,    Applicationnumber,    String, QString, Optional) \
    FIELD("medium",              medium,               Medium,               String, QString, Optional) \
    FIELD("status",              status,               Status,               String, QString, Optional) \
    FIELD("patentNumber",        patentnumber,         Patentnumber,         String, QString, Optional) \
    FIELD("versionNumber",       versionnumber,        Versionnumber,        String, QString, Optional) \
    FIELD("assignee",            assignee,             Assignee,             String, QString, Optional) \
    FIELD("issuingAuthority",    issuingauthority,     Issuingauthority,     String, QString, Optional) \
    FIELD("legislativeBody",     legislativebody,      Legislativebody,      String, QString, Optional) \
    FIELD("thesisType",          thesistype,           Thesistype,           String, QString, Optional) \
    FIELD("runningTime",         runningtime,          Runningtime,          String, QString, Optional) \
    FIELD("billNumber",          billnumber,           Billnumber,           String, QString, Optional) \
    FIELD("publicLawNumber",     publiclawnumber,      Publiclawnumber,      String, QString, Optional) \
    FIELD("reportNumber",        reportnumber,         Reportnumber,         String, QString, Optional) \
    FIELD("sessionTitle",        sessiontitle,         Sessiontitle,         String, QString, Optional) \
    FIELD("repository",          repository,           Repository,           String, QString, Optional) \
    FIELD("repositoryLocation",  repositorylocation,   Repositorylocation,   String, QString, Optional) \
    FIELD("interviewMedium",     interviewmedium,      Interviewmedium,      String, QString, Optional) \
    FIELD("audioRecordingFormat", audiorecordingformat, Audiorecordingformat, String, QString, Optional) \
    FIELD("videoRecordingFormat", videorecordingformat, Videorecordingformat, String, QString, Optional) \
    FIELD("audioFileType",       audiofiletype,        Audiofiletype,        String, QString, Optional) \
    FIELD("format",              format,               Format,               String, QString, Optional) \
    FIELD("type",                type,                 Type,                 String, QString, Optional) \
    FIELD("reportType",          reporttype,           Reporttype,           String, QString, Optional) \
    FIELD("genre",               genre,                Genre,                String, QString, Optional) \
    FIELD("websiteType",         websitetype,          Websitetype,          String, QString, Optional) \
    FIELD("letterType",          lettertype,           Lettertype,           String, QString, Optional) \
    FIELD("manuscriptType",      manuscripttype,       Manuscripttype,       String, QString, Optional) \
    FIELD("mapType",             maptype,              Maptype,              String, QString, Optional) \
    FIELD("presentationType",    presentationtype,     Presentationtype,     String, QString, Optional) \
    FIELD("postType",            posttype,             Posttype,             String, QString, Optional)
// clang-format on

class ZoteroApiItemData
{
public:
    // The outer table names ZOTERO_API_ITEM_TYPE_SPECIFIC_FIELDS above its definition, which works
    // because the preprocessor expands it only when the table is used, and by here both macros are
    // defined. FIELD is handed down, so inner rows are treated like outer ones. Names must be
    // unique across both tables, since they land in one class. Members are spelled as the key in
    // lower case: "abstractNote" becomes abstractnote and "DOI" becomes doi. "bookTitle" and
    // "publicationTitle" are separate fields, so code that wants the title of the containing work
    // has to look at both.
    OAPI_RECORD(ZoteroApiItemData, ZOTERO_API_ITEM_DATA_FIELDS)
};
