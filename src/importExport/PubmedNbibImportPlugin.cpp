/*
 * Turns PubMed citation text into documents. The tagged-line import reads each record into an
 * entry through PubmedNbibFileParser, and convertEntryToDocument builds one document from that
 * entry. Single-valued tags are copied over as they are; dates, identifiers, people, keywords and
 * notes are put together from one or more tags. No state is kept between records, so each document
 * depends on its own entry alone. A tag newly read here belongs in PubmedNbibFileParser::isReadTag
 * too, which lists the tags the import reads.
 */
#include "importExport/PubmedNbibImportPlugin.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QSet>

#include <utility>

#include "importExport/ImportUtilities.h"
#include "importExport/PubmedNbibFileParser.h"
#include "importExport/RisTextStream.h"
#include "importExport/RisImportPlugin.h"
#include "shared/text/NoteFormatter.h"

namespace PubmedNbibImport {

// The whole text as a number in the int range.
Option<int> wholeInt(const QString &text)
{
    // The conversion fails on empty text and on text with anything but a number in it, so "15"
    // gives 15 while "Mar-Apr" and "15-20" give nothing. The date reading relies on this to tell
    // numbers from month names.
    bool ok = false;
    const qlonglong value = text.toLongLong(&ok);
    if (!ok || value < INT_MIN || value > INT_MAX)
        return {};
    return int(value);
}

} // namespace PubmedNbibImport

PubmedNbibImportPlugin::PubmedNbibImportPlugin()
    : ImportPlugin(QStringLiteral("nbib"))
{
    setTitle(QObject::tr("Pubmed Citation File"));
    setUrlPattern(QRegExp(QStringLiteral("*.nbib"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

PubmedNbibImportPlugin::~PubmedNbibImportPlugin() = default;

int PubmedNbibImportPlugin::steps() const
{
    return 1;
}

bool PubmedNbibImportPlugin::canImportFrom(QIODevice *device) const
{
    // Goes by content, not by the file's name: the tag has to stand within the leading text asked
    // for here, so a long preamble before the first record keeps the file from being recognised.
    return leadingText(device, 100).contains(QLatin1String("PMID-"));
}

QList<Document::Pointer> PubmedNbibImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                 QIODevice *device)
{
    return importTaggedLineEntries<PubmedNbibFileParser>(
            job, device,
            [this](const RisFileParser::Entry &entry) { return convertEntryToDocument(entry); });
}

QPair<DocumentEnums::Type, bool> PubmedNbibImportPlugin::mapType(const QString &publicationType)
{
    // Keys must be in small letters, because the lookup lowers the type it is given; a key with a
    // capital would never be found.
    static const QHash<QString, DocumentEnums::Type> types {
            {QStringLiteral("book"), DocumentEnums::Book},
            {QStringLiteral("book chapter"), DocumentEnums::BookSection},
            {QStringLiteral("journal article"), DocumentEnums::JournalArticle},
            {QStringLiteral("newspaper article"), DocumentEnums::NewspaperArticle},
            {QStringLiteral("technical report"), DocumentEnums::Report},
            {QStringLiteral("legal case"), DocumentEnums::Case},
            {QStringLiteral("legislation"), DocumentEnums::Statute},
            {QStringLiteral("video-audio media"), DocumentEnums::Film},
    };
    const auto it = types.constFind(publicationType.toLower());
    // The false flag tells "no match" from a real type, so that the caller can go on to the
    // record's next publication type.
    if (it == types.cend())
        return {DocumentEnums::Generic, false};
    return {it.value(), true};
}

void PubmedNbibImportPlugin::setField(Document::Pointer document, const RisFileParser::Entry &entry,
                                      DocumentEnums::Field field, const QString &tag)
{
    // Makes no check for a missing tag: the document is then given the empty value that the entry
    // returns.
    document->setFieldValue(field, entry.firstValue(tag));
}

QStringList PubmedNbibImportPlugin::parseMeshTerms(const QStringList &headings)
{
    QSet<QString> terms;
    for (const QString &heading : headings) {
        for (QString part : heading.split(QLatin1Char('/'))) {
            part.remove(QLatin1Char('*'));
            terms.insert(part);
        }
    }
    // A set has no fixed order, so the keywords need not follow the order of the record.
    return terms.values();
}

Document::Pointer
PubmedNbibImportPlugin::convertEntryToDocument(const RisFileParser::Entry &entry) const
{
    const auto parsePeople = &RisImportPlugin::parsePeople;
    using PubmedNbibImport::wholeInt;
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::ImporterField,
                            QVariant::fromValue(DocumentEnums::PubmedNbibImporter));
    setField(document, entry, DocumentEnums::TitleField, QStringLiteral("TI"));
    setField(document, entry, DocumentEnums::AbstractField, QStringLiteral("AB"));

    const QStringList publicationTypes = entry.fieldValues(QStringLiteral("PT"));
    // The first type with a mapping wins: "Review" followed by "Journal Article" gives a journal
    // article. With no match the document keeps the type it was created with.
    for (const QString &publicationType : publicationTypes) {
        const QPair<DocumentEnums::Type, bool> type = mapType(publicationType);
        if (type.second) {
            document->setType(type.first);
            break;
        }
    }
    // Keeps all the types as text, including those that have no mapping.
    document->setFieldValue(DocumentEnums::SourceTypeField,
                            publicationTypes.join(QLatin1String(", ")));

    // Mostly "2011 Mar 15"; some records give "Apr 2019" or "2011 Mar-Apr".
    const QStringList date = entry.firstValue(QStringLiteral("DP")).split(QLatin1Char(' '));
    Option<int> year;
    Option<int> month;
    Option<int> day;
    // Parts are told apart by shape, not place, so "Apr 2019" works as well as "2019 Apr". A day
    // counts only once a month is known. In "2011 Mar-Apr" the first three letters give March; in
    // "2011 Mar 15-20" the last part is no number and the month is taken, so the day stays unset.
    for (const QString &part : date) {
        const Option<int> number = wholeInt(part);
        if (!year && number && number.value() >= 1000 && number.value() <= 9999)
            year = number;
        else if (!month && !number)
            month = ImportUtilities::parseMonthName(part.left(3));
        else if (month && !day && number && number.value() >= 1 && number.value() <= 31)
            day = number;
    }
    if (year)
        document->setFieldValue(DocumentEnums::YearField, year.value());
    if (month)
        document->setFieldValue(DocumentEnums::MonthField, month.value());
    if (day)
        document->setFieldValue(DocumentEnums::DayField, day.value());
    // The electronic date stands in only when no year was found. It replaces month and day too, so
    // that the date is not mixed from two sources: "20190412" gives 2019, 4 and 12.
    if (!year) {
        const QDate electronic = QDate::fromString(entry.firstValue(QStringLiteral("DEP")),
                                                   QStringLiteral("yyyyMMdd"));
        if (electronic.isValid()) {
            document->setFieldValue(DocumentEnums::YearField, electronic.year());
            document->setFieldValue(DocumentEnums::MonthField, electronic.month());
            document->setFieldValue(DocumentEnums::DayField, electronic.day());
        }
    }

    setField(document, entry, DocumentEnums::CountryField, QStringLiteral("PL"));
    setField(document, entry, DocumentEnums::PublicationField, QStringLiteral("JT"));
    setField(document, entry, DocumentEnums::VolumeField, QStringLiteral("VI"));
    setField(document, entry, DocumentEnums::IssueField, QStringLiteral("IP"));
    const QString pages = entry.firstValue(QStringLiteral("PG"));
    if (!pages.isEmpty())
        document->setFieldValue(DocumentEnums::PagesField,
                                ImportUtilities::convertPageRange(pages));

    // The value comes first and its kind after a blank: "10.1000/abc [doi]" gives "10.1000/abc",
    // while a "[pii]" value is passed over.
    for (const QString &identifier : entry.fieldValues(QStringLiteral("AID"))) {
        const QStringList parts = identifier.split(QLatin1Char(' '));
        if (parts.size() > 1 && parts.at(1).contains(QLatin1String("doi"), Qt::CaseInsensitive))
            document->setFieldValue(DocumentEnums::DoiField, parts.at(0));
    }
    setField(document, entry, DocumentEnums::IssnField, QStringLiteral("IS"));
    setField(document, entry, DocumentEnums::IsbnField, QStringLiteral("ISBN"));
    // The conversion gives 0 for a missing or non-numeric value, so 0 means there is no id to set.
    const qulonglong pmid = entry.firstValue(QStringLiteral("PMID")).toULongLong();
    if (pmid != 0)
        document->setFieldValue(DocumentEnums::PmidField, pmid);

    // FAU holds full names and AU the short forms of the same people. AU is read only when there
    // is no FAU at all, as joining both would list people twice.
    QStringList authors = entry.fieldValues(QStringLiteral("FAU"));
    if (authors.isEmpty())
        authors = entry.fieldValues(QStringLiteral("AU"));
    document->setFieldValue(DocumentEnums::AuthorsField, parsePeople(authors));
    setField(document, entry, DocumentEnums::InstitutionField, QStringLiteral("CN"));
    QStringList editors = entry.fieldValues(QStringLiteral("FED"));
    if (editors.isEmpty())
        editors = entry.fieldValues(QStringLiteral("ED"));
    document->setFieldValue(DocumentEnums::EditorsField, parsePeople(editors));

    QStringList keywords = parseMeshTerms(entry.fieldValues(QStringLiteral("MH")));
    // The authors' own keywords ("other terms").
    for (const QString &term : entry.fieldValues(QStringLiteral("OT"))) {
        // The comparison is exact, letter case included: "asthma" is added beside a heading
        // "Asthma", but a repeated "asthma" is not.
        if (!term.trimmed().isEmpty() && !keywords.contains(term.trimmed()))
            keywords.append(term.trimmed());
    }
    if (!keywords.isEmpty())
        document->setKeywords(keywords);
    // Affiliations, the authors' ids (an ORCID) and the PubMed Central id
    // have no field of their own: labelled lines of the note.
    QStringList noteLines;
    // The order of the rows is the order of the lines in the note, with one line for each value
    // that is not blank.
    for (const auto &row : {std::make_pair("AD", "Author address"),
                            std::make_pair("AUID", "Author ID"), std::make_pair("PMC", "PMCID")}) {
        for (const QString &value : entry.fieldValues(QLatin1String(row.first))) {
            if (!value.trimmed().isEmpty())
                noteLines.append(QLatin1String(row.second) + QLatin1String(": ") + value.trimmed());
        }
    }
    if (!noteLines.isEmpty())
        document->setFieldValue(DocumentEnums::NoteField,
                                NoteFormatter::fromImportedText(noteLines.join(QLatin1Char('\n'))));
    setField(document, entry, DocumentEnums::LanguageField, QStringLiteral("LA"));
    setField(document, entry, DocumentEnums::OwnerField, QStringLiteral("OWN"));
    return document;
}
