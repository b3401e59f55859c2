#include "importExport/BibtexImportPlugin.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QIODevice>
#include <QMap>
#include <QRegExp>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>
#include <QUrl>

#include "data/DocumentFile.h"
#include "importExport/BibtexTextDecoder.h"
#include "importExport/ImportTextDecoder.h"
#include "importExport/ImportUtilities.h"
#include "importExport/SpelledNames.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/DoiText.h"
#include "shared/text/NameParser.h"
#include "shared/text/NoteFormatter.h"

namespace BibtexImportPluginTables {

// One table for both directions: the document type each entry type is read
// as, and the entry type a document read from one is written as (null:
// itself). Every written type is a row of its own whose document type is
// the same, so that what the export writes reads back as it was.
struct EntryTypeRow
{
    const char *name;
    DocumentEnums::Type type;
    const char *written;
};

const EntryTypeRow entryTypeRows[] = {
        {"article", DocumentEnums::JournalArticle, nullptr},
        {"book", DocumentEnums::Book, nullptr},
        {"booklet", DocumentEnums::Generic, nullptr},
        {"conference", DocumentEnums::ConferenceProceedings, nullptr},
        {"inbook", DocumentEnums::BookSection, nullptr},
        {"incollection", DocumentEnums::BookSection, nullptr},
        {"inproceedings", DocumentEnums::ConferenceProceedings, nullptr},
        {"manual", DocumentEnums::Generic, nullptr},
        {"mastersthesis", DocumentEnums::Thesis, nullptr},
        {"misc", DocumentEnums::Generic, nullptr},
        {"phdthesis", DocumentEnums::Thesis, nullptr},
        {"proceedings", DocumentEnums::ConferenceProceedings, nullptr},
        {"techreport", DocumentEnums::Report, nullptr},
        {"unpublished", DocumentEnums::WorkingPaper, nullptr},
        // biblatex's types. Web pages and patents have no BibTeX type that
        // reads back as one; BibTeX's styles print an unknown type as misc.
        {"online", DocumentEnums::WebPage, nullptr},
        {"www", DocumentEnums::WebPage, "online"},
        {"electronic", DocumentEnums::WebPage, "online"},
        {"patent", DocumentEnums::Patent, nullptr},
        {"thesis", DocumentEnums::Thesis, "phdthesis"},
        {"report", DocumentEnums::Report, "techreport"},
        {"collection", DocumentEnums::Book, "book"},
        {"mvcollection", DocumentEnums::Book, "book"},
        {"mvbook", DocumentEnums::Book, "book"},
        {"reference", DocumentEnums::Book, "book"},
        {"mvreference", DocumentEnums::Book, "book"},
        {"bookinbook", DocumentEnums::BookSection, "inbook"},
        {"suppbook", DocumentEnums::BookSection, "inbook"},
        {"inreference", DocumentEnums::BookSection, "incollection"},
        {"suppcollection", DocumentEnums::BookSection, "incollection"},
        {"mvproceedings", DocumentEnums::ConferenceProceedings, "proceedings"},
};

const EntryTypeRow *entryTypeRow(const QString &type)
{
    for (const EntryTypeRow &row : entryTypeRows) {
        if (type == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// The entry type each document type is written as; every one is a row of
// entryTypeRows read as that document type.
const QHash<int, QString> &documentToBibtexTypes()
{
    static const QHash<int, QString> table {
            {DocumentEnums::JournalArticle, QStringLiteral("article")},
            {DocumentEnums::MagazineArticle, QStringLiteral("article")},
            {DocumentEnums::Book, QStringLiteral("book")},
            {DocumentEnums::ConferenceProceedings, QStringLiteral("inproceedings")},
            {DocumentEnums::BookSection, QStringLiteral("incollection")},
            {DocumentEnums::WorkingPaper, QStringLiteral("unpublished")},
            {DocumentEnums::Generic, QStringLiteral("misc")},
            {DocumentEnums::Thesis, QStringLiteral("phdthesis")},
            {DocumentEnums::Report, QStringLiteral("techreport")},
            {DocumentEnums::WebPage, QStringLiteral("online")},
            {DocumentEnums::Patent, QStringLiteral("patent")},
    };
    return table;
}

bool isValidUtf8(const QByteArray &bytes)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    return state.invalidChars == 0;
}

// biblatex's keys for the kinds of theses and reports ("mathesis") as the
// words its styles print for them; any other type as it is.
QString biblatexTypeName(const QString &type)
{
    static const QHash<QString, QString> names {
            {QStringLiteral("phdthesis"), QStringLiteral("PhD thesis")},
            {QStringLiteral("mathesis"), QStringLiteral("Master's thesis")},
            {QStringLiteral("candthesis"), QStringLiteral("Candidate thesis")},
            {QStringLiteral("techreport"), QStringLiteral("Technical report")},
            {QStringLiteral("resreport"), QStringLiteral("Research report")},
    };
    return names.value(type, type);
}

// The fields fillDocument and the parser read; an entry's others are
// named in the import's warnings.
bool isReadField(const QString &name)
{
    static const QSet<QString> names {
            "title",        "subtitle",    "shorttitle",    "isbn",
            "issn",         "doi",         "abstract",      "url",
            "publisher",    "journal",     "journaltitle",  "journalsubtitle",
            "shortjournal", "booktitle",   "issue",         "number",
            "volume",       "series",      "type",          "chapter",
            "pages",        "eid",         "author",        "editor",
            "translator",   "year",        "month",         "day",
            "date",         "urldate",     "institution",   "school",
            "organization", "address",     "location",      "annote",
            "note",         "comment",     "annotation",    "maintitle",
            "mainsubtitle", "volumes",     "keywords",      "pmid",
            "arxivid",      "eprint",      "archiveprefix", "eprinttype",
            "primaryclass", "eprintclass", "edition",       "howpublished",
            "language",     "langid",      "local-url",     "file",
            "pdf",          "sentelink",   "corvanta-tags", "crossref",
            "xdata",        "entryset"};
    // The export's own names for fields BibTeX has no name for.
    static const QSet<QString> ownNames {
            "translatedtitle",
            "originalpublication",
            "reprintedition",
            BibtexParser::namePartsField(QStringLiteral("author")),
            BibtexParser::namePartsField(QStringLiteral("editor")),
            BibtexParser::namePartsField(QStringLiteral("translator"))};
    return names.contains(name) || ownNames.contains(name);
}

} // namespace BibtexImportPluginTables

namespace {

// A keyed name's "key=value" pieces: split at the commas outside braces,
// as "patronymic={Ivanovna, the elder}" holds one.
QStringList keyedPieces(const QString &name)
{
    QStringList pieces;
    int depth = 0;
    int start = 0;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
        } else if (c == QLatin1Char('}')) {
            --depth;
        } else if (c == QLatin1Char(',') && depth == 0) {
            pieces.append(name.mid(start, i - start));
            start = i + 1;
        }
    }
    pieces.append(name.mid(start));
    return pieces;
}

// Whether two lists name the same people word for word, however each
// parts a name into given and family names.
bool sameWords(const QList<QStringList> &people, const QList<QStringList> &others)
{
    const auto words = [](const QStringList &person) {
        return person.join(QLatin1Char(' ')).remove(QLatin1Char(',')).simplified();
    };
    if (people.size() != others.size())
        return false;
    for (int i = 0; i < people.size(); ++i) {
        if (words(people.at(i)) != words(others.at(i)))
            return false;
    }
    return true;
}

} // namespace

QString BibtexImportPlugin::joinedTitle(const QString &title, const QString &subtitle)
{
    if (title.isEmpty())
        return subtitle;
    // Some writers give the whole title in "title" and its end again in
    // "subtitle"; joined, it would read twice.
    if (subtitle.isEmpty() || title.endsWith(subtitle, Qt::CaseInsensitive))
        return title;
    // "Why?" takes no colon before its subtitle.
    const QChar last = title.at(title.size() - 1);
    const bool punctuated = last == QLatin1Char('?') || last == QLatin1Char('!')
            || last == QLatin1Char('.') || last == QLatin1Char(':');
    return title + (punctuated ? QLatin1String(" ") : QLatin1String(": ")) + subtitle;
}

BibtexImportPlugin::BibtexImportPlugin()
    : ImportPlugin(QStringLiteral("bibtex"))
{
    setTitle(QStringLiteral("BibTeX"));
    setUrlPattern(QRegExp(QStringLiteral("*.bib"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

BibtexImportPlugin::~BibtexImportPlugin() = default;

int BibtexImportPlugin::steps() const
{
    return 100;
}

bool BibtexImportPlugin::canImportFrom(QIODevice *device) const
{
    // Peeking leaves the device where the next plug-in expects it; 400 bytes
    // hold 100 characters of any UTF-8 text.
    const QByteArray bytes = device->peek(400);
    const char *utf16 = ImportTextDecoder::utf16CodecName(bytes);
    const QString head = (utf16 ? QTextCodec::codecForName(utf16)->toUnicode(bytes)
                                : QString::fromLocal8Bit(bytes))
                                 .left(100);
    static const QRegExp entryHead(QStringLiteral("@[a-zA-Z]+\\s*\\{"));
    return QRegExp(entryHead).indexIn(head) >= 0;
}

QList<Document::Pointer> BibtexImportPlugin::importDocuments(ImportJob::Pointer job,
                                                             QIODevice *device)
{
    device->seek(0);
    // The parser reads the whole file from memory: it steps back often.
    QByteArray bytes;
    if (!readWholeFile(device, job, &bytes))
        return {};
    // The parser reads UTF-8; a file saved as UTF-16 is turned into it
    // first, whether or not it starts with a byte-order mark.
    if (const char *codec = ImportTextDecoder::utf16CodecName(bytes)) {
        bytes = QTextCodec::codecForName(codec)->toUnicode(bytes).toUtf8();
    } else if (!BibtexImportPluginTables::isValidUtf8(bytes)) {
        // Many older files are Windows-1252 or Latin-1, and some UTF-8 files
        // hold a stray byte of them; read as UTF-8 every such letter would
        // be lost to a replacement character.
        QString warning;
        bytes = ImportTextDecoder::decodeAll(bytes, &warning).toUtf8();
        if (job && !warning.isEmpty())
            job->addWarning(warning);
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const qint64 size = buffer.size();

    QList<BibtexParser::Entry> entries;
    BibtexParser parser(&buffer);
    while (parser.hasNext()) {
        entries.append(parser.next());
        if (job)
            job->reportProgress(0, 50, int(parser.position() * 1000 / qMax<qint64>(size, 1)), 1000);
    }
    if (parser.overflowed()) {
        if (job)
            job->refuse(parser.overflowText());
        return {};
    }
    if (job) {
        for (const QString &warning : parser.warnings())
            job->addWarning(warning);
        for (const QString &damaged : parser.damagedEntries())
            job->reportUnreadPart(damaged);
    }

    resolveCrossReferences(entries);

    const QString bibtexFilePath = job ? job->url(false).toLocalFile() : QString();
    QList<Document::Pointer> documents;
    documents.reserve(entries.size());
    QMap<QString, int> unreadFields;
    QMap<QString, int> namePartsInNotes;
    for (int i = 0; i < entries.size(); ++i) {
        if (job)
            job->reportProgress(50, 50, i, entries.size());
        // A set only groups other entries, and an xdata entry only lends
        // its fields to them: neither is a work of its own.
        if (entries.at(i).type == QLatin1String("set")
            || entries.at(i).type == QLatin1String("xdata"))
            continue;
        QStringList unread;
        const auto &fields = entries.at(i).fields;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
            if (!it.value().isEmpty() && !BibtexImportPluginTables::isReadField(it.key())
                && !unread.contains(it.key()))
                unread.append(it.key());
        }
        for (const QString &name : qAsConst(unread))
            ++unreadFields[name];
        Document::Pointer document = Document::create();
        QSet<QString> namePartsInNote;
        fillDocument(document, entries.at(i), bibtexFilePath, &namePartsInNote);
        for (const QString &key : qAsConst(namePartsInNote))
            ++namePartsInNotes[key];
        documents.append(document);
    }
    if (job && !unreadFields.isEmpty())
        job->addWarning(QCoreApplication::translate("BibtexImportPlugin", "Fields not imported: %1")
                                .arg(ImportUtilities::countedNames(unreadFields)));
    if (job && !namePartsInNotes.isEmpty())
        job->addWarning(QCoreApplication::translate("BibtexImportPlugin",
                                                    "Name parts kept only in the note: %1")
                                .arg(ImportUtilities::countedNames(namePartsInNotes)));
    if (job)
        job->reportProgress(0, 100, 1, 1);
    return documents;
}

void BibtexImportPlugin::fillDocument(const Document::Pointer &document,
                                      const BibtexParser::Entry &entry,
                                      const QString &bibtexFilePath,
                                      QSet<QString> *namePartsInNote)
{
    // Braces only protect capitals from a style's case changes; in the
    // library they would show as they are.
    // Named by literals: no key is made for a lookup.
    const auto text = [&entry](const QString &field) {
        const QString value = entry.fields.value(field);
        // Most fields asked for are not there.
        if (value.isEmpty())
            return value;
        return BibtexParser::isVerbatimField(field) ? value
                                                    : BibtexTextDecoder::removeBraces(value);
    };
    // biblatex's fields, which most entries lack, are looked up without
    // making a key.
    const auto optionalText = [&entry](const QString &name) {
        const auto found = entry.fields.constFind(name);
        return found == entry.fields.cend() ? QString() : BibtexTextDecoder::removeBraces(*found);
    };
    const auto setText = [&document, &text](DocumentEnums::Field field, const QString &name) {
        document->setFieldValue(field, text(name));
    };

    document->setFieldValue(DocumentEnums::ImporterField,
                            QVariant::fromValue(DocumentEnums::BibTeXImporter));
    document->setFieldValue(DocumentEnums::CitationKeyField, entry.key);
    document->setType(bibtexToDocumentType(entry.type));
    document->setSourceType(entry.type);
    // biblatex gives a subtitle apart; BibTeX's tools join it to the title.
    QString title = text(QStringLiteral("title"));
    const QString subtitle = optionalText(QStringLiteral("subtitle"));
    if (!subtitle.isEmpty())
        title = joinedTitle(title, subtitle);
    document->setFieldValue(DocumentEnums::TitleField, title);
    setText(DocumentEnums::ShortTitleField, QStringLiteral("shorttitle"));
    // The export's own names for the title translated, the original
    // publication and the reprint edition, which most entries lack.
    static const struct
    {
        DocumentEnums::Field field;
        QString name;
    } ownNames[] = {{DocumentEnums::InternationalTitleField, QStringLiteral("translatedtitle")},
                    {DocumentEnums::OriginalPublicationField, QStringLiteral("originalpublication")},
                    {DocumentEnums::ReprintEditionField, QStringLiteral("reprintedition")}};
    for (const auto &optional : ownNames) {
        const QString value = optionalText(optional.name);
        if (!value.isEmpty())
            document->setFieldValue(optional.field, value);
    }
    setText(DocumentEnums::IsbnField, QStringLiteral("isbn"));
    setText(DocumentEnums::IssnField, QStringLiteral("issn"));
    const QString doi = text(QStringLiteral("doi"));
    document->setFieldValue(DocumentEnums::DoiField, doi);
    setText(DocumentEnums::AbstractField, QStringLiteral("abstract"));

    const QString urlText = text(QStringLiteral("url"));
    if (!urlText.isEmpty()) {
        QList<QUrl> urls;
        for (const QString &piece : urlText.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QUrl url(piece, QUrl::TolerantMode);
            if (url.isValid())
                urls.append(url);
        }
        document->setUrls(urls);
        // Many writers give a DOI only as its resolver link; without a DOI
        // the document would find no duplicate and no lookup.
        if (doi.isEmpty()) {
            for (const QUrl &url : qAsConst(urls)) {
                const QString linked = DoiText::normalized(url.toString());
                if (linked.startsWith(QLatin1String("10."))) {
                    document->setFieldValue(DocumentEnums::DoiField, linked);
                    break;
                }
            }
        }
    }

    setText(DocumentEnums::PublisherField, QStringLiteral("publisher"));
    // biblatex names the journal "journaltitle" and may give its subtitle
    // and short form apart.
    QString journal = text(QStringLiteral("journal"));
    if (journal.isEmpty())
        journal = text(QStringLiteral("journaltitle"));
    const QString journalSubtitle = text(QStringLiteral("journalsubtitle"));
    if (!journal.isEmpty() && !journalSubtitle.isEmpty())
        journal += QLatin1String(": ") + journalSubtitle;
    const QString shortJournal = optionalText(QStringLiteral("shortjournal"));
    const bool shortJournalHeld = journal.isEmpty();
    if (journal.isEmpty())
        journal = shortJournal;
    const QString booktitle = text(QStringLiteral("booktitle"));
    document->setFieldValue(DocumentEnums::PublicationField,
                            journal.isEmpty() ? booktitle : journal);
    const QString issue = text(QStringLiteral("issue"));
    const QString number = text(QStringLiteral("number"));
    document->setFieldValue(DocumentEnums::IssueField, issue.isEmpty() ? number : issue);
    setText(DocumentEnums::VolumeField, QStringLiteral("volume"));
    setText(DocumentEnums::SeriesField, QStringLiteral("series"));
    document->setFieldValue(DocumentEnums::UserTypeField,
                            BibtexImportPluginTables::biblatexTypeName(text(QStringLiteral("type"))));
    setText(DocumentEnums::ChapterField, QStringLiteral("chapter"));
    // An electronic article's id stands where its pages would.
    const QString pages = entry.pages();
    const QString eid = optionalText(QStringLiteral("eid"));
    document->setFieldValue(DocumentEnums::PagesField, pages.isEmpty() ? eid : pages);
    // A name whose parts were not all read is kept as written in the note.
    QStringList namesAsWritten;
    const auto setPeople = [&](DocumentEnums::Field field, const QString &nameField,
                               const char *label) {
        QVector<QVariantMap> spelled;
        QList<NamePartsNotHeld> notHeld;
        QList<QStringList> people = toPersonList(entry.splitNames(nameField), &spelled, &notHeld);
        // The export's keyed list says the parts of the same people; where
        // another program has since changed the names, they go by the list.
        const QStringList keyed = entry.splitNames(BibtexParser::namePartsField(nameField));
        if (!keyed.isEmpty()) {
            QVector<QVariantMap> keyedParts;
            const QList<QStringList> keyedPeople = toPersonList(keyed, &keyedParts);
            if (sameWords(keyedPeople, people)) {
                people = keyedPeople;
                spelled = keyedParts;
            }
        }
        document->setFieldValue(field, people);
        SpelledNames::keep(document, field, people, spelled);
        for (const NamePartsNotHeld &name : qAsConst(notHeld)) {
            namesAsWritten.append(QCoreApplication::translate("BibtexImportPlugin", label)
                                  + QLatin1String(": ") + name.written);
            if (namePartsInNote)
                namePartsInNote->unite(QSet<QString>(name.keys.cbegin(), name.keys.cend()));
        }
    };
    setPeople(DocumentEnums::AuthorsField, QStringLiteral("author"),
              QT_TRANSLATE_NOOP("BibtexImportPlugin", "Author as written"));
    setPeople(DocumentEnums::EditorsField, QStringLiteral("editor"),
              QT_TRANSLATE_NOOP("BibtexImportPlugin", "Editor as written"));
    setPeople(DocumentEnums::TranslatorsField, QStringLiteral("translator"),
              QT_TRANSLATE_NOOP("BibtexImportPlugin", "Translator as written"));
    document->setFieldValue(DocumentEnums::YearField, entry.year());
    document->setFieldValue(DocumentEnums::MonthField, entry.month());
    document->setFieldValue(DocumentEnums::DayField, entry.day());
    setText(DocumentEnums::DateAccessedField, QStringLiteral("urldate"));
    const QString institutionText = text(QStringLiteral("institution"));
    const QString school = text(QStringLiteral("school"));
    const QString institution = institutionText.isEmpty() ? school : institutionText;
    const QString organization = text(QStringLiteral("organization"));
    document->setFieldValue(DocumentEnums::InstitutionField,
                            institution.isEmpty() ? organization : institution);
    const QString address = text(QStringLiteral("address"));
    const QString location = optionalText(QStringLiteral("location"));
    document->setFieldValue(DocumentEnums::CityField, address.isEmpty() ? location : address);
    QString note = BibtexTextDecoder::removeBraces(entry.note());
    // Values the library has no field for are kept in labelled lines of
    // the note, so that no part of them is lost: a date the year, month
    // and day fields cannot hold whole, among them.
    const auto addNoteLine = [&note](const QString &line) {
        if (!note.isEmpty())
            note += QLatin1Char('\n');
        note += line;
    };
    for (const QString &line : qAsConst(namesAsWritten))
        addNoteLine(line);
    const QString dateText = entry.dateTextNotHeld();
    if (!dateText.isEmpty())
        addNoteLine(QCoreApplication::translate("BibtexImportPlugin", "Date: %1").arg(dateText));
    QString mainTitle = optionalText(QStringLiteral("maintitle"));
    const QString mainSubtitle = optionalText(QStringLiteral("mainsubtitle"));
    if (!mainTitle.isEmpty() && !mainSubtitle.isEmpty())
        mainTitle = joinedTitle(mainTitle, mainSubtitle);
    if (!mainTitle.isEmpty())
        addNoteLine(
                QCoreApplication::translate("BibtexImportPlugin", "Main title: %1").arg(mainTitle));
    const QString volumes = optionalText(QStringLiteral("volumes"));
    if (!volumes.isEmpty())
        addNoteLine(QCoreApplication::translate("BibtexImportPlugin", "Volumes: %1").arg(volumes));
    if (!pages.isEmpty() && !eid.isEmpty())
        addNoteLine(QCoreApplication::translate("BibtexImportPlugin", "EID: %1").arg(eid));
    // A field that lost its place to another of the same meaning is kept
    // beside it, when it says something else.
    const auto addLoser
            = [&addNoteLine](const char *label, const QString &winner, const QString &loser) {
                  if (!winner.isEmpty() && !loser.isEmpty() && loser != winner)
                      addNoteLine(QCoreApplication::translate("BibtexImportPlugin", label)
                                  + QLatin1String(": ") + loser);
              };
    addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "Number"), issue, number);
    addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "Location"), address, location);
    addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "Organization"), institution, organization);
    if (!shortJournalHeld)
        addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "Journal abbreviation"), journal,
                 shortJournal);
    addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "Book title"), journal, booktitle);
    addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "School"), institutionText, school);
    const QString language = optionalText(QStringLiteral("language"));
    const QString langid = optionalText(QStringLiteral("langid"));
    // "english" beside "English" says nothing else.
    if (language.compare(langid, Qt::CaseInsensitive) != 0)
        addLoser(QT_TRANSLATE_NOOP("BibtexImportPlugin", "Language ID"), language, langid);

    const QStringList keywordValues = entry.fields.values(QStringLiteral("keywords"));
    if (!keywordValues.isEmpty()) {
        QStringList keywords;
        // "a, b" is the usual way to write a list: the blank after the
        // comma belongs to no keyword. A keyword that holds a comma is
        // braced ("{Trials, Randomized}").
        for (const QString &value : keywordValues) {
            for (const QString &piece :
                 BibtexTextDecoder::splitOutsideBraces(value, QLatin1Char(','))) {
                const QString keyword = BibtexTextDecoder::removeBraces(piece).trimmed();
                if (!keyword.isEmpty())
                    keywords.append(keyword);
            }
        }
        document->setKeywords(keywords);
    }

    bool pmidOk = false;
    const qulonglong pmid = text(QStringLiteral("pmid")).toULongLong(&pmidOk);
    document->setFieldValue(DocumentEnums::PmidField,
                            QVariant::fromValue<qulonglong>(pmidOk ? pmid : 0));

    // Identifiers since 2007 ("1810.04805") carry no subject class; one put
    // before them ("cs.CL/1810.04805") is no part of the id. Older ones
    // ("hep-th/9901001") are the class and the number.
    static const QRegularExpression classBeforeNewStyleId(
            QStringLiteral("^[A-Za-z.-]+/(\\d{4}\\.\\d{4,5}(v\\d+)?)$"));
    const auto arxivId = [](const QString &id) {
        const QRegularExpressionMatch match = classBeforeNewStyleId.match(id.trimmed());
        return match.hasMatch() ? match.captured(1) : id.trimmed();
    };
    const QString ownArxivId = text(QStringLiteral("arxivid"));
    document->setFieldValue(DocumentEnums::ArxivIdField, arxivId(ownArxivId));
    const QString eprint = text(QStringLiteral("eprint"));
    // BibTeX's e-print fields, or biblatex's names for them.
    QString archive = text(QStringLiteral("archiveprefix")).toLower();
    if (archive.isEmpty())
        archive = text(QStringLiteral("eprinttype")).toLower();
    QString primaryClass = text(QStringLiteral("primaryclass"));
    if (primaryClass.isEmpty())
        primaryClass = text(QStringLiteral("eprintclass"));
    // An entry's own arXiv id is kept as written; the id is put together
    // from the e-print fields only when the entry has none. So are its
    // own PubMed id and DOI.
    if (ownArxivId.isEmpty() && !eprint.isEmpty() && archive == QLatin1String("arxiv")) {
        document->setFieldValue(DocumentEnums::ArxivIdField,
                                arxivId(primaryClass.isEmpty() || eprint.contains(QLatin1Char('/'))
                                                ? eprint
                                                : primaryClass + QLatin1Char('/') + eprint));
    } else if (!pmidOk && !eprint.isEmpty() && archive == QLatin1String("pubmed")) {
        const qulonglong eprintPmid = eprint.toULongLong(&pmidOk);
        if (pmidOk)
            document->setFieldValue(DocumentEnums::PmidField,
                                    QVariant::fromValue<qulonglong>(eprintPmid));
    } else if (!eprint.isEmpty() && archive == QLatin1String("doi")) {
        // Beside the entry's own DOI, another one is kept in the note.
        if (doi.isEmpty())
            document->setFieldValue(DocumentEnums::DoiField, eprint);
        else if (DoiText::normalized(doi).compare(DoiText::normalized(eprint), Qt::CaseInsensitive)
                 != 0)
            addNoteLine(QCoreApplication::translate("BibtexImportPlugin", "E-print: %1")
                                .arg(archive + QLatin1Char(' ') + eprint));
    } else if (!eprint.isEmpty() && archive != QLatin1String("arxiv")
               && archive != QLatin1String("pubmed") && archive != QLatin1String("doi")) {
        // biblatex links a handle and a JSTOR id as its styles print them;
        // any other archive's id is kept in the note.
        const QString link = archive == QLatin1String("hdl")
                ? QStringLiteral("https://hdl.handle.net/")
                : archive == QLatin1String("jstor")
                ? QStringLiteral("https://www.jstor.org/stable/")
                : QString();
        if (!link.isEmpty()) {
            QList<QUrl> urls = document->urls();
            const QUrl url(link + eprint.trimmed(), QUrl::TolerantMode);
            if (url.isValid() && !urls.contains(url)) {
                urls.append(url);
                document->setUrls(urls);
            }
        } else {
            const QString line
                    = QCoreApplication::translate("BibtexImportPlugin", "E-print: %1")
                              .arg(archive.isEmpty() ? eprint
                                                     : archive + QLatin1Char(' ') + eprint);
            addNoteLine(line);
        }
    }
    document->setFieldValue(DocumentEnums::NoteField, NoteFormatter::fromImportedText(note));
    setText(DocumentEnums::EditionField, QStringLiteral("edition"));
    setText(DocumentEnums::MediumField, QStringLiteral("howpublished"));
    document->setFieldValue(DocumentEnums::LanguageField, language.isEmpty() ? langid : language);

    readLocalFileFields(document, entry, bibtexFilePath);

    const QString tags = text(QStringLiteral("corvanta-tags"));
    if (!tags.isEmpty())
        document->setTags(tags.split(QLatin1Char(','), Qt::SkipEmptyParts));
}

DocumentEnums::Type BibtexImportPlugin::bibtexToDocumentType(const QString &type)
{
    const BibtexImportPluginTables::EntryTypeRow *row
            = BibtexImportPluginTables::entryTypeRow(type);
    return row ? row->type : DocumentEnums::Generic;
}

QString BibtexImportPlugin::bibtexEntryType(const QString &type, const QString &thesisType)
{
    const BibtexImportPluginTables::EntryTypeRow *row
            = BibtexImportPluginTables::entryTypeRow(type);
    if (!row || !row->written)
        return type;
    if (row->type == DocumentEnums::Thesis
        && thesisType.contains(QLatin1String("master"), Qt::CaseInsensitive))
        return QStringLiteral("mastersthesis");
    return QLatin1String(row->written);
}

QString BibtexImportPlugin::documentToBibtexType(DocumentEnums::Type type)
{
    return BibtexImportPluginTables::documentToBibtexTypes().value(type, QStringLiteral("misc"));
}

QList<QStringList> BibtexImportPlugin::toPersonList(const QList<QString> &names,
                                                    QVector<QVariantMap> *spelled,
                                                    QList<NamePartsNotHeld> *notHeld)
{
    QList<QStringList> people;
    people.reserve(names.size());
    if (spelled)
        spelled->clear();
    // The parts a person was written with, where they say more than its
    // plain text.
    const auto keepParts = [spelled](const QStringList &person, const NameParser::BibtexName &name,
                                     bool useprefix, bool plainForm) {
        if (!spelled)
            return;
        SpelledNames::NameParts parts;
        parts.family = BibtexTextDecoder::removeBraces(name.last);
        // Of two parts, the first is the given names.
        parts.given = parts.family.isEmpty() || person.size() == 2
                ? person.value(0)
                : person.mid(0, person.size() - 1).join(QLatin1Char(' '));
        (useprefix ? parts.nonDropping : parts.dropping)
                = BibtexTextDecoder::removeBraces(name.von);
        // BibTeX takes any word in small letters for a particle; the plain
        // form says only what the library's rules read the same way.
        if (plainForm && !parts.nonDropping.isEmpty()) {
            const QVariantMap byRules = DocumentToCiteprocJson::personByRules(
                    {parts.given, parts.nonDropping + QLatin1Char(' ') + parts.family});
            if (byRules.value(QStringLiteral("non-dropping-particle")).toString()
                != parts.nonDropping) {
                spelled->append(QVariantMap());
                return;
            }
        }
        if (!useprefix && !parts.dropping.isEmpty())
            parts.given.chop(parts.dropping.size() + 1);
        parts.suffix = BibtexTextDecoder::removeBraces(name.jr);
        spelled->append(SpelledNames::spellingOf(person, parts));
    };
    // biblatex's extended form: "family=Poussin, given=Charles, prefix=de la",
    // with the per-name options ("useprefix=true",
    // "sortingnamekeytemplatename=snks2") among the parts.
    static const QRegularExpression keyedPart(
            QStringLiteral("^\\s*([A-Za-z][A-Za-z-]*)\\s*=\\s*(.*?)\\s*$"));
    // The options say how a name is sorted, told apart or labelled; any
    // other key is a part of the name in a data model of its own
    // ("patronymic", "cjk").
    const auto isNameOption = [](const QString &key) {
        return key == QLatin1String("useprefix") || key == QLatin1String("nametemplates")
                || key == QLatin1String("uniquename") || key == QLatin1String("uniquelist")
                || key == QLatin1String("uniquepart") || key == QLatin1String("nohashothers")
                || key == QLatin1String("nosortothers")
                || key.endsWith(QLatin1String("templatename"))
                || key.endsWith(QLatin1String("inits"));
    };
    // An option of the whole list stands alone among its names, as biber
    // reads it ("useprefix=true and family=…"): it is no person.
    static const QRegularExpression listOption(
            QStringLiteral("^\\s*([A-Za-z]+)\\s*=\\s*(\\S*)\\s*$"));
    bool listUseprefix = true;
    QList<QString> personNames;
    personNames.reserve(names.size());
    for (const QString &text : names) {
        const QRegularExpressionMatch option = listOption.match(text);
        if (option.hasMatch() && isNameOption(option.captured(1))) {
            if (option.captured(1) == QLatin1String("useprefix"))
                listUseprefix
                        = option.captured(2).compare(QLatin1String("false"), Qt::CaseInsensitive)
                        != 0;
            continue;
        }
        personNames.append(text);
    }
    // DBLP tells people of one name apart by a number after it
    // ("J{\"o}rg M{\"u}ller 0001"); it is no part of the name.
    static const QRegularExpression homonymNumber(QStringLiteral("\\s+0\\d{3}(?=\\s*(,|$))"));
    for (const QString &text : qAsConst(personNames)) {
        QString name = text;
        if (name.contains(QLatin1Char('='))) {
            NameParser::BibtexName keyed;
            bool isKeyed = true;
            bool useprefix = listUseprefix;
            QStringList partsNotHeld;
            for (const QString &piece : keyedPieces(name)) {
                const QRegularExpressionMatch match = keyedPart.match(piece);
                if (!match.hasMatch()) {
                    isKeyed = false;
                    break;
                }
                QString value = match.captured(2);
                if (value.size() >= 2 && value.startsWith(QLatin1Char('{'))
                    && value.endsWith(QLatin1Char('}')))
                    value = value.mid(1, value.size() - 2);
                const QString key = match.captured(1);
                if (key == QLatin1String("family"))
                    keyed.last = value;
                else if (key == QLatin1String("given"))
                    keyed.first = keyed.first.isEmpty() ? value
                                                        : value + QLatin1Char(' ') + keyed.first;
                // A data model's middle names follow the given ones.
                else if (key == QLatin1String("middle"))
                    keyed.first = keyed.first.isEmpty() ? value
                                                        : keyed.first + QLatin1Char(' ') + value;
                else if (key == QLatin1String("prefix"))
                    keyed.von = value;
                else if (key == QLatin1String("suffix"))
                    keyed.jr = value;
                else if (key == QLatin1String("useprefix"))
                    useprefix = value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0;
                else if (!isNameOption(key) && !value.isEmpty() && !partsNotHeld.contains(key))
                    partsNotHeld.append(key);
            }
            // A given name alone is a person too ("given=Madonna").
            if (isKeyed && (!keyed.last.isEmpty() || !keyed.first.isEmpty())) {
                // A prefix that drops from the sorted name goes with the
                // given names, as the library writes it.
                NameParser::BibtexName named = keyed;
                if (!useprefix && !keyed.von.isEmpty() && !keyed.first.isEmpty()) {
                    named.first += QLatin1Char(' ') + keyed.von;
                    named.von.clear();
                }
                QStringList person;
                if (named.last.isEmpty())
                    person << named.first;
                else
                    person = NameParser::bibtexNameToStringList(named);
                for (QString &part : person)
                    part = BibtexTextDecoder::removeBraces(part);
                people.append(person);
                keepParts(person, keyed, useprefix || keyed.first.isEmpty(), false);
                if (notHeld && !partsNotHeld.isEmpty())
                    notHeld->append({BibtexTextDecoder::removeBraces(name.simplified()),
                                     partsNotHeld});
                continue;
            }
        }
        if (name.contains(QLatin1Char('0')))
            name.remove(homonymNumber);
        // The parts are decoded as titles are: what braces were left around
        // commands' arguments, and escaped characters, as text.
        const NameParser::BibtexName parsed = NameParser::parseBibtexName(name);
        QStringList person = NameParser::bibtexNameToStringList(parsed);
        for (QString &part : person)
            part = BibtexTextDecoder::removeBraces(part);
        people.append(person);
        keepParts(person, parsed, true, true);
    }
    return people;
}

void BibtexImportPlugin::resolveCrossReferences(QList<BibtexParser::Entry> &entries)
{
    // Made at the first reference: few files hold one.
    QHash<QString, int> indexByKey;

    // One pass in list order: a forward reference brings the fields its
    // target had before its own reference was resolved.
    for (int i = 0; i < entries.size(); ++i) {
        // biblatex's "xdata" lists entries whose fields count as this
        // entry's own, before those of its "crossref".
        const QString xdata = entries.at(i).fields.value(QStringLiteral("xdata"));
        const QString crossref = entries.at(i).fields.value(QStringLiteral("crossref"));
        if (xdata.isEmpty() && crossref.isEmpty())
            continue;
        QStringList references = xdata.split(QLatin1Char(','), Qt::SkipEmptyParts);
        references.append(crossref);
        for (const QString &reference : qAsConst(references)) {
            if (reference.trimmed().isEmpty())
                continue;
            if (indexByKey.isEmpty()) {
                for (int j = 0; j < entries.size(); ++j)
                    indexByKey.insert(entries.at(j).key, j);
            }
            const auto found = indexByKey.constFind(reference.trimmed());
            if (found != indexByKey.constEnd() && found.value() != i)
                entries[i].importFields(entries.at(found.value()));
        }
    }
}

void BibtexImportPlugin::readLocalFileFields(Document::Pointer document,
                                             const BibtexParser::Entry &entry,
                                             const QString &bibtexFilePath)
{
    QStringList paths;
    const QString localUrl = entry.fields.value(QStringLiteral("local-url"));
    if (!localUrl.isEmpty())
        paths.append(QUrl(localUrl, QUrl::TolerantMode).path(QUrl::FullyDecoded));

    for (const char *name : {"file", "pdf"}) {
        const QString text = entry.fields.value(QLatin1String(name));
        if (text.isEmpty())
            continue;
        for (const QString &path : filePathsFromJabRefFieldText(bibtexFilePath, text)) {
            if (!path.isEmpty())
                paths.append(path);
        }
    }

    const QString senteLink = entry.fields.value(QStringLiteral("sentelink"));
    if (!senteLink.isEmpty()) {
        const QStringList pieces = senteLink.split(QLatin1Char(','));
        if (pieces.size() >= 2) {
            const QByteArray encoded = (pieces.at(0) + QLatin1Char('/') + pieces.at(1)).toLatin1();
            paths.append(QUrl::fromEncoded(encoded, QUrl::TolerantMode).path(QUrl::FullyDecoded));
        }
    }

    setDocumentFilesProperty(document, paths, bibtexFilePath);
}

QStringList BibtexImportPlugin::filePathsFromJabRefFieldText(const QString &bibtexFilePath,
                                                             const QString &text) const
{
    QStringList paths;
    QStringList parts {QString()};
    bool escaped = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\')) {
            // An escaped backslash is a Windows path separator.
            if (escaped)
                parts.last().append(QLatin1Char('/'));
            escaped = !escaped;
            continue;
        }
        if (!escaped && c == QLatin1Char(':')) {
            parts.append(QString());
        } else if (!escaped && c == QLatin1Char(';')) {
            paths.append(filePathFromJabRefFileParts(bibtexFilePath, parts));
            parts = QStringList {QString()};
        } else {
            parts.last().append(c);
        }
        escaped = false;
    }
    paths.append(filePathFromJabRefFileParts(bibtexFilePath, parts));
    return paths;
}

QString BibtexImportPlugin::filePathFromJabRefFileParts(const QString &bibtexFilePath,
                                                        const QStringList &parts) const
{
    if (parts.size() == 1)
        return parts.first();
    if (parts.size() != 3)
        return QString();
    const QString path = parts.at(1);
    if (path.isEmpty() || path.startsWith(QLatin1Char('/')))
        return path;
    // JabRef writes paths beside the file relative to it, and absolute
    // paths with their leading slash escaped away on some platforms.
    const QString besideBibtexFile
            = QFileInfo(bibtexFilePath).absolutePath() + QLatin1Char('/') + path;
    if (!bibtexFilePath.isEmpty() && QFileInfo::exists(besideBibtexFile))
        return path;
    return QLatin1Char('/') + path;
}

void BibtexImportPlugin::setDocumentFilesProperty(Document::Pointer document,
                                                  const QStringList &paths,
                                                  const QString &bibtexFilePath) const
{
    if (paths.isEmpty())
        return;
    QList<DocumentFile> files = document->files();
    for (QString path : paths) {
        if (QFileInfo(path).isRelative() && !QFileInfo::exists(path) && !bibtexFilePath.isEmpty())
            path = QFileInfo(bibtexFilePath).absolutePath() + QLatin1Char('/') + path;
        const DocumentFile file
                = ImportUtilities::createDocumentFile(QFileInfo(path).absoluteFilePath());
        if (file.hash().isEmpty()) {
            LOG << "failed to read" << path;
            continue;
        }
        files.append(file);
    }
    document->setFiles(files);
}
