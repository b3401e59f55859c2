/*
 * Turns RIS text into documents, and holds the tables that tie RIS codes and tags to the program's
 * own types and note labels. An import reads one entry at a time from the stream, converts it
 * through a fixed chain of converters and collects the results, while progress and warnings go to
 * the job kept in m_job for the length of the run. The title converter sets the document's type,
 * which later converters consult, so the chain's order matters. Tags without a field of their own
 * end up as labelled lines in the note, and a lookup here can read such a line back to its tag.
 */
#include "importExport/RisImportPlugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QObject>
#include <QRegExp>
#include <QRegularExpression>
#include <QUrl>
#include <QVector>

#include <algorithm>

#include "data/DocumentFile.h"
#include "importExport/ImportUtilities.h"
#include "importExport/PersonNameShapes.h"
#include "importExport/SpelledNames.h"
#include "importExport/RisTextStream.h"
#include "shared/text/NameParser.h"
#include "shared/text/NoteFormatter.h"
#include "shared/utils/UrlUtils.h"

// The closing nullptr is what ends the search in stringListContains, so it has to stay last. A
// code listed here without a row in typePairs, such as "ABST", is accepted without a warning but
// becomes a Generic document.
const char *const RisImportPlugin::RIS_REFERENCE_TYPES[]
        = {"ABST", "ADVS",  "ART",   "BILL",  "BOOK", "CASE",   "CHAP", "COMP",  "CONF",
           "CTLG", "DATA",  "ELEC",  "GEN",   "HEAR", "ICOMM",  "INPR", "JFULL", "JOUR",
           "MAP",  "MGZN",  "MPCT",  "MUSIC", "NEWS", "PAMP",   "PAT",  "PCOMM", "RPRT",
           "SER",  "SLIDE", "SOUND", "STAT",  "THES", "UNBILI", "UNPB", "VIDEO", nullptr};

// The labels read as RIS's 2011 specification names the tags.
const RisImportPlugin::NoteTag RisImportPlugin::NOTE_TAGS[] = {
        {"AD", "Author address"},
        {"A3", "Tertiary author"},
        {"TA", "Translated author"},
        {"AN", "Accession number"},
        {"CN", "Call number"},
        {"ID", "Reference ID"},
        {"LB", "Label"},
        {"J1", "Periodical name"},
        {"J2", "Alternate title"},
        {"NV", "Number of volumes"},
        {"SE", "Section"},
        {"RI", "Reviewed item"},
        {"CA", "Caption"},
        {"AV", "Availability"},
        {"DB", "Name of database"},
        {"DP", "Database provider"},
        {"GE", "GE"},
        {"DE", "DE"},
        {"C1", "Custom 1"},
        {"C2", "Custom 2"},
        {"C3", "Custom 3"},
        {"C4", "Custom 4"},
        {"C5", "Custom 5"},
        {"C6", "Custom 6"},
        {"C7", "Custom 7"},
        {"C8", "Custom 8"},
        {"U1", "User 1"},
        {"U2", "User 2"},
        {"U3", "User 3"},
        {"U4", "User 4"},
        {"U5", "User 5"},
        {"M1", "Misc 1"},
        {"M2", "Misc 2"},
        {"M3", "Misc 3"},
        {nullptr, nullptr},
};

// Reverses the labelled lines that convertYearNotesAbstractFields writes: "Call number: QA76"
// returns "CN" and sets value to "QA76". With no matching label it returns a null string and
// leaves value untouched.
QString RisImportPlugin::noteLineTag(const QString &line, QString *value)
{
    const int colon = line.indexOf(QLatin1String(": "));
    // The shortest labels, "GE" and "DE", have 2 characters and the longest have 17, so other
    // lines are turned away before the table is walked. A missing colon gives -1 and fails here
    // too. A new label longer than 20 characters would need a higher bound.
    if (colon < 2 || colon > 20)
        return QString();
    // The text before the colon must equal a label exactly, case included; a line that merely
    // starts with a label is no match.
    const QStringRef label = line.leftRef(colon);
    for (const NoteTag *row = NOTE_TAGS; row->tag; ++row) {
        if (label == QLatin1String(row->label)) {
            *value = line.mid(colon + 2).trimmed();
            return QLatin1String(row->tag);
        }
    }
    return QString();
}

// Gives the tag's index in NOTE_TAGS, or -1 for a tag that is not kept as a labelled line. Callers
// use the index to reach the label.
int RisImportPlugin::noteTagRow(const QString &tag)
{
    // Built on the first call and kept, since the lookup runs for every field of every entry.
    static const QHash<QString, int> rows = [] {
        QHash<QString, int> found;
        for (int i = 0; NOTE_TAGS[i].tag; ++i)
            found.insert(QLatin1String(NOTE_TAGS[i].tag), i);
        return found;
    }();
    return rows.value(tag, -1);
}

namespace RisImportPluginTables {

// One row serves both directions: risToDocumentType looks up by code, documentToRisType by type.
// Each type may therefore appear only once, as a second row for it would replace the first code
// when the reverse table is filled.
struct TypePair
{
    const char *code;
    DocumentEnums::Type type;
};

const TypePair typePairs[] = {
        {"BILL", DocumentEnums::Bill},
        {"BOOK", DocumentEnums::Book},
        {"CASE", DocumentEnums::Case},
        {"CHAP", DocumentEnums::BookSection},
        {"COMP", DocumentEnums::ComputerProgram},
        {"CONF", DocumentEnums::ConferenceProceedings},
        {"HEAR", DocumentEnums::Hearing},
        {"ICOMM", DocumentEnums::WebPage},
        {"JOUR", DocumentEnums::JournalArticle},
        {"MPCT", DocumentEnums::Film},
        {"NEWS", DocumentEnums::NewspaperArticle},
        {"PAT", DocumentEnums::Patent},
        {"RPRT", DocumentEnums::Report},
        {"STAT", DocumentEnums::Statute},
        {"THES", DocumentEnums::Thesis},
        {"UNPB", DocumentEnums::WorkingPaper},
};

// Stores the tag's first value without testing whether it is empty, so an absent tag can overwrite
// what the field held before.
void setFirst(const RisFileParser::Entry &entry, const Document::Pointer &document,
              DocumentEnums::Field field, const char *tag)
{
    document->setFieldValue(field, entry.firstValue(QLatin1String(tag)));
}

// Adds the attachment of a readable regular file; true when it was one.
bool appendDocumentFile(QList<DocumentFile> *files, const QString &path)
{
    const DocumentFile file = ImportUtilities::createDocumentFile(path);
    // An empty hash is taken to mean that no attachment could be made; the list is then left as it
    // was, and callers may try another path.
    if (file.hash().isEmpty())
        return false;
    files->append(file);
    return true;
}

// Reads "2019/04/12/other", "2019-04-12", "2019", "Apr 12", "Apr" and the
// forms the databases write: "2020 Mar 15", "2020 Mar", "Mar 15 2020".
void parseDate(const QString &text, int *year, int *month, int *day)
{
    // Zero stands for an unknown part in all three results. The text is tried as eight digits
    // first, then as numbers split by slashes or hyphens, and last as words around a four-digit
    // year.
    QString date = text.trimmed();
    *year = 0;
    *month = 0;
    *day = 0;
    // The test for emptiness is needed because all_of is true for an empty range.
    const auto allDigits = [](const QStringRef &part) {
        return !part.isEmpty()
                && std::all_of(part.cbegin(), part.cend(), [](QChar c) { return c.isDigit(); });
    };
    // "20200315", as some databases write PY and DA.
    if (date.size() == 8 && allDigits(date.midRef(0))) {
        *year = date.leftRef(4).toInt();
        *month = date.midRef(4, 2).toInt();
        *day = date.midRef(6, 2).toInt();
        // With an impossible month the day means nothing either, so "20201500" gives 2020, 0, 0,
        // while the year is kept.
        if (*month < 1 || *month > 12)
            *month = *day = 0;
        // A day of "00" is already the unknown value, so "20200300" gives 2020, 3, 0.
        if (*day > 31)
            *day = 0;
        return;
    }
    // "2019-04-12T10:00:00Z": the time is no part of the date.
    const int time = date.indexOf(QLatin1Char('T'));
    // Two digits must stand right before the T, so a capital T that begins a word in a written
    // date does not cut the text short.
    if (time >= 8 && allDigits(date.midRef(time - 2, 2)))
        date.truncate(time);
    // The digit after the hyphen tells "2019-04" from "2020-Mar", which has to go to the branch
    // for words. The size test comes first because positions 4 and 5 are read next.
    const bool isoStart = date.size() > 5 && date.at(4) == QLatin1Char('-') && date.at(5).isDigit()
            && std::all_of(date.cbegin(), date.cbegin() + 4, [](QChar c) { return c.isDigit(); });
    // Empty text also counts as numeric, as all_of holds for an empty range; it then splits into
    // one empty part and yields 0, 0, 0.
    const bool numeric = isoStart || date.contains(QLatin1Char('/'))
            || std::all_of(date.cbegin(), date.cend(),
                           [](QChar c) { return c.isDigit() || c == QLatin1Char('-'); });
    if (numeric) {
        // A slash takes precedence over hyphens as the separator. Parts after the third are
        // ignored, so the "other" of "2019/04/12/other" is dropped.
        const QStringList parts
                = date.split(date.contains(QLatin1Char('/')) ? QLatin1Char('/') : QLatin1Char('-'));
        // Missing parts and parts that are no number both become 0: "2019///Spring" gives 2019, 0,
        // 0.
        const auto number = [&parts](int index) {
            return index < parts.size() ? parts.at(index).trimmed().toInt() : 0;
        };
        *year = number(0);
        *month = number(1);
        *day = number(2);
    } else {
        // A year of four digits standing apart, and the month and day
        // written around it.
        static const QRegularExpression yearWord(QStringLiteral("(^|[\\s(/-])(\\d{4})(?!\\d)"));
        const QRegularExpressionMatch found = yearWord.match(date);
        QString rest = date;
        if (found.hasMatch()) {
            *year = found.captured(2).toInt();
            // Only the digits of the second group are cut out, not the separator matched before
            // them. "Mar 15, 2020" leaves "Mar 15, ", which becomes "Mar 15" once the comma and
            // the spare spaces are gone.
            rest = date.left(found.capturedStart(2)) + date.mid(found.capturedEnd(2));
            rest.replace(QLatin1Char(','), QLatin1Char(' '));
            rest = rest.simplified();
        }
        // The length test keeps a text of three letters or fewer from being tried twice.
        if (!ImportUtilities::parseMonthAndDay(rest, month, day) && rest.size() > 3) {
            // "Mar-Apr", "Spring": the first month named, if any.
            ImportUtilities::parseMonthAndDay(rest.left(3), month, day);
        }
    }
    // Applies to both branches above. Month and day are checked separately, so "2019/13/05" loses
    // its month but keeps the year and the day; negative numbers can come from the slashed form,
    // as in "2019/-4".
    if (*month < 0 || *month > 12)
        *month = 0;
    if (*day < 0 || *day > 31)
        *day = 0;
}

} // namespace RisImportPluginTables

// Compares whole strings with case, up to the nullptr that ends the table. A null table counts as
// empty.
bool stringListContains(const char *const *table, const QString &text)
{
    for (const char *const *item = table; item && *item; ++item) {
        if (text == QLatin1String(*item))
            return true;
    }
    return false;
}

RisImportPlugin::RisImportPlugin()
    : ImportPlugin(QStringLiteral("ris"))
{
    setTitle(QObject::tr("RIS - Research Information Systems"));
    setUrlPattern(QRegExp(QStringLiteral("*.ris"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

RisImportPlugin::~RisImportPlugin() = default;

int RisImportPlugin::steps() const
{
    return 100;
}

// Looks for a type line within the leading text only, so a file with a long preamble before its
// first "TY  - " is declined. The pattern may match anywhere in that text, but needs at least one
// letter or digit after the tag.
bool RisImportPlugin::canImportFrom(QIODevice *device) const
{
    return leadingText(device, 100).contains(QRegExp(QStringLiteral("TY  - [a-zA-Z0-9]+")));
}

QList<Document::Pointer> RisImportPlugin::importDocuments(ImportJob::Pointer job, QIODevice *device)
{
    // convertTitleFields reaches the job through this member. Each return below resets it, so the
    // plugin does not hold on to the job after the import.
    m_job = job;
    const qint64 total = device->size();
    // Only a real file has a folder against which the entries' relative attachment paths can be
    // resolved; for other devices rootDir stays empty.
    const auto *file = qobject_cast<QFile *>(device);
    const QString rootDir = file ? QFileInfo(file->fileName()).canonicalPath() : QString();

    RisTextStream stream(device);
    RisFileParser parser(job);
    QList<Document::Pointer> documents;
    while (!stream.atEnd()) {
        RisFileParser::Entry entry = parser.parseEntry(&stream);
        if (!entry.isEmpty()) {
            // Must come before the conversion, because convertMiscFields asks the entry for this
            // folder.
            entry.setRootDir(rootDir);
            documents.append(convertEntryToDocument(entry));
        }
        // Progress is reported for empty entries too, since they also move the stream forward.
        // Without a job or a known size there is nothing to report.
        if (job && total > 0)
            job->reportProgress(0, 100, stream.pos(), int(qMin<qint64>(total, INT_MAX)));
    }
    // A refusal discards the documents converted so far as well, so the caller gets an empty list
    // and not a part of the file.
    if (parser.refuseOverflow(stream)) {
        m_job.reset();
        return {};
    }
    // After the reading, which finds the lines of stray bytes.
    parser.reportEncoding(stream);
    parser.reportTagsLeftOut();
    m_job.reset();
    return documents;
}

Document::Pointer RisImportPlugin::convertEntryToDocument(const RisFileParser::Entry &entry)
{
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::ImporterField,
                            QVariant::fromValue(DocumentEnums::RisImporter));
    // Has to run first: the periodical and publisher converters read the type it sets to treat
    // reports and journal articles differently. Likewise convertAbstractField must follow
    // convertYearNotesAbstractFields, because it compares AB with the N2 text already stored.
    convertTitleFields(entry, document);
    convertAuthorFields(entry, document);
    convertYearNotesAbstractFields(entry, document);
    convertKeywordsReprintFields(entry, document);
    convertPeriodicalFields(entry, document);
    convertPeriodicalPublisherFields(entry, document);
    convertMiscFields(entry, document);
    convertNonStandardFields(entry, document);
    convertDoiField(entry, document);
    convertAbstractField(entry, document);
    return document;
}

// Tells whether the code is a listed RIS reference type, not whether it has a document type of its
// own.
bool RisImportPlugin::isValidEntryType(const QString &code)
{
    return stringListContains(RIS_REFERENCE_TYPES, code);
}

// Codes are matched with case, and one without an entry in the table gives Generic.
DocumentEnums::Type RisImportPlugin::risToDocumentType(const QString &code)
{
    static const QHash<QString, DocumentEnums::Type> table = [] {
        QHash<QString, DocumentEnums::Type> types;
        for (const auto &pair : RisImportPluginTables::typePairs)
            types.insert(QLatin1String(pair.code), pair.type);
        // A magazine's records read best as journal articles.
        types.insert(QStringLiteral("MGZN"), DocumentEnums::JournalArticle);
        return types;
    }();
    return table.value(code, DocumentEnums::Generic);
}

// Not an exact inverse of risToDocumentType: a MagazineArticle is given "MGZN", which reads back
// as a JournalArticle, and that in turn gives "JOUR". Types without a code of their own become
// "GEN".
QString RisImportPlugin::documentToRisType(DocumentEnums::Type type)
{
    static const QHash<int, QString> table = [] {
        QHash<int, QString> codes;
        for (const auto &pair : RisImportPluginTables::typePairs)
            codes.insert(pair.type, QLatin1String(pair.code));
        // Kept out of typePairs because the shared rows are read both ways, and "MGZN" is read as
        // a different type from the one it is written for.
        codes.insert(DocumentEnums::MagazineArticle, QStringLiteral("MGZN"));
        return codes;
    }();
    return table.value(type, QStringLiteral("GEN"));
}

// A line may name several people, so the result need not have as many items as the input.
QList<QStringList> RisImportPlugin::parsePeople(const QStringList &names)
{
    QList<QStringList> people;
    for (const QString &name : names)
        people.append(PersonNameShapes::peopleOfLine(name));
    return people;
}

// Fills spelled in step with the returned list: the map at an index belongs to the person at the
// same index. People from a line that names several get an empty map, which keeps the two aligned.
QList<QStringList> RisImportPlugin::parsePeopleWithParts(const QStringList &names,
                                                         QVector<QVariantMap> *spelled)
{
    QList<QStringList> people;
    // A vector that still held old maps would shift every index against the new list.
    spelled->clear();
    for (const QString &name : names) {
        const QList<QStringList> ofLine = PersonNameShapes::peopleOfLine(name);
        people.append(ofLine);
        // Only a line of one person gives its suffix apart.
        for (const QStringList &person : ofLine)
            spelled->append(ofLine.size() == 1 ? SpelledNames::spellingOfCommaForm(name, person)
                                               : QVariantMap());
    }
    return people;
}

// Decides what BT means. For these two types it is a candidate for the work's own title, for the
// others one for the publication that holds the work; the title and periodical converters ask the
// same question, so BT is not used for both.
bool RisImportPlugin::isBookOrUnpublished(const RisFileParser::Entry &entry)
{
    const QString code = entry.firstValue(QStringLiteral("TY"));
    return code == QLatin1String("BOOK") || code == QLatin1String("UNPB");
}

void RisImportPlugin::convertTitleFields(const RisFileParser::Entry &entry,
                                         Document::Pointer document)
{
    const QString code = entry.firstValue(QStringLiteral("TY"));
    // An unknown code only causes a warning, and only while a job is set; the entry is still
    // converted, as a Generic document.
    if (!isValidEntryType(code) && m_job)
        m_job->addWarning(
                QCoreApplication::translate("RisImportPlugin", "RIS entry type %1 is unknown")
                        .arg(code));
    document->setType(risToDocumentType(code));
    // Keeps the code as the file gave it, since the type alone cannot tell "MGZN" from "JOUR" or
    // one Generic code from another.
    document->setSourceType(code);

    QStringList titleTags {QStringLiteral("T1"), QStringLiteral("TI"), QStringLiteral("CT")};
    if (isBookOrUnpublished(entry))
        titleTags.append(QStringLiteral("BT"));
    document->setFieldValue(DocumentEnums::TitleField, entry.firstValue(titleTags));
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::SeriesField, "T3");
}

void RisImportPlugin::convertAuthorFields(const RisFileParser::Entry &entry,
                                          Document::Pointer document)
{
    // People and spellings must come from the same parse, because they are matched by position.
    const auto setPeople = [&](DocumentEnums::Field field, const QStringList &tags) {
        QVector<QVariantMap> spelled;
        const QList<QStringList> people = parsePeopleWithParts(entry.fieldValues(tags), &spelled);
        document->setFieldValue(field, people);
        SpelledNames::keep(document, field, people, spelled);
    };
    setPeople(DocumentEnums::AuthorsField, {QStringLiteral("A1"), QStringLiteral("AU")});
    setPeople(DocumentEnums::EditorsField, {QStringLiteral("A2"), QStringLiteral("ED")});
    // RIS's subsidiary author is a book's translator.
    setPeople(DocumentEnums::TranslatorsField, {QStringLiteral("A4")});
}

void RisImportPlugin::convertYearNotesAbstractFields(const RisFileParser::Entry &entry,
                                                     Document::Pointer document)
{
    // The publication date first: writers put the access date in Y2 and
    // some give the date only in DA, so file order would pick the wrong one.
    // The year comes from the first date that has one; month and day from
    // that date or, when it lacks them, from a publication date of the same
    // year (PY often holds the year, DA the full date).
    struct RisDate
    {
        // Zero means unknown, as in parseDate.
        int year = 0;
        int month = 0;
        int day = 0;
        // Marks dates from Y2, which may complete a publication date only under the conditions
        // tested below.
        bool accessed = false;
    };
    QVector<RisDate> dates;
    // This order sets the priority. The search below takes the first date with a year, so Y2
    // supplies the year only when PY, Y1 and DA have none.
    for (const char *tag : {"PY", "Y1", "DA", "Y2"}) {
        for (const QString &text : entry.fieldValues(QLatin1String(tag))) {
            RisDate date;
            RisImportPluginTables::parseDate(text, &date.year, &date.month, &date.day);
            date.accessed = qstrcmp(tag, "Y2") == 0;
            dates.append(date);
        }
    }
    const auto withYear = std::find_if(dates.cbegin(), dates.cend(),
                                       [](const RisDate &date) { return date.year != 0; });
    RisDate chosen = withYear == dates.cend() ? RisDate() : *withYear;
    // Completes a date that lacks its month. PY "2019" with DA "2019/04/12" gives 12 April 2019,
    // and a DA of "Apr 12" without a year does the same. PY "2019" with only Y2 "2019/06/01" keeps
    // just the year, as an access date must not complete a publication date.
    for (const RisDate &date : dates) {
        if (chosen.month != 0)
            break;
        // The comparison with cend() has to stand before withYear is dereferenced, since no date
        // may have a year. In that case any date with a month will do, Y2 included.
        if (date.month != 0 && (date.year == chosen.year || date.year == 0)
            && (!date.accessed || withYear == dates.cend() || withYear->accessed)) {
            // Month and day are taken together, so the day always belongs to the month it was
            // written with.
            chosen.month = date.month;
            chosen.day = date.day;
        }
    }
    // Unknown parts are left unset, not stored as 0.
    if (chosen.year != 0)
        document->setFieldValue(DocumentEnums::YearField, chosen.year);
    if (chosen.month != 0)
        document->setFieldValue(DocumentEnums::MonthField, chosen.month);
    if (chosen.day != 0)
        document->setFieldValue(DocumentEnums::DayField, chosen.day);

    QStringList notes = entry.fieldValues(QStringLiteral("N1"));
    notes.append(entry.fieldValues(QStringLiteral("RN")));
    // The authors' addresses (affiliations, as the databases write them),
    // the custom fields and the other tags without a field of their own
    // are kept in labelled lines; an address is no place of publication.
    // One pass over the record, as most records hold none of them.
    struct Labelled
    {
        // Index into NOTE_TAGS, from which the label is taken when the line is written.
        int row;
        // The field's place in the entry, used to put the lines back into the file's order.
        int tagIndex;
        QString text;
    };
    QVector<Labelled> labelled;
    entry.forEachField(
            [&labelled](const QString &tag, const RisFileParser::Entry::FieldValue &value) {
                // Tags that have a field of their own give -1 and are passed over here. Blank
                // values are dropped, so no label is written with nothing after it.
                const int row = noteTagRow(tag);
                if (row >= 0 && !value.text.trimmed().isEmpty())
                    labelled.append({row, value.tagIndex, value.text.trimmed()});
            });
    // One paragraph of such lines after the notes, in the file's order:
    // the export writes them in the note's, which another format's reader
    // may have set.
    if (!labelled.isEmpty()) {
        std::sort(labelled.begin(), labelled.end(),
                  [](const Labelled &a, const Labelled &b) { return a.tagIndex < b.tagIndex; });
        QStringList lines;
        // noteLineTag looks for exactly this form, the label followed by a colon and a space. A
        // change to either has to be made in both places.
        for (const Labelled &line : qAsConst(labelled))
            lines.append(QLatin1String(NOTE_TAGS[line.row].label) + QLatin1String(": ")
                         + line.text);
        notes.append(lines.join(QLatin1Char('\n')));
    }
    // Each note is HTML or plain text of its own.
    for (QString &note : notes)
        note = NoteFormatter::fromImportedText(note);
    // Joined only after each note has been converted, so the line breaks between notes are not
    // themselves taken for imported text.
    document->setFieldValue(DocumentEnums::NoteField, notes.join(QLatin1String("<br/><br/>")));
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::AbstractField, "N2");
}

void RisImportPlugin::convertKeywordsReprintFields(const RisFileParser::Entry &entry,
                                                   Document::Pointer document)
{
    QStringList keywords;
    // Some files give one keyword per KW line, others a single KW that runs over several lines.
    // "alpha", a blank line and " beta" in one value give the two keywords "alpha" and "beta"; a
    // value of one line is taken as it is.
    for (const QString &value : entry.fieldValues(QStringLiteral("KW"))) {
        if (!value.contains(QLatin1Char('\n'))) {
            keywords.append(value);
            continue;
        }
        for (const QString &line : value.split(QLatin1Char('\n'))) {
            const QString keyword = line.trimmed();
            if (!keyword.isEmpty())
                keywords.append(keyword);
        }
    }
    if (!keywords.isEmpty())
        document->setKeywords(keywords);
}

void RisImportPlugin::convertPeriodicalFields(const RisFileParser::Entry &entry,
                                              Document::Pointer document)
{
    QStringList publicationTags {QStringLiteral("JF"), QStringLiteral("JO")};
    if (!isBookOrUnpublished(entry))
        publicationTags.append(QStringLiteral("BT"));
    publicationTags.append(QStringLiteral("T2"));
    QString publication = entry.firstValue(publicationTags);
    // JA is consulted only when none of the tags above has a value.
    if (publication.isEmpty())
        publication = entry.firstValue(QStringLiteral("JA"));
    document->setFieldValue(DocumentEnums::PublicationField, publication);

    const QString volume = entry.firstValue(QStringLiteral("VL"));
    document->setFieldValue(DocumentEnums::VolumeField, volume);
    // A report's VL is stored twice, as the volume and as its number in the series.
    if (document->type() == DocumentEnums::Report)
        document->setFieldValue(DocumentEnums::SeriesNumberField, volume);
    document->setFieldValue(
            DocumentEnums::IssueField,
            entry.firstValue(QStringList {QStringLiteral("IS"), QStringLiteral("CP")}));

    QString start = entry.firstValue(QStringLiteral("SP")).trimmed();
    QString end = entry.firstValue(QStringLiteral("EP")).trimmed();
    // A range in SP alone, with LaTeX's dash ("S43--S55", as BibTeX gives
    // it): its ends, as numbers' ranges ("43--55") are read.
    const int latexDash = end.isEmpty() ? start.indexOf(QLatin1String("--")) : -1;
    // Zero is excluded along with -1, because a dash at the very start leaves no first page. For
    // "S43--S55" the dash is at 3 and the rest starts at 5, giving "S43" and "S55", later joined
    // as "S43-S55".
    if (latexDash > 0) {
        int after = latexDash + 2;
        // Longer runs of hyphens count as one dash, so that the end does not begin with a hyphen.
        while (after < start.size() && start.at(after) == QLatin1Char('-'))
            ++after;
        // With nothing behind the dash, as in "S43--", the text stays whole as the start.
        if (after < start.size()) {
            // The end has to be taken first, as the next line shortens the string it is read from.
            end = start.mid(after).trimmed();
            start = start.left(latexDash).trimmed();
        }
    }
    QString pages;
    // Writers put a single page or article number in both tags.
    // Page ids that hold hyphens themselves ("M-1") are joined by a dash,
    // which keeps the range's ends apart.
    if (!start.isEmpty() && !end.isEmpty() && start != end)
        pages = start
                + (start.contains(QLatin1Char('-')) || end.contains(QLatin1Char('-'))
                           ? QChar(0x2013)
                           : QChar(QLatin1Char('-')))
                + end;
    else
        pages = start.isEmpty() ? end : start;
    if (!pages.isEmpty())
        document->setFieldValue(DocumentEnums::PagesField,
                                ImportUtilities::convertPageRange(pages));
}

void RisImportPlugin::convertPeriodicalPublisherFields(const RisFileParser::Entry &entry,
                                                       Document::Pointer document)
{
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::CityField, "CY");
    // The export gives a report's institution in PB too, for readers
    // without IN, on the line after IN; that copy is no publisher of its
    // own. A publisher that is the institution anywhere else is one.
    const QString publisher = entry.firstValue(QStringLiteral("PB"));
    int institutionAt = -1;
    int publisherAt = -1;
    // The positions matter only when PB repeats the institution, so other entries are spared the
    // pass over their fields.
    if (!publisher.isEmpty() && publisher == entry.firstValue(QStringLiteral("IN"))) {
        entry.forEachField([&](const QString &tag, const RisFileParser::Entry::FieldValue &value) {
            if (tag == QLatin1String("IN") && value.text == publisher)
                institutionAt = value.tagIndex;
            else if (tag == QLatin1String("PB") && value.text == publisher)
                publisherAt = value.tagIndex;
        });
    }
    // With IN at 7 and PB at 8 the publisher is taken for the copy and left out; with PB at 12 it
    // is stored. The test for 0 or more is needed because an IN that was not found, at -1, would
    // otherwise seem to stand right before a PB at 0.
    const bool exportsCopy = document->type() == DocumentEnums::Report && institutionAt >= 0
            && publisherAt == institutionAt + 1;
    if (!exportsCopy)
        document->setFieldValue(DocumentEnums::PublisherField, publisher);
    // SN holds either kind of number, so the type decides: ISSN for a journal article, which
    // includes records read from "MGZN", and ISBN for all others.
    RisImportPluginTables::setFirst(entry, document,
                                    document->type() == DocumentEnums::JournalArticle
                                            ? DocumentEnums::IssnField
                                            : DocumentEnums::IsbnField,
                                    "SN");
}

void RisImportPlugin::convertMiscFields(const RisFileParser::Entry &entry,
                                        Document::Pointer document)
{
    const QStringList values = entry.fieldValues(
            QStringList {QStringLiteral("UR"), QStringLiteral("L1"), QStringLiteral("L2"),
                         QStringLiteral("L3"), QStringLiteral("L4")});
    QList<QUrl> urls;
    QList<DocumentFile> files;
    static const QRegExp fileSchemePrefix(QStringLiteral("file:/+"), Qt::CaseInsensitive);
    const QLatin1String localhostPrefix("file://localhost/");

    // Counted by index because a cut-off "http" also uses up the value after it.
    for (int i = 0; i < values.size(); ++i) {
        QString value = values.at(i);
        if (value == QLatin1String("http")) {
            // Some writers cut "http://host/..." at its colon.
            if (i + 1 < values.size()) {
                const QString next = values.at(i + 1);
                value = next.startsWith(QLatin1String("//")) && !next.contains(QLatin1Char(';'))
                        ? QLatin1String("http:") + next
                        : next;
                // Keeps the value just used from being handled a second time.
                ++i;
            } else {
                continue;
            }
        }
        // One value may hold several links separated by semicolons. Each part is a copy, as it is
        // rewritten below.
        for (QString part : value.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            // Done before the checks that follow, since a stray control character at the front
            // would hide the "PM:" prefix.
            for (const ushort control : {0x15, 0x17, 0x04, 0x02})
                part.remove(QChar(control));
            // Checked before the sanitiser, which reads "PM:123" as a host
            // and port.
            if (part.trimmed().startsWith(QLatin1String("PM:"), Qt::CaseInsensitive)) {
                document->setFieldValue(DocumentEnums::PmidField,
                                        part.trimmed().mid(3).toULongLong());
                continue;
            }
            bool invalid = false;
            // The result is used only if it is valid and not a guess. "papers/a.pdf" has no
            // scheme, so unless it comes back as a file address the text is kept as written. A
            // scheme of one letter is treated the same way, being a Windows drive such as "C:".
            const QString sanitized = UrlUtils::sanitize(part, &invalid);
            // A bare relative path stays a path: the sanitiser would guess a
            // web address from its first folder name.
            const bool guessedWebAddress = QUrl(part.trimmed()).scheme().size() < 2
                    && !sanitized.startsWith(QLatin1String("file:"));
            if (!invalid && !guessedWebAddress)
                part = sanitized;
            part = part.trimmed();

            QUrl url(part, QUrl::TolerantMode);
            if (!url.isValid())
                url = QUrl(QDir::fromNativeSeparators(part), QUrl::TolerantMode);
            if (part.startsWith(localhostPrefix)
                && !QFileInfo::exists(QStringLiteral("/localhost")))
                url = QUrl(QLatin1String("file:///") + part.mid(localhostPrefix.size()),
                           QUrl::TolerantMode);

            // Stops the attempt with a plain path further down once the part has become an
            // attachment.
            bool fileMade = false;
            if (url.isValid()) {
                const QString scheme = url.scheme();
                if (scheme == QLatin1String("file")) {
                    fileMade = RisImportPluginTables::appendDocumentFile(&files, url.toLocalFile());
                    if (!fileMade) {
                        QString path = part;
                        // QRegExp stores the state of its last match in the object, so a copy is
                        // used and the shared static stays untouched.
                        path.remove(QRegExp(fileSchemePrefix));
                        fileMade = RisImportPluginTables::appendDocumentFile(&files, path);
                    }
                    // A file that cannot be read now is kept as a link, so the reference is not
                    // lost.
                    if (!fileMade)
                        urls.append(url);
                } else if (scheme.compare(QLatin1String("PM"), Qt::CaseInsensitive) == 0) {
                    document->setFieldValue(DocumentEnums::PmidField, part.mid(3).toULongLong());
                    continue;
                } else {
                    urls.append(url);
                }
            }
            // Parts without a scheme, or with only a drive letter, may be plain paths. With an
            // entry folder of /home/lib, "papers/a.pdf" is looked up as /home/lib/papers/a.pdf.
            if (!fileMade && url.scheme().size() < 2) {
                QString path = QDir::fromNativeSeparators(part);
                if (QDir::isRelativePath(path))
                    path = QDir(entry.rootDir()).absoluteFilePath(path);
                // The canonical path is empty when the file does not exist, which ends the
                // attempt. Paths that begin with two slashes, the form of network shares, are not
                // attached.
                const QString canonical = QFileInfo(path).canonicalFilePath();
                if (!canonical.isEmpty() && !canonical.startsWith(QLatin1String("//")))
                    RisImportPluginTables::appendDocumentFile(&files, canonical);
            }
        }
    }
    if (!urls.isEmpty())
        document->setUrls(urls);
    if (!files.isEmpty())
        document->setFiles(files);
}

void RisImportPlugin::convertNonStandardFields(const RisFileParser::Entry &entry,
                                               Document::Pointer document)
{
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::LanguageField, "LA");
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::EditionField, "ET");
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::InstitutionField, "IN");
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::ShortTitleField, "ST");
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::OriginalPublicationField, "OP");
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::ReprintEditionField, "RP");
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::InternationalTitleField, "TT");
    // The date the work was read on the web, as RIS's writers give it.
    RisImportPluginTables::setFirst(entry, document, DocumentEnums::DateAccessedField, "Y2");
}

void RisImportPlugin::convertDoiField(const RisFileParser::Entry &entry, Document::Pointer document)
{
    // The record brings "doi:" and resolver links to one form itself.
    document->setFieldValue(DocumentEnums::DoiField, entry.firstValue(QStringLiteral("DO")));
}

void RisImportPlugin::convertAbstractField(const RisFileParser::Entry &entry,
                                           Document::Pointer document)
{
    const QString abstract = entry.firstValue(QStringLiteral("AB"));
    // Keeps the longer of N2 and AB. On equal length N2 stays, and an empty AB cannot replace it.
    if (abstract.size() > document->fieldValue<QString>(DocumentEnums::AbstractField).size())
        document->setFieldValue(DocumentEnums::AbstractField, abstract);
}
