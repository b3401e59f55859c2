#include "importExport/BibtexExportPlugin.h"

#include <QIODevice>
#include <QMap>
#include <QTextStream>

#include "data/BibtexCitationKeys.h"
#include "data/LocalDataStore.h"
#include "services/database/IDatabaseService.h"
#include "shared/text/ExportUtilities.h"
#include "shared/text/NameParser.h"

namespace BibtexExportPluginText {

QString entryType(const Document::Pointer &document)
{
    if (document->fieldValue<DocumentEnums::Importer>(DocumentEnums::ImporterField)
                == DocumentEnums::BibTeXImporter
        && !document->sourceType().isEmpty())
        return document->sourceType();
    switch (document->type()) {
    case DocumentEnums::JournalArticle:
        return QStringLiteral("article");
    case DocumentEnums::Book:
        return QStringLiteral("book");
    case DocumentEnums::BookSection:
        return QStringLiteral("incollection");
    default:
        return QStringLiteral("misc");
    }
}

QString names(const QList<QStringList> &people)
{
    QStringList formatted;
    for (const QStringList &person : people)
        formatted.append(NameParser::formatName(person, NameParser::BibtexOutput));
    return formatted.join(QLatin1String(" and "));
}

// A capital anywhere asks BibTeX styles to keep the title's case.
QString bracedForCapitals(const QString &text)
{
    for (const QChar c : text) {
        if ((c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c.unicode() > 0x7f && c.category() == QChar::Letter_Uppercase))
            return QLatin1Char('{') + text + QLatin1Char('}');
    }
    return text;
}

bool usePublicationAbbreviations()
{
    const QSharedPointer<DataStore> store = IDatabaseService::instance()->dataStore();
    auto *local = qobject_cast<LocalDataStore *>(store.data());
    if (!local || !local->settings())
        return false;
    return local->settings()->storedValue(Settings::Bibtex_UsePublicationAbbreviations).toBool();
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

void BibtexExportPlugin::exportDocuments(WorkerJob::Pointer job, QIODevice *device,
                                         const QList<Document::Pointer> &documents,
                                         const QHash<QString, QString> &abbreviations)
{
    using namespace BibtexExportPluginText;
    QTextStream out(device);
    out.setCodec("UTF-8");
    if (!m_header.isEmpty()) {
        out << m_header;
        if (!m_header.endsWith(QLatin1Char('\n')))
            out << '\n';
    }

    QSet<QString> usedKeys;
    int written = 0;
    for (const Document::Pointer &document : documents) {
        if (job && job->isCanceled())
            break;
        QString key = document->fieldValue<QString>(DocumentEnums::CitationKeyField);
        if (key.isEmpty())
            key = BibtexCitationKeys::generateCitationKey(&usedKeys, document);
        const QString type = entryType(document);

        // Sorted by name as plain code units, so capitalised names come first.
        QMap<QString, QString> fields;
        fields.insert(QStringLiteral("title"),
                      bracedForCapitals(document->fieldValue<QString>(DocumentEnums::TitleField)));
        fields.insert(QStringLiteral("author"),
                      names(document->fieldValue<QList<QStringList>>(DocumentEnums::AuthorsField)));
        fields.insert(QStringLiteral("editor"),
                      names(document->fieldValue<QList<QStringList>>(DocumentEnums::EditorsField)));
        QString publication = document->fieldValue<QString>(DocumentEnums::PublicationField);
        if (usePublicationAbbreviations())
            publication = abbreviations.value(publication, publication);
        fields.insert(type == QLatin1String("article") ? QStringLiteral("journal")
                                                       : QStringLiteral("booktitle"),
                      publication);
        const int year = document->fieldValue<int>(DocumentEnums::YearField);
        if (year > 0)
            fields.insert(QStringLiteral("year"), QString::number(year));
        fields.insert(QStringLiteral("volume"),
                      document->fieldValue<QString>(DocumentEnums::VolumeField));
        fields.insert(QStringLiteral("pages"),
                      ExportUtilities::cleanPageRange(
                              document->fieldValue<QString>(DocumentEnums::PagesField))
                              .replace(QLatin1Char('-'), QLatin1String("--")));
        fields.insert(QStringLiteral("doi"),
                      document->fieldValue<QString>(DocumentEnums::DoiField));

        out << '@' << type << '{' << key;
        for (auto field = fields.cbegin(); field != fields.cend(); ++field) {
            if (field.value().isEmpty())
                continue;
            const QString value = field.key() == QLatin1String("doi")
                    ? field.value()
                    : ExportUtilities::balanceBibtexBraces(field.value());
            out << ",\n" << field.key() << " = {" << value << '}';
        }
        out << "\n}\n";

        ++written;
        if (job)
            job->setProgress(int(double(written) / documents.size() * 100), 100);
    }
}
