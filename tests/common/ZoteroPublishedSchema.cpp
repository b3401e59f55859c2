/*
 * Supplies a fixed table of item types, each with its field names and creator types, as a list
 * built in memory without any network or file access. The table holds one row of three strings per
 * type, with the names in the second and third strings separated by spaces. The first call to
 * zoteroPublishedSchema() splits the rows into lists, and later calls return that same list.
 * zoteroPublishedItemType() searches it by exact, case-sensitive type name and copies the matching
 * entry's fields and roles into a ZoteroItemType.
 */
#include "ZoteroPublishedSchema.h"

namespace {

// Turns one table cell into its names, in the order written. "sponsor contributor cosponsor"
// becomes three entries with "sponsor" first, which keeps the primary creator type at the front.
// Only the space character separates names; a tab or a comma would become part of a name.
QStringList zoteroSchemaWords(const char *words)
{
    // Skipping empty parts matters for the cells that are "": splitting them would otherwise give
    // a list holding one empty string, so "note" would gain a field and a creator type without a
    // name. It also makes a doubled space between two names harmless. A missing space is not:
    // adjacent literals are joined as they stand, so a line of the table that ends without its
    // space fuses two names, "codePages" and "session" into "codePagessession", and both disappear
    // from the type.
    return QString::fromLatin1(words).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

// The reference stays valid until static objects are destroyed at exit, so callers can iterate
// over it without taking a copy. Entries keep the order of the table's rows. Not every type has a
// "title" field: "case" has "caseName" and "statute" has "nameOfAct" in its place, and "note" has
// no fields at all.
const QList<ZoteroPublishedItemType> &zoteroPublishedSchema()
{
    // The lambda runs once, on the first call; the language makes other threads that arrive
    // meanwhile wait until the list is complete. The table is local to the lambda and gone
    // afterwards, which is fine because the strings made from it own their characters.
    static const QList<ZoteroPublishedItemType> schema = [] {
        // Type, fields, creator types (the primary one first).
        const char *table[][3] = {
                {"bill",
                 "title abstractNote billNumber code codeVolume section codePages legislativeBody "
                 "session history date language url accessDate shortTitle rights extra DOI "
                 "citationKey",
                 "sponsor contributor cosponsor"},
                {"book",
                 "title abstractNote series seriesNumber volume numberOfVolumes edition place "
                 "publisher date originalDate originalPublisher originalPlace format numPages "
                 "language ISBN ISSN DOI citationKey url accessDate archive archiveLocation "
                 "shortTitle libraryCatalog callNumber rights extra",
                 "author contributor editor seriesEditor translator"},
                {"bookSection",
                 "title abstractNote bookTitle series seriesNumber volume numberOfVolumes edition "
                 "place publisher date originalDate originalPublisher originalPlace format pages "
                 "language ISBN ISSN DOI citationKey url accessDate archive archiveLocation "
                 "shortTitle libraryCatalog callNumber rights extra",
                 "author bookAuthor contributor editor seriesEditor translator"},
                {"case",
                 "caseName abstractNote court dateDecided docketNumber reporter reporterVolume "
                 "firstPage history language DOI citationKey url accessDate shortTitle rights "
                 "extra",
                 "author contributor counsel"},
                {"computerProgram",
                 "title abstractNote seriesTitle versionNumber date system place company "
                 "programmingLanguage ISBN DOI citationKey url accessDate archive "
                 "archiveLocation shortTitle libraryCatalog callNumber rights extra",
                 "programmer contributor"},
                {"conferencePaper",
                 "title abstractNote proceedingsTitle conferenceName place publisher volume pages "
                 "series language date DOI ISBN ISSN citationKey url accessDate archive "
                 "archiveLocation shortTitle libraryCatalog callNumber rights extra",
                 "author contributor editor seriesEditor translator"},
                {"document",
                 "title abstractNote type publisher place date language DOI citationKey url "
                 "accessDate archive archiveLocation shortTitle libraryCatalog callNumber rights "
                 "extra",
                 "author contributor editor reviewedAuthor translator"},
                {"encyclopediaArticle",
                 "title abstractNote encyclopediaTitle series seriesNumber volume numberOfVolumes "
                 "edition place publisher date pages ISBN DOI citationKey language url accessDate "
                 "archive archiveLocation shortTitle libraryCatalog callNumber rights extra",
                 "author contributor editor seriesEditor translator"},
                {"film",
                 "title abstractNote distributor place date genre videoRecordingFormat "
                 "runningTime language DOI citationKey url accessDate archive archiveLocation "
                 "shortTitle libraryCatalog callNumber rights extra",
                 "director castMember contributor guest host narrator producer scriptwriter "
                 "translator"},
                {"hearing",
                 "title abstractNote committee place publisher numberOfVolumes documentNumber "
                 "pages legislativeBody session history date language DOI citationKey url "
                 "accessDate shortTitle rights extra",
                 "contributor"},
                {"journalArticle",
                 "title abstractNote publicationTitle volume issue pages date series seriesTitle "
                 "seriesText journalAbbreviation language DOI ISSN PMID PMCID partNumber "
                 "partTitle place publisher section citationKey shortTitle url accessDate archive "
                 "archiveLocation libraryCatalog callNumber rights extra",
                 "author contributor editor reviewedAuthor translator"},
                {"magazineArticle",
                 "title abstractNote publicationTitle volume issue date pages language ISSN DOI "
                 "place publisher citationKey shortTitle url accessDate archive archiveLocation "
                 "libraryCatalog callNumber rights extra",
                 "author contributor reviewedAuthor translator"},
                {"newspaperArticle",
                 "title abstractNote publicationTitle place edition date section pages language "
                 "shortTitle ISSN DOI issue volume publisher citationKey url accessDate archive "
                 "archiveLocation libraryCatalog callNumber rights extra",
                 "author contributor reviewedAuthor translator"},
                {"patent",
                 "title abstractNote place country assignee issuingAuthority patentNumber "
                 "filingDate pages applicationNumber priorityNumbers issueDate references "
                 "legalStatus priorityDate language DOI citationKey shortTitle url accessDate "
                 "rights extra",
                 "inventor attorneyAgent contributor"},
                {"report",
                 "title abstractNote reportNumber reportType seriesTitle seriesNumber place "
                 "institution date pages language ISBN ISSN DOI citationKey shortTitle url "
                 "accessDate archive archiveLocation libraryCatalog callNumber rights extra",
                 "author contributor editor seriesEditor translator"},
                {"statute",
                 "nameOfAct abstractNote code codeNumber publicLawNumber dateEnacted pages "
                 "section session history language DOI citationKey shortTitle url accessDate "
                 "rights extra",
                 "author contributor"},
                {"thesis",
                 "title abstractNote thesisType university place date numPages language series "
                 "seriesNumber ISBN ISSN DOI citationKey shortTitle url accessDate archive "
                 "archiveLocation libraryCatalog callNumber rights extra",
                 "author contributor"},
                {"tvBroadcast",
                 "title abstractNote programTitle episodeNumber videoRecordingFormat place "
                 "network date runningTime language DOI citationKey shortTitle url accessDate "
                 "archive archiveLocation libraryCatalog callNumber rights extra",
                 "director castMember contributor executiveProducer guest host narrator "
                 "producer scriptwriter seriesCreator translator"},
                {"webpage",
                 "title abstractNote websiteTitle websiteType date place publisher shortTitle "
                 "url accessDate language DOI citationKey rights extra",
                 "author contributor translator"},
                {"attachment", "title accessDate url", ""},
                {"note", "", ""},
        };
        // Type names have to be unique across the rows, though nothing here checks it.
        // zoteroPublishedItemType() does not stop at its first match, so a second row of the same
        // name would add its fields to those of the first and replace its creator types.
        QList<ZoteroPublishedItemType> types;
        // Each row fills one entry by position: name, fields, creator types. The last two are
        // lists of the same kind, so swapping them would still compile. The "bill" row, for
        // example, gives an entry with 19 fields and three creator types, and "attachment" one
        // with three fields and no creator types.
        for (const auto &row : table)
            types.append({QString::fromLatin1(row[0]), zoteroSchemaWords(row[1]),
                          zoteroSchemaWords(row[2])});
        return types;
    }();
    return schema;
}
