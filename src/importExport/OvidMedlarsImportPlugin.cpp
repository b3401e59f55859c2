#include "importExport/OvidMedlarsImportPlugin.h"

#include <QDate>
#include <QLocale>
#include <QObject>
#include <QRegExp>
#include <QUrl>

#include "importExport/OvidMedlarsFileParser.h"
#include "importExport/RisTextStream.h"
#include "importExport/RisImportPlugin.h"

namespace OvidMedlarsImport {

// The DOI resolver whose links carry a document's DOI as their path.
const char doiResolverPrefix[] = "https://doi.org/";
const char doiResolverHost[] = "doi.org";

QString doiFromResolverUrl(const QUrl &url)
{
    return url.path(QUrl::FullyDecoded).mid(1);
}

} // namespace OvidMedlarsImport

OvidMedlarsImportPlugin::OvidMedlarsImportPlugin()
    : ImportPlugin(QStringLiteral("ovid-medlars"))
{
    setTitle(QObject::tr("Ovid - Reprint, Medlars Format"));
}

OvidMedlarsImportPlugin::~OvidMedlarsImportPlugin() = default;

int OvidMedlarsImportPlugin::steps() const
{
    return 1;
}

bool OvidMedlarsImportPlugin::canImportFrom(QIODevice *device) const
{
    // Exports often open with a header of the search; a record-number line
    // followed by a tag line tells the format wherever the first one is.
    static const QRegExp recordStart(QStringLiteral("(^|\n)<[0-9]+(\\. ?)?>\r?\n[A-Z0-9]{2}  -"));
    const QString head = leadingText(device, 2000);
    return head.contains(QRegExp(QStringLiteral("^<[0-9]+>"))) || head.contains(recordStart);
}

QList<Document::Pointer> OvidMedlarsImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                  QIODevice *device)
{
    return importTaggedLineEntries<OvidMedlarsFileParser>(
            job, device,
            [this](const RisFileParser::Entry &entry) { return convertEntryToDocument(entry); });
}

Document::Pointer
OvidMedlarsImportPlugin::convertEntryToDocument(const RisFileParser::Entry &entry) const
{
    using namespace OvidMedlarsImport;
    const auto parsePeople = &RisImportPlugin::parsePeople;
    Document::Pointer document = Document::create();
    document->setFieldValue(DocumentEnums::ImporterField,
                            QVariant::fromValue(DocumentEnums::RisImporter));
    const auto first = [&entry](const char *tag) { return entry.firstValue(QLatin1String(tag)); };

    if (first("ST") == QLatin1String("MEDLINE")) {
        bool ok = false;
        const qulonglong pmid = first("UI").toULongLong(&ok);
        if (ok)
            document->setFieldValue(DocumentEnums::PmidField, pmid);
    }
    QList<QStringList> authors = parsePeople(entry.fieldValues(QStringLiteral("FA")));
    if (authors.isEmpty())
        authors = parsePeople(entry.fieldValues(QStringLiteral("AU")));
    document->setFieldValue(DocumentEnums::AuthorsField, authors);
    document->setFieldValue(DocumentEnums::EditorsField,
                            parsePeople(entry.fieldValues(QStringLiteral("ED"))));
    document->setFieldValue(DocumentEnums::InstitutionField, first("IN"));
    document->setFieldValue(DocumentEnums::TitleField, first("TI"));
    document->setFieldValue(DocumentEnums::PublicationField, first("NJ"));
    document->setFieldValue(DocumentEnums::AbstractField, first("AB"));

    QString doi = first("DO");
    if (doi.contains(QLatin1String(doiResolverPrefix), Qt::CaseInsensitive))
        doi = doiFromResolverUrl(QUrl(doi, QUrl::TolerantMode));
    document->setFieldValue(DocumentEnums::DoiField, doi);

    document->setFieldValue(DocumentEnums::IssnField, first("ES"));
    if (document->fieldValue<QString>(DocumentEnums::IssnField).isEmpty())
        document->setFieldValue(DocumentEnums::IssnField, first("IL"));
    document->setFieldValue(DocumentEnums::CountryField, first("CP"));
    document->setFieldValue(DocumentEnums::LanguageField, first("LG"));

    const QDate date = QLocale(QLocale::English).toDate(first("DP"), QStringLiteral("yyyy MMM d"));
    if (date.isValid()) {
        document->setFieldValue(DocumentEnums::YearField, date.year());
        document->setFieldValue(DocumentEnums::MonthField, date.month());
    } else {
        bool ok = false;
        const int year = first("YR").toInt(&ok);
        if (ok)
            document->setFieldValue(DocumentEnums::YearField, year);
    }

    const QString publicationType = first("PT");
    document->setSourceType(publicationType);
    if (publicationType.contains(QLatin1String("Journal"), Qt::CaseInsensitive)
        || publicationType.contains(QLatin1String("Article"), Qt::CaseInsensitive))
        document->setType(DocumentEnums::JournalArticle);

    QList<QUrl> urls;
    static const QRegExp link(QStringLiteral("([a-z]+://[^ \n]+)"));
    for (const QString &value : entry.fieldValues(QStringLiteral("EL"))) {
        QRegExp matcher(link);
        for (int at = matcher.indexIn(value); at >= 0;
             at = matcher.indexIn(value, at + matcher.matchedLength()))
            urls.append(QUrl(matcher.cap(1), QUrl::TolerantMode));
    }
    const QString extraLink = first("XL");
    if (!extraLink.isEmpty())
        urls.append(QUrl(extraLink, QUrl::TolerantMode));
    for (const QString &value : entry.fieldValues(QStringLiteral("UR")))
        urls.append(QUrl(value, QUrl::TolerantMode));

    for (const QUrl &url : qAsConst(urls)) {
        if (url.host() == QLatin1String(doiResolverHost)
            && document->fieldValue<QString>(DocumentEnums::DoiField).isEmpty())
            document->setFieldValue(DocumentEnums::DoiField, doiFromResolverUrl(url));
    }
    if (!urls.isEmpty())
        document->setUrls(urls);
    return document;
}
