/*
 * Connects the EndNote XML reader to the import framework: it hands the device to an
 * EndnoteXmlReader and turns what the reader noted on the way into messages for the job. A token
 * over the size limit refuses the whole import, while skipped fields, damaged records and a broken
 * end leave the documents read so far in the result. Two static tables translate between EndNote
 * type names and document types; the reader uses one direction and the export the other, so they
 * are maintained together.
 */
#include "importExport/EndnoteXmlImportPlugin.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>

#include "importExport/EndnoteXmlReader.h"
#include "importExport/ImportUtilities.h"
#include "shared/xml/XmlTokenFeed.h"

EndnoteXmlImportPlugin::EndnoteXmlImportPlugin()
    : ImportPlugin(QStringLiteral("endnote-xml"))
{
    setTitle(QObject::tr("EndNote XML - EndNote v8, X1 to X3"));
    setUrlPattern(QRegExp(QStringLiteral("*.xml"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

EndnoteXmlImportPlugin::~EndnoteXmlImportPlugin() = default;

int EndnoteXmlImportPlugin::steps() const
{
    // Must equal the total of 100 that the reader passes to the job in reportProgress().
    return 100;
}

QList<Document::Pointer> EndnoteXmlImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                 QIODevice *device)
{
    EndnoteXmlReader reader;
    const QList<Document::Pointer> documents = reader.read(device, job);
    // Checked before anything else, because here the records already read are given up as well:
    // the result is empty, not partial. The refusal needs a job, but the empty list is returned
    // with or without one.
    if (reader.tokenTooLong()) {
        if (job)
            job->refuse(QCoreApplication::translate("EndnoteXmlImportPlugin",
                                                    "the text or tag on line %1 is longer than "
                                                    "%L2 bytes.")
                                .arg(reader.fileLineNumber())
                                .arg(XmlTokenFeed::maxTokenBytes));
        return {};
    }
    // What follows only reports to the job; without one, the documents are returned and the
    // reader's notes are lost with it.
    if (!job)
        return documents;

    // One warning for the import, however many names and records.
    QStringList skipped;
    // Unhandled names are ones the reader knows but has no field for; the unexpected ones below
    // are in none of its tables. Each group gives at most one sentence, and the two are joined
    // into a single warning.
    const QMap<QString, int> unhandled = reader.unhandledElementCounts();
    if (!unhandled.isEmpty())
        skipped.append(
                QCoreApplication::translate("EndnoteXmlImportPlugin",
                                            "Valid but unsupported fields were not imported: %1.")
                        .arg(ImportUtilities::countedNames(unhandled)));
    const QMap<QString, int> unexpected = reader.unexpectedElementCounts();
    if (!unexpected.isEmpty())
        skipped.append(
                QCoreApplication::translate("EndnoteXmlImportPlugin",
                                            "Incorrect or unknown fields were not imported: %1.")
                        .arg(ImportUtilities::countedNames(unexpected)));
    if (!skipped.isEmpty())
        job->addWarning(skipped.join(QLatin1Char(' ')));
    // The records around a damaged one are kept, but the user must learn
    // which one, and where the rest of the file was not read.
    for (const EndnoteXmlReader::DamagedRecord &damaged : reader.damagedRecords())
        job->reportUnreadPart(QCoreApplication::translate("EndnoteXmlImportPlugin",
                                                          "Record %1 on line %2 could not be read "
                                                          "whole (%3); the records after it were.")
                                      .arg(damaged.number)
                                      .arg(damaged.line)
                                      .arg(damaged.error));
    // An error still set here is one the reader could not get past: reading on after a damaged
    // record gives the reader a fresh start, which clears the error. The documents from before the
    // stop are still returned.
    if (reader.hasError()) {
        // The record count is passed to translate() itself, which fills %n and picks the singular
        // or plural text; the line and the error are filled in afterwards.
        const QString stopped
                = QCoreApplication::translate("EndnoteXmlImportPlugin",
                                              "The file is cut short or not well-formed; reading "
                                              "stopped at line %1 (%2), after %n record(s).",
                                              nullptr, reader.recordCount())
                          .arg(reader.fileLineNumber())
                          .arg(reader.errorString());
        // The same text goes to the job twice, once as a warning and once as a part of the file
        // left unread.
        job->addWarning(stopped);
        job->reportUnreadPart(stopped);
    }
    return documents;
}

bool EndnoteXmlImportPlugin::canImportFrom(QIODevice *device) const
{
    // The files our export writes pass: the XML declaration takes 38 characters and the opening
    // "xml" and "records" tags 14 more, so the match is complete at character 52. A source with a
    // long comment or doctype ahead of its records can fall outside the 100.
    return leadingText(device, 100).contains(QLatin1String("<records>"));
}

DocumentEnums::Type EndnoteXmlImportPlugin::endnoteToDocumentType(const QString &name)
{
    // Built once, under the guard of a local static: the first calls may
    // come from the import thread and the user-interface thread at once.
    static const QHash<QString, DocumentEnums::Type> table = [] {
        // Names with a document type of their own. Each name here is also written by
        // documentToEndnoteType(), so these types survive an export and import; a new document
        // type needs an entry in both tables, or it turns into Generic on one of the ways.
        QHash<QString, DocumentEnums::Type> types {
                {QStringLiteral("Generic"), DocumentEnums::Generic},
                {QStringLiteral("Bill"), DocumentEnums::Bill},
                {QStringLiteral("Book"), DocumentEnums::Book},
                {QStringLiteral("Book Section"), DocumentEnums::BookSection},
                {QStringLiteral("Case"), DocumentEnums::Case},
                {QStringLiteral("Computer Program"), DocumentEnums::ComputerProgram},
                {QStringLiteral("Conference Proceedings"), DocumentEnums::ConferenceProceedings},
                {QStringLiteral("Encyclopedia"), DocumentEnums::EncyclopediaArticle},
                {QStringLiteral("Film or Broadcast"), DocumentEnums::Film},
                {QStringLiteral("Hearing"), DocumentEnums::Hearing},
                {QStringLiteral("Journal Article"), DocumentEnums::JournalArticle},
                {QStringLiteral("Magazine Article"), DocumentEnums::MagazineArticle},
                {QStringLiteral("Newspaper Article"), DocumentEnums::NewspaperArticle},
                {QStringLiteral("Patent"), DocumentEnums::Patent},
                {QStringLiteral("Report"), DocumentEnums::Report},
                {QStringLiteral("Statute"), DocumentEnums::Statute},
                {QStringLiteral("Thesis"), DocumentEnums::Thesis},
                {QStringLiteral("Web Page"), DocumentEnums::WebPage},
                {QStringLiteral("Unpublished Work"), DocumentEnums::WorkingPaper},
        };
        // Names without a counterpart among the document types. The lookup below would give
        // Generic for them anyway, so the list changes no result; the reader keeps the name itself
        // as the document's source type, so "Blog" stays known as such.
        for (const char *generic : {"Personal Communication",
                                    "Edited Book",
                                    "Map",
                                    "Audiovisual Material",
                                    "Artwork",
                                    "Unused 1",
                                    "Manuscript",
                                    "Unused 2",
                                    "Unused 3",
                                    "Figure",
                                    "Chart or Table",
                                    "Equation",
                                    "Electronic Article",
                                    "Electronic Book",
                                    "Online Database",
                                    "Government Document",
                                    "Conference Paper",
                                    "Online Multimedia",
                                    "Classical Work",
                                    "Legal Rule or Regulation",
                                    "Ancient Text",
                                    "Dictionary",
                                    "Grant",
                                    "Aggregated Database",
                                    "Blog",
                                    "Catalog",
                                    "Pamphlet",
                                    "Serial",
                                    "Standard",
                                    "Dataset",
                                    "Electronic Book Section",
                                    "Music"})
            types.insert(QLatin1String(generic), DocumentEnums::Generic);
        return types;
    }();
    return table.value(name, DocumentEnums::Generic);
}

QPair<int, QString> EndnoteXmlImportPlugin::documentToEndnoteType(DocumentEnums::Type type)
{
    // The number and the name of a pair belong together, as the export writes both into one
    // element. Film and TelevisionBroadcast share 21 and "Film or Broadcast", so a television
    // broadcast that is exported and read back becomes a film.
    static const QHash<DocumentEnums::Type, QPair<int, QString>> table {
            {DocumentEnums::Generic, {31, QStringLiteral("Generic")}},
            {DocumentEnums::Bill, {17, QStringLiteral("Bill")}},
            {DocumentEnums::Book, {1, QStringLiteral("Book")}},
            {DocumentEnums::BookSection, {7, QStringLiteral("Book Section")}},
            {DocumentEnums::Case, {18, QStringLiteral("Case")}},
            {DocumentEnums::ComputerProgram, {6, QStringLiteral("Computer Program")}},
            {DocumentEnums::ConferenceProceedings, {3, QStringLiteral("Conference Proceedings")}},
            {DocumentEnums::EncyclopediaArticle, {40, QStringLiteral("Encyclopedia")}},
            {DocumentEnums::Film, {21, QStringLiteral("Film or Broadcast")}},
            {DocumentEnums::Hearing, {19, QStringLiteral("Hearing")}},
            {DocumentEnums::JournalArticle, {0, QStringLiteral("Journal Article")}},
            {DocumentEnums::MagazineArticle, {8, QStringLiteral("Magazine Article")}},
            {DocumentEnums::NewspaperArticle, {5, QStringLiteral("Newspaper Article")}},
            {DocumentEnums::Patent, {15, QStringLiteral("Patent")}},
            {DocumentEnums::Report, {10, QStringLiteral("Report")}},
            {DocumentEnums::Statute, {22, QStringLiteral("Statute")}},
            {DocumentEnums::Thesis, {2, QStringLiteral("Thesis")}},
            {DocumentEnums::TelevisionBroadcast, {21, QStringLiteral("Film or Broadcast")}},
            {DocumentEnums::WebPage, {16, QStringLiteral("Web Page")}},
            {DocumentEnums::WorkingPaper, {37, QStringLiteral("Unpublished Work")}},
    };
    return table.value(type, qMakePair(31, QStringLiteral("Generic")));
}
