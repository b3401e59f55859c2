#include "importExport/BibtexExportPlugin.h"

#include <QFileInfo>
#include <QIODevice>
#include <QTextStream>
#include <QUrl>

#include <algorithm>

#include "data/BibtexCitationKeys.h"
#include "data/DocumentFile.h"
#include "data/Folder.h"
#include "data/LocalDataStore.h"
#include "importExport/BibtexGenerator.h"
#include "importExport/BibtexImportPlugin.h"
#include "services/database/IDatabaseService.h"
#include "shared/text/NoteFormatter.h"

namespace BibtexExportPluginText {

bool usePublicationAbbreviations()
{
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    auto *local = qobject_cast<LocalDataStore *>(store.data());
    if (!local || !local->settings())
        return false;
    return local->settings()->storedValue(Settings::Bibtex_UsePublicationAbbreviations).toBool();
}

QString entryType(const Document::Pointer &document)
{
    if (document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
                == DocumentEnums::BibTeXImporter
        && !document->sourceType().isEmpty())
        return BibtexImportPlugin::bibtexEntryType(
                document->sourceType(),
                document->fieldValue<QString>(DocumentEnums::UserTypeField));
    return BibtexImportPlugin::documentToBibtexType(document->type());
}

QString institutionFieldName(const QString &type)
{
    if (type == QLatin1String("mastersthesis") || type == QLatin1String("phdthesis"))
        return QStringLiteral("school");
    static const QStringList organizers {"conference", "incollection", "inproceedings", "manual",
                                         "proceedings"};
    return organizers.contains(type) ? QStringLiteral("organization")
                                     : QStringLiteral("institution");
}

QString folderPaths(const Document::Pointer &document)
{
    QStringList paths;
    for (const Folder *folder : document->folders()) {
        QStringList names;
        for (const Folder *step = folder; step; step = step->parentFolder())
            names.prepend(step->name());
        QString path = names.join(QLatin1Char('/'));
        // Commas separate the paths in the field.
        path.remove(QLatin1Char(','));
        if (!path.isEmpty())
            paths.append(path);
    }
    return paths.join(QLatin1Char(','));
}

} // namespace BibtexExportPluginText

BibtexExportPlugin::BibtexExportPlugin()
    : ExportPlugin(QStringLiteral("bibtex"))
{
    setTitle(QStringLiteral("BibTeX"));
    setUrlPattern(QRegExp(QStringLiteral("*.bib"), Qt::CaseInsensitive, QRegExp::Wildcard));
}

BibtexExportPlugin::~BibtexExportPlugin() = default;

void BibtexExportPlugin::generateCitationKeys(QSet<QString> *keys,
                                              const QList<Document::Pointer> &documents) const
{
    for (const Document::Pointer &document : documents) {
        if (!document->fieldValue<QString>(DocumentEnums::CitationKeyField).isEmpty())
            continue;
        document->setFieldValue(DocumentEnums::CitationKeyField,
                                BibtexCitationKeys::generateCitationKey(keys, document));
    }
}

QString BibtexExportPlugin::jabRefStyleFilePath(const QString &path) const
{
    QString result = path.startsWith(QLatin1Char('/')) ? path.mid(1) : path;
    QString escaped;
    escaped.reserve(result.size());
    for (const QChar c : qAsConst(result)) {
        if (c == QLatin1Char(':') || c == QLatin1Char(';') || c == QLatin1Char('\\'))
            escaped.append(QLatin1Char('\\'));
        escaped.append(c);
    }
    return escaped;
}

void BibtexExportPlugin::exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                         const QList<Document::Pointer> &documents,
                                         const QHash<QString, QString> &abbreviations)
{
    BibtexGenerator generator(device);
    if (!m_header.isEmpty()) {
        generator.outputStream() << m_header;
        if (!m_header.endsWith(QLatin1Char('\n')))
            generator.outputStream() << '\n';
    }

    // Generated keys must not repeat a stored key of another document in
    // the same file either, or readers would find one key twice.
    QSet<QString> usedKeys;
    for (const Document::Pointer &document : documents) {
        const QString key = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
        if (!key.isEmpty())
            usedKeys.insert(key);
    }

    // Readers keep one entry per key, so every entry of the file gets a key
    // of its own: a document naming no one still gets one, and a stored key
    // that another document already wrote gets a suffix in the file.
    QSet<QString> writtenKeys;
    int written = 0;
    for (const Document::Pointer &document : documents) {
        if (job && job->isCanceled())
            break;
        QString key = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
        if (key.isEmpty())
            key = BibtexCitationKeys::generateCitationKey(&usedKeys, document);
        if (key.isEmpty())
            key = BibtexCitationKeys::generateKeyWithoutPeople(&usedKeys, document);
        else if (writtenKeys.contains(key))
            key = BibtexCitationKeys::uniqueCitationKey(&usedKeys, key);
        writtenKeys.insert(key);
        generator.writeEntry(entryFor(document, key, generator, abbreviations));

        ++written;
        if (job)
            job->setProgress(int(double(written) / documents.size() * 100), 100);
    }
}

BibtexParser::Entry BibtexExportPlugin::entryFor(const Document::Pointer &document,
                                                 const QString &key,
                                                 const BibtexGenerator &generator,
                                                 const QHash<QString, QString> &abbreviations) const
{
    using namespace BibtexExportPluginText;
    BibtexParser::Entry entry;
    entry.key = key;
    entry.type = entryType(document);

    const auto text = [&document](DocumentEnums::Field field) {
        return document->fieldValue<QString>(field);
    };
    const auto set = [&entry](const char *name, const QString &value) {
        entry.fields.replace(QLatin1String(name), value);
    };
    const NameSpellings spellings = document->nameSpellings();
    // Parts that BibTeX's names cannot say go out in a field of the list's
    // own, which BibTeX readers pass over and the import reads back.
    const auto setPeople = [&](const char *name, DocumentEnums::Field field) {
        const QList<QStringList> list = document->fieldValue<QList<QStringList>>(field);
        QString keyed;
        set(name, generator.formatNames(list, spellings.partsOfList(field, list), &keyed));
        entry.fields.replace(BibtexParser::namePartsField(QLatin1String(name)), keyed);
    };

    set("title", text(DocumentEnums::TitleField));
    set("shorttitle", text(DocumentEnums::ShortTitleField));
    // Neither BibTeX nor biblatex has a field for the title translated, the
    // original publication or the reprint edition: biblatex's origtitle and
    // origpublisher name the original of a translated work, the other way
    // round. They go out under names of their own, which BibTeX passes over
    // and the import reads back.
    set("translatedtitle", text(DocumentEnums::InternationalTitleField));
    set("originalpublication", text(DocumentEnums::OriginalPublicationField));
    set("reprintedition", text(DocumentEnums::ReprintEditionField));
    set("isbn", text(DocumentEnums::IsbnField));
    set("issn", text(DocumentEnums::IssnField));

    QString publication = text(DocumentEnums::PublicationField);
    if (usePublicationAbbreviations())
        publication = abbreviations.value(publication, publication);
    set(entry.type == QLatin1String("article") ? "journal" : "booktitle", publication);

    const int year = document->fieldValue<int>(DocumentEnums::YearField);
    if (year > 0)
        set("year", QString::number(year));
    const int month = document->fieldValue<int>(DocumentEnums::MonthField);
    if (month >= 1 && month <= 12) {
        set("month", BibtexGenerator::monthVariableName(month));
        // The day has no field in BibTeX's own styles; written beside the
        // month, it comes back on import instead of being lost.
        const int day = document->fieldValue<int>(DocumentEnums::DayField);
        if (day >= 1 && day <= 31)
            set("day", QString::number(day));
    }

    set("pages", generator.formatPageRange(text(DocumentEnums::PagesField)));
    set("chapter", text(DocumentEnums::ChapterField));
    set("volume", text(DocumentEnums::VolumeField));
    set("series", text(DocumentEnums::SeriesField));
    const QString seriesNumber = text(DocumentEnums::SeriesNumberField);
    set("number",
        document->type() == DocumentEnums::Report && !seriesNumber.isEmpty()
                ? seriesNumber
                : text(DocumentEnums::IssueField));
    set("type", text(DocumentEnums::UserTypeField));
    setPeople("author", DocumentEnums::AuthorsField);
    setPeople("editor", DocumentEnums::EditorsField);
    setPeople("translator", DocumentEnums::TranslatorsField);
    entry.fields.replace(institutionFieldName(entry.type), text(DocumentEnums::InstitutionField));

    // Any type may hold the date a link was read on (an article's, a
    // manual's); the reader takes it from every entry.
    set("urldate", text(DocumentEnums::DateAccessedField));
    set("address", text(DocumentEnums::CityField));
    set("annote", NoteFormatter::noteToPlainText(text(DocumentEnums::NoteField)));
    set("publisher", text(DocumentEnums::PublisherField));
    set("abstract", text(DocumentEnums::AbstractField));
    set("doi", text(DocumentEnums::DoiField));
    set("howpublished", text(DocumentEnums::MediumField));

    const qulonglong pmid = document->fieldValue<qulonglong>(DocumentEnums::PmidField);
    if (pmid != 0)
        set("pmid", QString::number(pmid));

    const QString arxivId = text(DocumentEnums::ArxivIdField);
    set("arxivId", arxivId);
    if (!arxivId.isEmpty()) {
        set("archivePrefix", QStringLiteral("arXiv"));
        const int slash = arxivId.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            set("primaryClass", arxivId.left(slash));
        set("eprint", slash >= 0 ? arxivId.mid(slash + 1) : arxivId);
    }
    set("edition", text(DocumentEnums::EditionField));

    const QStringList tags = document->tags();
    QStringList keywords = document->keywords() + tags;
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    // Keywords are separated by commas; one that holds a comma is braced,
    // as BibTeX groups text.
    for (QString &keyword : keywords) {
        if (keyword.contains(QLatin1Char(',')))
            keyword = QLatin1Char('{') + keyword + QLatin1Char('}');
    }
    set("keywords", keywords.join(QLatin1Char(',')));
    set("corvanta-tags", tags.join(QLatin1Char(',')));
    set("corvanta-groups", folderPaths(document));

    QStringList urls;
    // The addresses are separated by spaces, so a space inside one stays
    // encoded; otherwise it would read back as two addresses.
    for (const QUrl &url : document->urls())
        urls.append(url.toString().replace(QLatin1Char(' '), QLatin1String("%20")));
    set("url", urls.join(QLatin1Char(' ')));

    QString files;
    for (const DocumentFile &file : document->files()) {
        const QString path = file.localFile().toLocalFile();
        if (!files.isEmpty())
            files += QLatin1Char(';');
        files += QLatin1Char(':') + jabRefStyleFilePath(path) + QLatin1Char(':')
                + QFileInfo(path).suffix();
    }
    set("file", files);
    set("language", text(DocumentEnums::LanguageField));
    return entry;
}
