#include "importExport/RisExportPlugin.h"

#include <QRegularExpression>
#include <QTextStream>

#include "data/DocumentFile.h"
#include "importExport/RisFileParser.h"
#include "importExport/RisImportPlugin.h"
#include "importExport/SpelledNames.h"
#include "shared/text/ExportUtilities.h"
#include "shared/text/NoteFormatter.h"

RisExportPlugin::RisExportPlugin()
    : ExportPlugin(QStringLiteral("ris"))
{
    setTitle(QStringLiteral("RIS - Research Information Systems"));
    setUrlPattern(QRegExp(QStringLiteral("*.ris"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

RisExportPlugin::~RisExportPlugin() = default;

void RisExportPlugin::exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                      const QList<Document::Pointer> &documents,
                                      const QHash<QString, QString> &options)
{
    Q_UNUSED(job)
    Q_UNUSED(options)
    // A stream of the export's own thread: one kept on the plug-in, made on
    // the GUI thread, would have Qt flush it there when the device closes,
    // while the next export may be writing through it.
    QTextStream stream(device);
    stream.setCodec("UTF-8");
    stream.setGenerateByteOrderMark(false);
    m_stream = &stream;
    for (const Document::Pointer &document : documents)
        writeDocument(document);
    m_stream = nullptr;
    stream.flush();
}

void RisExportPlugin::writeField(const QString &tag, const QString &value)
{
    if (value.isEmpty())
        return;
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = value.split(lineEnd);
    *m_stream << tag << QLatin1String("  - ") << lines.first() << QLatin1Char('\n');
    for (int i = 1; i < lines.size(); ++i) {
        // The reader trims continuation lines, so the indent is not kept;
        // without it a line such as "ER  - x" would end the record there.
        if (!RisFileParser::parseTag(lines.at(i)).isEmpty())
            *m_stream << QLatin1String("  ");
        *m_stream << lines.at(i) << QLatin1Char('\n');
    }
}

QString RisExportPlugin::formatName(const QStringList &name)
{
    return ExportUtilities::commaFormName(name);
}

QString RisExportPlugin::formatName(const QStringList &name, const QVariantMap &spelled)
{
    if (!spelled.isEmpty()) {
        const QString withSuffix
                = SpelledNames::commaFormWithSuffix(SpelledNames::partsOf(spelled));
        if (!withSuffix.isNull())
            return withSuffix;
    }
    return formatName(name);
}

QPair<QString, QString> RisExportPlugin::formatPages(const QString &pages)
{
    const QString cleaned = ExportUtilities::cleanPageRange(pages);
    // A dash kept between page ids that hold hyphens ends the first.
    static const QRegularExpression dash(QStringLiteral("[\\x{2010}-\\x{2015}]"));
    const int dashAt = cleaned.indexOf(dash);
    if (dashAt > 0 && dashAt < cleaned.size() - 1)
        return {cleaned.left(dashAt), cleaned.mid(dashAt + 1)};
    // LaTeX's range dash ("S43--S55", as BibTeX files give pages) is one
    // separator, and the hyphens of page ids beside it ("M-1--M-4") are no
    // range's.
    const int doubled = cleaned.indexOf(QLatin1String("--"));
    const int hyphen = doubled > 0 ? doubled : cleaned.indexOf(QLatin1Char('-'));
    int after = hyphen + 1;
    while (after < cleaned.size() && cleaned.at(after) == QLatin1Char('-'))
        ++after;
    if (hyphen < 0 || after >= cleaned.size())
        return {cleaned, cleaned};
    return {cleaned.left(hyphen), cleaned.mid(after)};
}

void RisExportPlugin::writeDocument(const Document::Pointer &document)
{
    const auto text = [&document](DocumentEnums::Field field) {
        return document->fieldValue<QString>(field);
    };
    const auto people = [&document](DocumentEnums::Field field) {
        return document->fieldValue<QList<QStringList>>(field);
    };

    QString code;
    if (document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
        == DocumentEnums::RisImporter)
        code = document->sourceType();
    if (code.isEmpty())
        code = RisImportPlugin::documentToRisType(document->type());
    // Written with an empty value too: the reader needs a type line first.
    *m_stream << QLatin1String("TY  - ") << code << QLatin1Char('\n');

    writeField(QStringLiteral("T1"), text(DocumentEnums::TitleField));
    const NameSpellings spellings = document->nameSpellings();
    const auto writePeople = [&](const QString &tag, DocumentEnums::Field field) {
        const QList<QStringList> list = people(field);
        const QVector<QVariantMap> spelled = spellings.partsOfList(field, list);
        for (int i = 0; i < list.size(); ++i)
            writeField(tag, formatName(list.at(i), spelled.value(i)));
    };
    writePeople(QStringLiteral("A1"), DocumentEnums::AuthorsField);
    writePeople(QStringLiteral("ED"), DocumentEnums::EditorsField);
    writePeople(QStringLiteral("A4"), DocumentEnums::TranslatorsField);
    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    const int month = document->fieldValue<int>(DocumentEnums::MonthField);
    // The day too, where there is a month: the reader takes it from "Y1".
    const int day = month > 0 ? document->fieldValue<int>(DocumentEnums::DayField) : 0;
    if (year > 0 || month > 0)
        writeField(QStringLiteral("Y1"),
                   (year > 0 ? document->yearAsYYYYString() : QString()) + QLatin1Char('/')
                           + (month > 0 ? document->monthAsMMString() : QString())
                           + QLatin1Char('/')
                           + (day >= 1 && day <= 31
                                      ? QStringLiteral("%1").arg(day, 2, 10, QLatin1Char('0'))
                                      : QString())
                           + QLatin1Char('/'));
    for (const QString &keyword : document->keywords())
        writeField(QStringLiteral("KW"), keyword);
    writeField(QStringLiteral("PB"), text(DocumentEnums::PublisherField));
    writeField(QStringLiteral("JF"), text(DocumentEnums::PublicationField));
    writeField(QStringLiteral("VL"), text(DocumentEnums::VolumeField));
    writeField(QStringLiteral("ET"), text(DocumentEnums::EditionField));
    writeField(QStringLiteral("LA"), text(DocumentEnums::LanguageField));
    if (document->type() == DocumentEnums::Report)
        writeField(QStringLiteral("VL"), text(DocumentEnums::SeriesNumberField));
    writeField(QStringLiteral("T3"), text(DocumentEnums::SeriesField));
    writeField(QStringLiteral("IS"), text(DocumentEnums::IssueField));
    const QString pages = text(DocumentEnums::PagesField);
    if (!pages.isEmpty()) {
        const QPair<QString, QString> range = formatPages(pages);
        writeField(QStringLiteral("SP"), range.first);
        writeField(QStringLiteral("EP"), range.second);
    }
    writeField(QStringLiteral("CY"), text(DocumentEnums::CityField));
    // The reader takes "SN" as the ISSN of what reads back as a journal
    // article, so that is what goes out for one.
    const QString issn = text(DocumentEnums::IssnField);
    const bool readsAsJournalArticle
            = RisImportPlugin::risToDocumentType(code) == DocumentEnums::JournalArticle;
    writeField(QStringLiteral("SN"),
               readsAsJournalArticle && !issn.isEmpty() ? issn : text(DocumentEnums::IsbnField));
    writeField(QStringLiteral("DO"), text(DocumentEnums::DoiField));
    for (const QUrl &url : links(document))
        writeField(QStringLiteral("UR"), url.toString());
    for (DocumentFile file : document->files()) {
        file.updateStatus();
        if (file.localFileState() == DocumentFile::Set)
            writeField(QStringLiteral("L1"), file.localFile().toString());
    }
    writeField(QStringLiteral("ST"), text(DocumentEnums::ShortTitleField));
    writeField(QStringLiteral("TT"), text(DocumentEnums::InternationalTitleField));
    writeField(QStringLiteral("OP"), text(DocumentEnums::OriginalPublicationField));
    writeField(QStringLiteral("RP"), text(DocumentEnums::ReprintEditionField));
    writeField(QStringLiteral("Y2"), text(DocumentEnums::DateAccessedField));
    // A report's institution is the body that issued it; RIS's
    // specification puts it in PB when there is no publisher.
    const QString institution = text(DocumentEnums::InstitutionField);
    writeField(QStringLiteral("IN"), institution);
    if (document->type() == DocumentEnums::Report && text(DocumentEnums::PublisherField).isEmpty())
        writeField(QStringLiteral("PB"), institution);
    writeNote(document);
    writeField(QStringLiteral("N2"), text(DocumentEnums::AbstractField));
    *m_stream << QLatin1String("ER  - \n");
}

void RisExportPlugin::writeNote(const Document::Pointer &document)
{
    const QString note = NoteFormatter::noteToPlainText(
            document->fieldValue<QString>(DocumentEnums::NoteField));
    // The lines a reader labelled for tags without a field of their own go
    // back under those tags: only a document read from such a file has
    // them, and only in the note's last paragraph, from its first labelled
    // line on, where the readers put them. A user's own line that looks
    // labelled elsewhere stays in the note.
    const auto importer
            = document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField);
    const bool readerLabelled = importer == DocumentEnums::RisImporter
            || importer == DocumentEnums::EndNoteImporter
            || importer == DocumentEnums::PubmedNbibImporter;
    if (!readerLabelled || !note.contains(QLatin1String(": "))) {
        writeField(QStringLiteral("N1"), note);
        return;
    }
    const QStringList lines = note.split(QLatin1Char('\n'));
    const int labelled = labelledLinesStart(lines);
    if (labelled < 0) {
        writeField(QStringLiteral("N1"), note);
        return;
    }
    QString value;
    // The lines after a labelled one are its continuation lines ("Author
    // address" on two lines), which the reader joins to it again.
    QString tag;
    QStringList values;
    const auto flush = [this, &tag, &values] {
        if (!tag.isEmpty())
            writeField(tag, values.join(QLatin1Char('\n')));
        values.clear();
    };
    for (int i = labelled; i < lines.size(); ++i) {
        const QString lineTag = RisImportPlugin::noteLineTag(lines.at(i), &value);
        if (lineTag.isEmpty()) {
            values.append(lines.at(i));
            continue;
        }
        flush();
        tag = lineTag;
        values.append(value);
    }
    flush();
    // The blank line the reader put between the notes and its labelled
    // lines goes with them; the notes keep the rest as they are.
    writeField(QStringLiteral("N1"), lines.mid(0, qMax(0, labelled - 1)).join(QLatin1Char('\n')));
}

int RisExportPlugin::labelledLinesStart(const QStringList &lines)
{
    // The reader puts its labelled lines in one paragraph after the notes,
    // each line a tag's value; a value may hold blank lines of its own
    // ("Cited By: 9", a blank line, "Export Date: ..."), so the paragraphs
    // after the first labelled one begin with such continuation lines. A
    // labelled line inside a paragraph of other lines is the user's: tags
    // written from there would read back with a blank line before them.
    const auto blank = [&lines](int i) { return lines.at(i).trimmed().isEmpty(); };
    QString value;
    for (int start = int(lines.size()) - 1; start >= 0; --start) {
        if (blank(start) || (start > 0 && !blank(start - 1)))
            continue;
        if (!RisImportPlugin::noteLineTag(lines.at(start), &value).isEmpty())
            return start;
    }
    return -1;
}
