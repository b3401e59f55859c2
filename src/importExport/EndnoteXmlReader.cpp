/*
 * Parses EndNote XML as a stream into documents, one for each record element. read() runs
 * readPart(), which goes down through the containers to readRecord(); that picks a handler by
 * element name, and groups pass a member function to readChildElements() for their children.
 * Handlers write straight into the document, and some depend on earlier elements: attachment links
 * need the database path, and a publication date is compared with the year. When the XML reader
 * gives up on an overlong attribute name, readOnAfterDamage() restarts it at the next record
 * behind a rebuilt head.
 */
#include "importExport/EndnoteXmlReader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QRegExp>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <cstring>

#include "importExport/EndnoteXmlImportPlugin.h"
#include "importExport/ImportPlugin.h"
#include "importExport/ImportUtilities.h"
#include "importExport/PersonNameShapes.h"
#include "importExport/SpelledNames.h"
#include "libCorvanta/RegularFile.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/text/NameParser.h"
#include "shared/text/NoteFormatter.h"
#include "shared/utils/FileNameGenerator.h"
#include "shared/utils/UrlUtils.h"

namespace {

// What a child of a record means, apart from its spelling: "number" and "issue" share one value,
// as do "notes" and "research-notes". The values from FlatAuthors on are for fields that stand
// directly in the record, such as "secondary_title", where the nested layout keeps them inside a
// group such as "titles".
enum class EndnoteRecordElement {
    AuthorAddress,
    Database,
    ReferenceType,
    Contributors,
    Titles,
    Periodical,
    Pages,
    Volume,
    Issue,
    Edition,
    Section,
    ReprintEdition,
    Keywords,
    Dates,
    PubLocation,
    Publisher,
    OrigPub,
    Isbn,
    AccessionNumber,
    ElectronicResourceNumber,
    Abstract,
    Label,
    Notes,
    Language,
    Urls,
    AccessDate,
    Unsupported,
    FlatAuthors,
    FlatTitle,
    FlatSecondaryTitle,
    FlatPlacePublished,
    FlatTypeOfWork,
    FlatUrl,
    FlatYear,
    FlatPdf
};

// Lower-case element names: names are matched in any letter case.
const QHash<QString, EndnoteRecordElement> &endnoteRecordElements()
{
    static const QHash<QString, EndnoteRecordElement> elements = [] {
        using E = EndnoteRecordElement;
        QHash<QString, EndnoteRecordElement> table {
                {QStringLiteral("database"), E::Database},
                {QStringLiteral("ref-type"), E::ReferenceType},
                {QStringLiteral("contributors"), E::Contributors},
                {QStringLiteral("titles"), E::Titles},
                {QStringLiteral("periodical"), E::Periodical},
                {QStringLiteral("pages"), E::Pages},
                {QStringLiteral("volume"), E::Volume},
                {QStringLiteral("number"), E::Issue},
                {QStringLiteral("issue"), E::Issue},
                {QStringLiteral("edition"), E::Edition},
                {QStringLiteral("section"), E::Section},
                {QStringLiteral("reprint-edition"), E::ReprintEdition},
                {QStringLiteral("keywords"), E::Keywords},
                {QStringLiteral("dates"), E::Dates},
                {QStringLiteral("pub-location"), E::PubLocation},
                {QStringLiteral("publisher"), E::Publisher},
                {QStringLiteral("orig-pub"), E::OrigPub},
                {QStringLiteral("isbn"), E::Isbn},
                {QStringLiteral("accession-num"), E::AccessionNumber},
                {QStringLiteral("auth-address"), E::AuthorAddress},
                {QStringLiteral("electronic-resource-num"), E::ElectronicResourceNumber},
                {QStringLiteral("abstract"), E::Abstract},
                {QStringLiteral("label"), E::Label},
                {QStringLiteral("notes"), E::Notes},
                {QStringLiteral("research-notes"), E::Notes},
                {QStringLiteral("language"), E::Language},
                {QStringLiteral("urls"), E::Urls},
                {QStringLiteral("access-date"), E::AccessDate},
                {QStringLiteral("authors"), E::FlatAuthors},
                {QStringLiteral("title"), E::FlatTitle},
                {QStringLiteral("secondary_title"), E::FlatSecondaryTitle},
                {QStringLiteral("place_published"), E::FlatPlacePublished},
                {QStringLiteral("type_of_work"), E::FlatTypeOfWork},
                {QStringLiteral("url"), E::FlatUrl},
                {QStringLiteral("year"), E::FlatYear},
                {QStringLiteral("pdf"), E::FlatPdf},
        };
        // Known names without a field of their own here. They get Unsupported so that readRecord()
        // skips them as unhandled; a name missing from the table is skipped as unexpected, and the
        // import words its warning differently for the two.
        for (const char *name : {"source-app",
                                 "rec-number",
                                 "foreign-keys",
                                 "auth-affiliation",
                                 "secondary-volume",
                                 "secondary-issue",
                                 "num-vols",
                                 "reprint-status",
                                 "call-num",
                                 "report-id",
                                 "coden",
                                 "image",
                                 "caption",
                                 "work-type",
                                 "reviewed-item",
                                 "availability",
                                 "remote-source",
                                 "meeting-place",
                                 "work-location",
                                 "work-extent",
                                 "pack-method",
                                 "size",
                                 "repro-ratio",
                                 "remote-database-name",
                                 "remote-database-provider",
                                 "modify-date",
                                 "reference_type"})
            table.insert(QLatin1String(name), E::Unsupported);
        return table;
    }();
    return elements;
}

// The same table looked up by a view of the element's name, so a name in
// lower case, as EndNote writes them, is found without a copy.
const QHash<QStringView, EndnoteRecordElement> &endnoteRecordElementViews()
{
    // The keys are views into the strings of the table above and own nothing. That works because
    // that table is static, constant and taken by reference; built from a temporary copy, the
    // views would point to freed text.
    static const QHash<QStringView, EndnoteRecordElement> views = [] {
        QHash<QStringView, EndnoteRecordElement> table;
        const QHash<QString, EndnoteRecordElement> &elements = endnoteRecordElements();
        for (auto it = elements.cbegin(); it != elements.cend(); ++it)
            table.insert(QStringView(it.key()), it.value());
        return table;
    }();
    return views;
}

bool endnoteNameIs(const QStringRef &name, const char *expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

// "custom" or "misc" and exactly one digit, in this letter case only.
bool endnoteIsIgnoredElement(const QStringRef &name)
{
    // The exact lengths leave room for one digit only: "custom2" has 7 characters and "misc1" has
    // 5, while "custom12" fails and is treated like any other name. readRecord() relies on this
    // when it takes the digit from index 6 or 4.
    const bool custom = name.size() == 7 && name.startsWith(QLatin1String("custom"));
    const bool misc = name.size() == 5 && name.startsWith(QLatin1String("misc"));
    return (custom || misc) && name.at(name.size() - 1).isDigit();
}

int endnoteYear(const QString &text)
{
    // Text that is no whole number, such as "1999a" or an empty element, gives 0, which the date
    // code here and the export take as no year.
    return text.toInt(nullptr, 10);
}

// The source from where it stands on, behind a head of its own: what a
// reader that starts there must see first.
class EndnoteXmlPart : public QIODevice
{
public:
    // The source must already stand at the byte that is to follow the head. It is not owned and
    // has to outlive this device, which reads from it on demand.
    EndnoteXmlPart(const QByteArray &head, QIODevice *source)
        : m_head(head)
        , m_source(source)
    {
        open(QIODevice::ReadOnly);
    }
    // Being sequential, it is not asked to seek: a position in it would be shifted by the head and
    // match no position in the source.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // One call gives bytes of the head or of the source, not of both; a short read is allowed.
        // With a head of 60 bytes and room for 8192, the first call returns 60 and the next one
        // starts on the source.
        if (m_headRead < m_head.size()) {
            const qint64 n = qMin<qint64>(maxSize, m_head.size() - m_headRead);
            memcpy(data, m_head.constData() + m_headRead, size_t(n));
            m_headRead += int(n);
            return n;
        }
        // Zero bytes at the end of the source become -1, which tells QIODevice that no more will
        // come; a plain 0 only means nothing for now.
        const qint64 n = m_source->read(data, maxSize);
        return n == 0 && m_source->atEnd() ? -1 : n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_head;
    int m_headRead = 0;
    QIODevice *m_source;
};

// Where the nth record start tag lies from the offset on, and the line
// breaks before it; -1 when there are fewer. Tags in comments count too:
// a record found so is only read, as any other.
qint64 endnoteRecordStart(QIODevice *source, qint64 from, int nth, qint64 *lineBreaks)
{
    static const QByteArray tag("<record");
    // A tag is known by the byte after it: the last bytes of a chunk wait
    // for the next one.
    const int kept = tag.size();
    if (!source->seek(from))
        return -1;
    // data is the tail kept from the last round plus the new chunk. dataStart is the source offset
    // of its first byte, and breaks counts the line feeds between the starting offset and
    // dataStart, so both results can be given for the source as a whole.
    QByteArray data;
    qint64 dataStart = from;
    qint64 breaks = 0;
    int found = 0;
    for (;;) {
        const QByteArray chunk = source->read(1024 * 1024);
        if (chunk.isEmpty())
            return -1;
        data += chunk;
        // Positions from done on are not judged yet, so the byte after a tag is present for each
        // one that is. With 100 bytes, done is 93: a tag at 92 has its next byte at 99, while one
        // at 93 moves to index 0 for the next round and is counted once.
        const int done = qMax(0, data.size() - kept);
        for (int at = data.indexOf(tag); at >= 0 && at < done; at = data.indexOf(tag, at + 1)) {
            // The byte after the name keeps "records" from counting as "record"; only a closing
            // bracket, a slash or white space ends the name.
            const char next = data.at(at + tag.size());
            if ((next == '>' || next == '/' || QChar::fromLatin1(next).isSpace())
                && ++found == nth) {
                *lineBreaks = breaks + data.left(at).count('\n');
                return dataStart + at;
            }
        }
        // Only the part about to be removed is counted; the kept bytes are counted in a later
        // round.
        breaks += data.left(done).count('\n');
        dataStart += done;
        data.remove(0, done);
    }
}

} // namespace

EndnoteXmlReader::EndnoteXmlReader() = default;

QList<Document::Pointer> EndnoteXmlReader::read(QIODevice *device, ImportJob::Pointer job)
{
    setDevice(device);
    m_job = job;
    const QString sourceFile = job ? job->filePath() : QString();
    m_sourceFolder = sourceFile.isEmpty() ? QString() : QFileInfo(sourceFile).absolutePath();
    // Asked once for a device with random access. The -1 makes readRecords() ask a sequential
    // device again after each record, as its size is only what is waiting at the moment.
    m_sourceSize = device && !device->isSequential() ? device->size() : -1;

    m_source = device;

    QList<Document::Pointer> documents;
    readPart(&documents);
    // Each restart lies behind the one before, because the search goes past at least one record
    // already begun, so the loop comes to an end. An oversized token is left out since the import
    // is then refused as a whole.
    while (hasError() && !tokenTooLong() && readOnAfterDamage())
        readPart(&documents);
    m_job.reset();
    return documents;
}

void EndnoteXmlReader::readPart(QList<Document::Pointer> *documents)
{
    // atEnd() is also true once an error is set, so a damaged part falls out of all the nested
    // loops and gets back to read(), which decides whether to go on.
    while (!atEnd()) {
        readNext();
        if (isEndElement())
            break;
        if (isStartElement())
            readRecords(documents);
    }
}

bool EndnoteXmlReader::readOnAfterDamage()
{
    // Only past the XML reader's own limit on a name, which a well-formed
    // file can pass; a file that is not well-formed ends the reading.
    const QString nameLimit = QCoreApplication::translate(
            "QXmlStream",
            "Length of XML attribute name exceeds implementation limits (4KiB characters).");
    // The error is known only by its text, so the expected text is translated in Qt's own context
    // to match under a loaded translation. A sequential source cannot be searched again, and
    // without a record begun the damage does not lie in a record that could be passed over.
    if (!m_source || m_source->isSequential() || m_recordsBegun == 0 || errorString() != nameLimit)
        return false;
    // Taken before anything is changed: setDevice() below resets the reader, and with it the error
    // text and the line.
    const DamagedRecord damaged {recordCount(), fileLineNumber(), errorString()};
    qint64 breaks = 0;
    // Begun records are counted from the start of the current part. If the third one is damaged,
    // the fourth start tag from there is where reading goes on. A damaged last record has no next
    // one, and the error then stands.
    const qint64 next = endnoteRecordStart(m_source, m_partStart, m_recordsBegun + 1, &breaks);
    if (next < 0 || !m_source->seek(next))
        return false;
    m_damaged.append(damaged);
    // The remaining bytes are still in the encoding of the whole source, so the new declaration
    // has to repeat it; UTF-8 fills in where the reader reports none.
    const QString encoding = documentEncoding().toString();
    QByteArray head = "<?xml version=\"1.0\" encoding=\""
            + (encoding.isEmpty() ? QByteArray("UTF-8") : encoding.toLatin1()) + "\"?>";
    // The containers around the record are opened again, outermost first, so that their end tags
    // at the end of the file find a match and the rest is well-formed.
    for (const QString &name : qAsConst(m_recordContainers))
        head += '<' + name.toUtf8() + '>';
    // The head on a line of its own, before the part's first line.
    head += '\n';
    m_partBreaks += breaks;
    // The head's line comes first.
    m_lineOffset = m_partBreaks - 1;
    m_partStart = next;
    // The new part begins at a record, so its count starts at 0 again, and the records so far move
    // into the total. The open containers are cleared because reading the head adds them anew.
    m_recordsBefore += m_recordsBegun;
    m_recordsBegun = 0;
    m_containers.clear();
    m_part = std::make_unique<EndnoteXmlPart>(head, m_source);
    setDevice(m_part.get());
    return true;
}

void EndnoteXmlReader::readRecords(QList<Document::Pointer> *documents)
{
    const QStringRef element = name();
    if (endnoteNameIs(element, "xml") || endnoteNameIs(element, "records")) {
        // Copied now, as the reference from name() does not outlast the next readNext(). The
        // spelling of the file is kept because a tag rebuilt from it must match the file's end tag
        // letter by letter, although the comparison above ignores case.
        m_containers.append(element.toString());
        while (!atEnd()) {
            readNext();
            if (isEndElement())
                break;
            if (isStartElement())
                readRecords(documents);
        }
        if (!m_containers.isEmpty())
            m_containers.removeLast();
        return;
    }
    if (!endnoteNameIs(element, "record")) {
        skipUnexpectedElement();
        return;
    }

    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::ImporterField,
                            QVariant::fromValue(DocumentEnums::EndNoteImporter));
    beginRecord();
    ++m_recordsBegun;
    // A copy is needed: after an error the nested calls return and remove their names from
    // m_containers, so that list is empty by the time readOnAfterDamage() asks which elements were
    // open.
    m_recordContainers = m_containers;
    readChildElements(&EndnoteXmlReader::readRecord, document);
    // Also reached when an error broke the record off, so a damaged record is kept with the fields
    // read before the damage.
    documents->append(document);

    QIODevice *source = m_source;
    if (m_job && source) {
        // With the source at byte 512 of 2048 this reports 25 of 100. The XML reader takes the
        // source in blocks, so the position can be ahead of the record just finished; a size of 0
        // or less reports nothing and avoids the division.
        const qint64 size = m_sourceSize >= 0 ? m_sourceSize : source->size();
        if (size > 0)
            m_job->reportProgress(0, 100, int(source->pos() * 100 / size), 100);
    }
}

QString EndnoteXmlReader::elementText()
{
    return readNestedElementText(true);
}

void EndnoteXmlReader::readRecord(const Document::Pointer &document)
{
    using E = EndnoteRecordElement;
    const QStringRef element = name();
    // EndNote's free fields ("custom2" often holds a PMCID) have no place
    // of their own: they go into the note under their names, not lost.
    if (endnoteIsIgnoredElement(element)) {
        // The label is finished before the text is read, because element refers to the reader's
        // current tag and is not valid after the reader moves on.
        const QString label = element.startsWith(QLatin1String("custom"))
                ? QStringLiteral("Custom %1").arg(element.at(6))
                : QStringLiteral("Misc %1").arg(element.at(4));
        appendNoteLine(document, label, readNestedElementText(true));
        return;
    }
    const QHash<QStringView, EndnoteRecordElement> &elements = endnoteRecordElementViews();
    // Only ASCII without capitals is its own lower case: a Kelvin sign
    // lowers to "k".
    const bool lowerCase = std::all_of(element.cbegin(), element.cend(), [](QChar c) {
        return c.unicode() < 0x80 && !(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    });
    // Filled only when the name needs lowering, as "Titles" does. It has to be a variable of its
    // own, since the lookup takes a view that must not point to a temporary.
    const QString lowered = lowerCase ? QString() : element.toString().toLower();
    const auto found = elements.constFind(lowerCase ? QStringView(element) : QStringView(lowered));
    if (found == elements.constEnd()) {
        skipUnexpectedElement();
        return;
    }

    // Replaces what the field held, so the last element wins: a record with "number" and then
    // "issue" keeps the second. A present but empty element also overwrites.
    const auto setText = [this, &document](DocumentEnums::Field field) {
        document->setFieldValue(field, elementText());
    };
    switch (found.value()) {
    case E::Database:
        readDatabase();
        break;
    case E::ReferenceType:
        readReferenceType(document);
        break;
    case E::Contributors:
        readChildElements(&EndnoteXmlReader::readContributors, document);
        break;
    case E::Titles:
        readChildElements(&EndnoteXmlReader::readTitles, document);
        break;
    case E::Periodical:
        readChildElements(&EndnoteXmlReader::readPeriodical, document);
        break;
    case E::Pages:
        document->setFieldValue(DocumentEnums::PagesField,
                                ImportUtilities::convertPageRange(elementText()));
        break;
    case E::Volume:
        setText(DocumentEnums::VolumeField);
        break;
    case E::Issue:
        setText(DocumentEnums::IssueField);
        break;
    case E::Edition:
        setText(DocumentEnums::EditionField);
        break;
    case E::Section:
        setText(DocumentEnums::ChapterField);
        break;
    case E::ReprintEdition:
        setText(DocumentEnums::ReprintEditionField);
        break;
    case E::Keywords:
        readChildElements(&EndnoteXmlReader::readKeyword, document);
        break;
    case E::Dates:
        readChildElements(&EndnoteXmlReader::readDates, document);
        break;
    case E::PubLocation:
    case E::FlatPlacePublished:
        setText(DocumentEnums::CityField);
        break;
    case E::Publisher:
        setText(DocumentEnums::PublisherField);
        break;
    case E::OrigPub:
        setText(DocumentEnums::OriginalPublicationField);
        break;
    case E::Isbn:
        setText(DocumentEnums::IsbnField);
        break;
    case E::AccessionNumber: {
        // Databases put their own record numbers here ("WOS:000123",
        // "2-s2.0-85012"); only a number of a PubMed id's size is one.
        const QString number = elementText().trimmed();
        // One to nine digits, the first no zero; told without a pattern,
        // as every record has one.
        const bool pmidShape = !number.isEmpty() && number.size() <= 9
                && number.at(0) != QLatin1Char('0')
                && std::all_of(number.cbegin(), number.cend(), [](QChar c) {
                       return c >= QLatin1Char('0') && c <= QLatin1Char('9');
                   });
        // "12345678" becomes the PubMed id, while "WOS:000123", "0123" and a number of ten digits
        // each become a line in the note, where appendNoteLine() drops an empty one. Nine digits
        // fit the conversion with room to spare.
        if (pmidShape)
            document->setFieldValue(DocumentEnums::PmidField,
                                    QVariant::fromValue(number.toULongLong(nullptr, 10)));
        else
            appendNoteLine(document, QStringLiteral("Accession number"), number);
        break;
    }
    case E::AuthorAddress:
        appendNoteLine(document, QStringLiteral("Author address"), elementText());
        break;
    case E::ElectronicResourceNumber:
        setText(DocumentEnums::DoiField);
        break;
    case E::Abstract:
        document->setFieldValue(DocumentEnums::AbstractField, abstractOnOneLine(elementText()));
        break;
    case E::Label:
        document->setTags(splitTags(elementText()));
        break;
    case E::Notes:
        // Added to the note, not set, because the free fields, the author address and an accession
        // number of another kind may have put lines there already.
        document->setFieldValue(
                DocumentEnums::NoteField,
                appendedNote(document->fieldValue<QString>(DocumentEnums::NoteField),
                             NoteFormatter::fromImportedText(elementText())));
        break;
    case E::Language:
        setText(DocumentEnums::LanguageField);
        break;
    case E::AccessDate:
        setText(DocumentEnums::DateAccessedField);
        break;
    case E::Urls:
        readChildElements(&EndnoteXmlReader::readUrls, document);
        break;
    case E::Unsupported:
        skipUnhandledElement();
        break;
    case E::FlatAuthors:
        readChildElements(&EndnoteXmlReader::readAuthor, document);
        break;
    case E::FlatTitle:
        setText(DocumentEnums::TitleField);
        break;
    case E::FlatSecondaryTitle:
        setText(DocumentEnums::PublicationField);
        break;
    case E::FlatTypeOfWork:
        document->setSourceType(elementText());
        break;
    case E::FlatUrl:
        readFlatUrl(document);
        break;
    case E::FlatYear:
        document->setFieldValue(DocumentEnums::YearField, endnoteYear(elementText()));
        break;
    case E::FlatPdf:
        // The element is handled directly, without going into children: readPdfUrls() accepts
        // "pdf" as well as the "url" elements of a "pdf-urls" group.
        readPdfUrls(document);
        break;
    }
}

void EndnoteXmlReader::readDatabase()
{
    // "refs.enl" in an XML file in "/tmp" becomes "/tmp/refs.Data/". The result is kept in
    // m_databasePath for the PDF links that follow and stays until another database element
    // replaces it. The attribute has to be read first, as the tag is gone once the text is read.
    QString path = attributes().value(QLatin1String("path")).toString();
    // "Library.enl" keeps its attachments in "Library.Data/". Told without
    // a pattern: every record names its database.
    if (path.endsWith(QLatin1String(".enl"))) {
        path.chop(4);
        path.append(QLatin1String(".Data/"));
    }
    // The exporter names the database by its bare file name, beside the
    // XML file; taken from the working folder, its attachments are lost.
    if (!path.isEmpty() && QDir::isRelativePath(path) && !m_sourceFolder.isEmpty())
        path = m_sourceFolder + QLatin1Char('/') + path;
    m_databasePath = path;
    readNestedElementText(false);
}

void EndnoteXmlReader::readReferenceType(const Document::Pointer &document)
{
    // The type is chosen by the name, and the number in the element's text is passed over. The
    // name is also kept as the source type, so one that maps to Generic is not lost.
    const QString typeName = attributes().value(QLatin1String("name")).toString();
    document->setType(EndnoteXmlImportPlugin::endnoteToDocumentType(typeName));
    document->setSourceType(typeName);
    readNestedElementText(false);
}

void EndnoteXmlReader::readContributors(const Document::Pointer &document)
{
    const QStringRef element = name();
    // All three groups add to the one list of authors in the order of the file, because
    // readPerson() appends.
    if (endnoteNameIs(element, "authors") || endnoteNameIs(element, "tertiary-authors")
        || endnoteNameIs(element, "subsidiary-authors"))
        readChildElements(&EndnoteXmlReader::readAuthor, document);
    else if (endnoteNameIs(element, "secondary-authors"))
        readChildElements(&EndnoteXmlReader::readEditor, document);
    else if (endnoteNameIs(element, "translated-authors"))
        readChildElements(&EndnoteXmlReader::readTranslator, document);
    else
        skipUnexpectedElement();
}

void EndnoteXmlReader::readAuthor(const Document::Pointer &document)
{
    readPerson(document, DocumentEnums::AuthorsField);
}

void EndnoteXmlReader::readEditor(const Document::Pointer &document)
{
    readPerson(document, DocumentEnums::EditorsField);
}

void EndnoteXmlReader::readTranslator(const Document::Pointer &document)
{
    readPerson(document, DocumentEnums::TranslatorsField);
}

void EndnoteXmlReader::readPerson(const Document::Pointer &document, DocumentEnums::Field field)
{
    if (!endnoteNameIs(name(), "author")) {
        skipUnexpectedElement();
        return;
    }
    // One element is one person, whatever commas or "and" it holds.
    const QString text = elementText();
    const QStringList person = PersonNameShapes::personOfText(text);
    // Must run before the spelling is stored: the index people.size() - 1 below is meant to be the
    // person just added.
    setPeople(document, field, person);
    // "Doe, John, Esq.": the suffix the exports write apart.
    const QVariantMap spelled = SpelledNames::spellingOfCommaForm(text, person);
    if (!spelled.isEmpty()) {
        const QList<QStringList> people = document->fieldValue<QList<QStringList>>(field);
        NameSpellings spellings = document->nameSpellings();
        // The last part of the name goes in separately and the parts before it are joined with
        // blanks: {"John", "Q", "Doe"} gives "John Q" and "Doe". occurrenceAt() gets the whole
        // list and the person's place in it, as one name can appear twice in a field.
        spellings.set(field, NameSpellings::occurrenceAt(people, people.size() - 1),
                      person.mid(0, person.size() - 1).join(QLatin1Char(' ')), person.constLast(),
                      spelled);
        document->setNameSpellings(spellings);
    }
}

void EndnoteXmlReader::setPeople(const Document::Pointer &document, DocumentEnums::Field field,
                                 const QStringList &person)
{
    // An empty name adds nobody; a name already in the list is added again.
    if (person.isEmpty())
        return;
    QList<QStringList> people = document->fieldValue<QList<QStringList>>(field);
    people.append(person);
    document->setFieldValue(field, QVariant::fromValue(people));
}

void EndnoteXmlReader::readTitles(const Document::Pointer &document)
{
    const QStringRef element = name();
    if (endnoteNameIs(element, "title"))
        document->setFieldValue(DocumentEnums::TitleField, elementText());
    else if (endnoteNameIs(element, "secondary-title"))
        document->setFieldValue(DocumentEnums::PublicationField, elementText());
    else if (endnoteNameIs(element, "short-title"))
        document->setFieldValue(DocumentEnums::ShortTitleField, elementText());
    else if (endnoteNameIs(element, "tertiary-title") || endnoteNameIs(element, "alt-title")
             || endnoteNameIs(element, "translated-title"))
        skipUnhandledElement();
    else
        skipUnexpectedElement();
}

void EndnoteXmlReader::readPeriodical(const Document::Pointer &document)
{
    const QStringRef element = name();
    if (endnoteNameIs(element, "full-title"))
        document->setFieldValue(DocumentEnums::PublicationField, elementText());
    else if (endnoteNameIs(element, "abbr-1") || endnoteNameIs(element, "abbr-2")
             || endnoteNameIs(element, "abbr-3"))
        skipUnhandledElement();
    else
        skipUnexpectedElement();
}

void EndnoteXmlReader::readKeyword(const Document::Pointer &document)
{
    if (!endnoteNameIs(name(), "keyword")) {
        skipUnexpectedElement();
        return;
    }
    const QString keyword = elementText();
    // An empty keyword is dropped, while a repeated one is passed on to setKeywords() as it is.
    if (keyword.isEmpty())
        return;
    QStringList keywords = document->keywords();
    keywords.append(keyword);
    document->setKeywords(keywords);
}

void EndnoteXmlReader::readDates(const Document::Pointer &document)
{
    // The year is best met before "pub-dates", as the export writes it, because
    // readPublicationDate() compares with the year the document has at that moment.
    const QStringRef element = name();
    if (endnoteNameIs(element, "year"))
        document->setFieldValue(DocumentEnums::YearField, endnoteYear(elementText()));
    else if (endnoteNameIs(element, "pub-dates"))
        readChildElements(&EndnoteXmlReader::readPublicationDate, document);
    else if (endnoteNameIs(element, "copyright-dates"))
        readChildElements(&EndnoteXmlReader::readDate, document);
    else
        skipUnexpectedElement();
}

void EndnoteXmlReader::readDate(const Document::Pointer &document)
{
    Q_UNUSED(document)
    if (endnoteNameIs(name(), "date"))
        readNestedElementText(false);
    else
        skipUnexpectedElement();
}

void EndnoteXmlReader::readPublicationDate(const Document::Pointer &document)
{
    if (!endnoteNameIs(name(), "date")) {
        skipUnexpectedElement();
        return;
    }
    // Month and day from a date of the record's year written as
    // "2010-03-15" or "2010-03", the export's form, or as EndNote writes
    // them, "Mar 15" (the year is the record's); other forms are kept to
    // the year.
    static const QRegularExpression isoDate(
            QStringLiteral("^\\s*([0-9]{4})-([0-9]{2})(?:-([0-9]{2}))?\\s*$"));
    const QString text = elementText();
    const QRegularExpressionMatch match = isoDate.match(text);
    // Zero means the record has given no year yet; the date may then supply it.
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (!match.hasMatch()) {
        int month = 0;
        int day = 0;
        // Nothing of a form that cannot be parsed reaches the document. A day of 0 means that only
        // the month was found.
        if (ImportUtilities::parseMonthAndDay(text, &month, &day)) {
            document->setFieldValue(DocumentEnums::MonthField, month);
            if (day != 0)
                document->setFieldValue(DocumentEnums::DayField, day);
        }
        return;
    }
    // With the year 2010, "2010-03-15" sets month 3 and day 15, while "2009-03-15" is left out
    // entirely, as its month and day belong to another year.
    if (year != 0 && year != match.captured(1).toInt())
        return;
    // Two digits can still be 00 or 13 to 99. This is tested before the year is set, so a date
    // with such a month changes nothing.
    const int month = match.captured(2).toInt();
    if (month < 1 || month > 12)
        return;
    if (year == 0)
        document->setFieldValue(DocumentEnums::YearField, match.captured(1).toInt());
    document->setFieldValue(DocumentEnums::MonthField, month);
    // For "2010-03" the third group is empty and converts to 0, so the month is set and the day is
    // not.
    const int day = match.captured(3).toInt();
    if (day >= 1 && day <= 31)
        document->setFieldValue(DocumentEnums::DayField, day);
}

void EndnoteXmlReader::readUrls(const Document::Pointer &document)
{
    const QStringRef element = name();
    if (endnoteNameIs(element, "pdf-urls"))
        readChildElements(&EndnoteXmlReader::readPdfUrls, document);
    else if (endnoteNameIs(element, "web-urls") || endnoteNameIs(element, "text-urls")
             || endnoteNameIs(element, "related-urls") || endnoteNameIs(element, "image-urls"))
        readChildElements(&EndnoteXmlReader::readUrl, document);
    else
        skipUnexpectedElement();
}

void EndnoteXmlReader::readUrl(const Document::Pointer &document)
{
    if (!endnoteNameIs(name(), "url")) {
        skipUnexpectedElement();
        return;
    }
    const QString link = elementText().trimmed();

    static const QRegExp pubmedLink(QStringLiteral("PM:([0-9]+)"));
    // Matching stores its captures in the QRegExp object, so each call works on a copy; the shared
    // static one stays unchanged when two threads import at once.
    QRegExp pubmed(pubmedLink);
    if (pubmed.exactMatch(link)) {
        // "PM:12345" is stored as the PubMed id 12345 and not as a link. A number too large for
        // the type converts to 0, which means no id.
        document->setFieldValue(DocumentEnums::PmidField,
                                QVariant::fromValue(pubmed.cap(1).toULongLong(nullptr, 10)));
        return;
    }

    QUrl url(link, QUrl::TolerantMode);
    bool invalid = false;
    // The cleaned form is used when sanitize() accepts the link; otherwise the link is tried as
    // written, and dropped when that is no valid URL either.
    const QString sanitized = UrlUtils::sanitize(link, &invalid);
    if (!invalid)
        url = QUrl(sanitized, QUrl::TolerantMode);
    if (!url.isValid())
        return;
    if (url.scheme() == QLatin1String("file")
        && (addFile(document, url.toLocalFile())
            || addFile(document, url.path(QUrl::FullyDecoded))))
        return;
    ImportPlugin::addUrlToDocument(document, url);
}

void EndnoteXmlReader::readFlatUrl(const Document::Pointer &document)
{
    const QString link = elementText();
    bool invalid = false;
    const QString sanitized = UrlUtils::sanitize(link, &invalid);
    const QUrl url(invalid ? link : sanitized, QUrl::TolerantMode);
    // Replaces the document's list of URLs, unlike readUrl(), which adds to it; an empty link
    // leaves the list empty.
    document->setUrls(url.isEmpty() ? QList<QUrl>() : QList<QUrl> {url});
}

void EndnoteXmlReader::readPdfUrls(const Document::Pointer &document)
{
    if (!endnoteNameIs(name(), "url") && !endnoteNameIs(name(), "pdf")) {
        skipUnexpectedElement();
        return;
    }
    addPdfLink(document, elementText().trimmed());
}

void EndnoteXmlReader::addPdfLink(const Document::Pointer &document, const QString &link)
{
    if (link.startsWith(QLatin1String("internal-pdf"))) {
        const QString source = internalPdfSource(link);
        if (source.isEmpty()) {
            LOG << "Internal PDF link outside the database's PDF folder skipped:" << link;
            return;
        }
        // The attachment is copied out of the database's folder, so the document does not depend
        // on the exported files staying where they are. The copy starts with the name of the
        // source and gets another one if that is taken.
        const QString target
                = Locations::downloadLocation() + QLatin1Char('/') + QFileInfo(source).fileName();
        const QString freePath = FileNameGenerator::generateUniqueFilePath(target, QString());
        if (freePath.isEmpty()) {
            LOG << "Could not generate unique import file path from:" << source;
            return;
        }
        // Never overwrites: a failed copy leaves whatever lies there. Read
        // through the descriptor checked, as the name may have changed since.
        if (!RegularFile::copyRegular(source, freePath)) {
            LOG << "Could not copy the internal PDF" << source << "to" << freePath;
            return;
        }
        addFile(document, freePath);
        return;
    }
    if (link.startsWith(QLatin1String("file://"))) {
        // The rest is used as the path just as written, without percent-decoding, and a path that
        // gives no valid file adds nothing.
        QString path = link;
        path.remove(QLatin1String("file://"));
        addFile(document, path);
        return;
    }
    LOG_VERBOSE << "Unrecongized url type:" << link;
}

QString EndnoteXmlReader::internalPdfSource(const QString &link) const
{
    const QString pdfFolder = m_databasePath + QLatin1String("/PDF");
    QString source = link;
    source.replace(QLatin1String("internal-pdf://"), pdfFolder + QLatin1Char('/'));

    // The link comes from the file: ".." or a symbolic link must not reach
    // past the PDF folder, and only a regular file is copied (a FIFO would
    // stall the import).
    const QFileInfo sourceInfo(source);
    const QString canonicalFolder = QFileInfo(pdfFolder).canonicalFilePath();
    const QString canonicalSource = sourceInfo.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so a missing folder or file
    // ends here, before the comparison.
    if (canonicalFolder.isEmpty() || canonicalSource.isEmpty() || !sourceInfo.isFile())
        return QString();
    // The slash at the end matters: without it, a file in a neighbouring folder "PDF-old" would
    // pass as lying inside "PDF".
    if (!canonicalSource.startsWith(canonicalFolder + QLatin1Char('/')))
        return QString();
    return source;
}

bool EndnoteXmlReader::addFile(const Document::Pointer &document, const QString &path)
{
    if (path.isEmpty())
        return false;
    // The result tells readUrl() whether to try another path, so a file that is not valid must
    // give false and leave the document as it was.
    const DocumentFile file = ImportUtilities::createDocumentFile(path);
    if (!file.isValid())
        return false;
    QList<DocumentFile> files = document->files();
    files.append(file);
    document->setFiles(files);
    return true;
}

QString EndnoteXmlReader::abstractOnOneLine(QString text)
{
    // Replaces character by character, so the length stays the same: a carriage return and line
    // feed between two words become two blanks.
    for (QChar &c : text) {
        if (c.isLowSurrogate() || !c.isPrint())
            c = QLatin1Char(' ');
    }
    return text;
}

QStringList EndnoteXmlReader::splitTags(const QString &text)
{
    static const QRegExp separator(QStringLiteral("\\s*(,|;|\\n|\\r|&#xD;)\\s*"));
    // "physics; optics,lasers" gives three tags: the blanks around a separator go with it, and
    // empty pieces are dropped. Splitting uses a copy because matching changes the QRegExp object.
    return text.split(QRegExp(separator), Qt::SkipEmptyParts);
}

void EndnoteXmlReader::appendNoteLine(const Document::Pointer &document, const QString &label,
                                      const QString &text)
{
    // Blank text adds no line, so a label never stands alone in the note.
    if (text.trimmed().isEmpty())
        return;
    const QString line
            = QCoreApplication::translate("EndnoteXmlReader", "%1: %2").arg(label, text.trimmed());
    document->setFieldValue(DocumentEnums::NoteField,
                            appendedNote(document->fieldValue<QString>(DocumentEnums::NoteField),
                                         NoteFormatter::fromImportedText(line)));
}

QString EndnoteXmlReader::appendedNote(const QString &current, const QString &text)
{
    // Equal text is dropped because the export writes one note into two elements: the first sets
    // "A" and the second leaves it at "A". A different text "B" gives "A", a line feed and "B".
    // Only the whole note is compared, so a text that repeats just a part of it is still added.
    if (text.isEmpty() || text == current)
        return current;
    return current.isEmpty() ? text : current + QLatin1Char('\n') + text;
}
