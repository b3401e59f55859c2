#include "importExport/OvidMedlarsImportPlugin.h"

#include <QBuffer>
#include <QDate>
#include <QLocale>
#include <QObject>
#include <QRegExp>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

#include "importExport/ImportUtilities.h"
#include "importExport/OvidMedlarsFileParser.h"
#include "importExport/RisTextStream.h"
#include "importExport/RisImportPlugin.h"
#include "shared/text/DoiText.h"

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
    // followed by a tag line (two spaces or one before the hyphen) or by a
    // field label with its value indented below tells the format wherever
    // the first one is. Whole files may be indented by a space.
    static const QRegExp recordStart(QStringLiteral(
            "(^|\n)[ \t]*<[0-9]+(\\. ?)?>[ \t]*\r?\n([ \t]*\r?\n)*"
            "([ \t]*[A-Z0-9]{2,4} {1,2}-( |\r?\n)|([ \t]*)[A-Z][A-Za-z ]+:?\r?\n\\6[ \t]+\\S)"));
    const QString head = leadingText(device, 2000);
    return head.contains(QRegExp(QStringLiteral("^<[0-9]+>"))) || head.contains(recordStart);
}

QList<Document::Pointer> OvidMedlarsImportPlugin::importDocuments(ImportJob::Pointer job,
                                                                  QIODevice *device)
{
    // The files are the results of one search: small enough to hold.
    QByteArray bytes;
    if (!readWholeFile(device, job, &bytes))
        return {};
    OvidMedlarsFileParser parser(job);
    const bool relaid = OvidMedlarsFileParser::needsTaggedLayout(bytes);
    if (relaid) {
        // Ovid writes several layouts; the others are brought to the tagged
        // one first, line for line.
        QBuffer source(&bytes);
        source.open(QIODevice::ReadOnly);
        RisTextStream sourceStream(&source);
        QString text;
        while (!sourceStream.atEnd()) {
            text += sourceStream.readLine();
            text += QLatin1Char('\n');
            sourceStream.clearBuffer();
        }
        if (parser.refuseOverflow(sourceStream))
            return {};
        parser.reportEncoding(sourceStream);
        bytes = OvidMedlarsFileParser::taggedLayout(text).toUtf8();
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    RisTextStream stream(&buffer);
    QList<Document::Pointer> documents;
    while (!stream.atEnd()) {
        const RisFileParser::Entry entry = parser.parseEntry(&stream);
        if (!entry.isEmpty())
            documents.append(convertEntryToDocument(entry));
    }
    if (parser.refuseOverflow(stream))
        return {};
    if (!relaid)
        parser.reportEncoding(stream);
    parser.reportTagsLeftOut();
    return documents;
}

QStringList OvidMedlarsImportPlugin::namesWithoutMarkers(const QStringList &names)
{
    // Affiliation markers ("Zhang, Weijia 1,2,+") and degrees ("Peterson
    // FACSM", "Lee, Ann PhD") at a name's end are no part of it. Short runs
    // of capitals stay: in this format they are the initials ("Smith MD").
    static const QRegularExpression marker(
            QStringLiteral("^[0-9,+*#\u2020\u2021\u00a7a-z]*[0-9,+*#\u2020\u2021\u00a7]$"));
    static const QSet<QString> degrees {
            QStringLiteral("PhD"),   QStringLiteral("Ph.D."),  QStringLiteral("MSc"),
            QStringLiteral("BSc"),   QStringLiteral("DPhil"),  QStringLiteral("PharmD"),
            QStringLiteral("MBChB"), QStringLiteral("MPhil"),  QStringLiteral("DrPH"),
            QStringLiteral("ScD"),   QStringLiteral("EdD"),    QStringLiteral("PsyD"),
            QStringLiteral("MBBCh"), QStringLiteral("M.D."),   QStringLiteral("FACSM"),
            QStringLiteral("FACS"),  QStringLiteral("FRCS"),   QStringLiteral("FRCP"),
            QStringLiteral("FRCPC"), QStringLiteral("FACC"),   QStringLiteral("FACP"),
            QStringLiteral("FAHA"),  QStringLiteral("FRACP"),  QStringLiteral("FRCSC"),
            QStringLiteral("MRCP"),  QStringLiteral("MBBS"),   QStringLiteral("FACOG"),
            QStringLiteral("FAAP"),  QStringLiteral("FACEP"),  QStringLiteral("FAAOS"),
            QStringLiteral("FESC"),  QStringLiteral("FCCP"),   QStringLiteral("FASN"),
            QStringLiteral("FRANZCP"), QStringLiteral("FAANS"), QStringLiteral("MRCPsych")};
    // Roles in brackets ("[Inventor, Reprint Author]") follow some names;
    // they may hold the ";" that parts people, so they go first.
    static const QRegularExpression roles(QStringLiteral("\\s*\\[[^\\]]*\\]"));
    // A run of capitals after a second comma is a degree ("Smith, John,
    // MD, MPH"); the initials of "Smith MD" follow no comma.
    static const QRegularExpression capitals(QStringLiteral("^[A-Z][A-Z.]{1,6}$"));
    QStringList cleaned;
    cleaned.reserve(names.size());
    // Some layouts put several people on one line: "Lee, Ann 1; Ek, Bo 2".
    QStringList people;
    for (QString name : names) {
        if (name.contains(QLatin1Char('[')))
            name.remove(roles);
        for (const QString &person : name.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!person.trimmed().isEmpty())
                people.append(person.trimmed());
        }
    }
    for (const QString &name : qAsConst(people)) {
        QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        while (words.size() > 1) {
            QString last = words.last();
            if (last.endsWith(QLatin1Char(',')) && !marker.match(last).hasMatch())
                last.chop(1);
            const int commasBefore = int(std::count_if(
                    words.cbegin(), words.cend() - 1,
                    [](const QString &word) { return word.endsWith(QLatin1Char(',')); }));
            const bool degreeAfterGiven = commasBefore >= 2
                    && words.at(words.size() - 2).endsWith(QLatin1Char(','))
                    && capitals.match(last).hasMatch();
            if (!marker.match(last).hasMatch() && !degrees.contains(last) && !degreeAfterGiven)
                break;
            words.removeLast();
            // The comma before a dropped degree ("Lee, Ann, PhD").
            if (words.last().endsWith(QLatin1Char(',')))
                words.last().chop(1);
        }
        cleaned.append(words.join(QLatin1Char(' ')));
    }
    return cleaned;
}

Document::Pointer
OvidMedlarsImportPlugin::convertEntryToDocument(const RisFileParser::Entry &entry) const
{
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
    QList<QStringList> authors = parsePeople(namesWithoutMarkers(entry.fieldValues(QStringLiteral("FA"))));
    if (authors.isEmpty())
        authors = parsePeople(namesWithoutMarkers(entry.fieldValues(QStringLiteral("AU"))));
    document->setFieldValue(DocumentEnums::AuthorsField, authors);
    document->setFieldValue(DocumentEnums::EditorsField,
                            parsePeople(namesWithoutMarkers(entry.fieldValues(QStringLiteral("ED")))));
    document->setFieldValue(DocumentEnums::InstitutionField, first("IN"));
    document->setFieldValue(DocumentEnums::TitleField, first("TI"));
    document->setFieldValue(DocumentEnums::PublicationField, first("NJ"));
    document->setFieldValue(DocumentEnums::AbstractField, first("AB"));

    // The record brings "doi:" and resolver links to one form itself.
    const QString doi = first("DO");
    document->setFieldValue(DocumentEnums::DoiField, doi.isEmpty() ? first("DI") : doi);

    document->setFieldValue(DocumentEnums::IssnField, first("ES"));
    if (document->fieldValue<QString>(DocumentEnums::IssnField).isEmpty())
        document->setFieldValue(DocumentEnums::IssnField, first("IL"));
    document->setFieldValue(DocumentEnums::CountryField, first("CP"));
    document->setFieldValue(DocumentEnums::LanguageField, first("LG"));
    document->setFieldValue(DocumentEnums::VolumeField, first("VO"));
    document->setFieldValue(DocumentEnums::IssueField, first("IP"));
    const QString pages = first("PG");
    if (!pages.isEmpty())
        document->setFieldValue(DocumentEnums::PagesField,
                                ImportUtilities::convertPageRange(pages));
    document->setFieldValue(DocumentEnums::PublisherField, first("PB"));

    const QDate date = QLocale(QLocale::English).toDate(first("DP"), QStringLiteral("yyyy MMM d"));
    if (date.isValid()) {
        document->setFieldValue(DocumentEnums::YearField, date.year());
        document->setFieldValue(DocumentEnums::MonthField, date.month());
    } else {
        bool ok = false;
        const int year = first("YR").toInt(&ok);
        if (ok) {
            document->setFieldValue(DocumentEnums::YearField, year);
        } else {
            // Some exports give the year only in the source:
            // "June 2015;58(6):688-696" or "58(6):688-696, 2015 Jun.".
            // A number in the volume, issue or pages ("132(17):1690-1699")
            // is never the year.
            static const QRegularExpression yearInSource(
                    QStringLiteral("(?<![-:(0-9A-Za-z])(1[5-9]|20)[0-9]{2}(?![-(0-9A-Za-z])"));
            const QRegularExpressionMatch match = yearInSource.match(first("SO"));
            if (match.hasMatch())
                document->setFieldValue(DocumentEnums::YearField, match.captured(0).toInt());
        }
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
        // Only a resolver link gives a DOI; other links stay links.
        const QString doi = DoiText::normalized(url.toString());
        if (doi.startsWith(QLatin1String("10."))
            && document->fieldValue<QString>(DocumentEnums::DoiField).isEmpty())
            document->setFieldValue(DocumentEnums::DoiField, doi);
    }
    if (!urls.isEmpty())
        document->setUrls(urls);
    return document;
}
