#include "importExport/ZoteroApiConversionUtils.h"

#include <QDate>
#include <QDateTime>
#include <QMetaEnum>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "importExport/ZoteroImportPlugin.h"
#include "importExport/ZoteroItemMapping.h"
#include "shared/text/DateTime.h"
#include "shared/text/DateUtils.h"

// ZoteroItemMapping, the rules the local reader and this conversion share,
// lives here too: both read a Zotero item's values the same way.

namespace {

using ZoteroField = DocumentEnums;

// Values the library keeps in a field of their own although Zotero's schema
// gives them a base field (a thesis's university is its institution, a
// patent's or a report's number its revision number), and the base fields
// the library has a field for beyond the reader's table. The export writes
// each of them under the same name, so they come back where they went out.
const QHash<QString, DocumentEnums::Field> &zoteroOwnFields()
{
    static const QHash<QString, DocumentEnums::Field> table {
            {QStringLiteral("university"), ZoteroField::InstitutionField},
            {QStringLiteral("medium"), ZoteroField::MediumField},
            {QStringLiteral("status"), ZoteroField::LegalStatusField},
            {QStringLiteral("patentNumber"), ZoteroField::RevisionNumberField},
            {QStringLiteral("versionNumber"), ZoteroField::RevisionNumberField},
            {QStringLiteral("reportNumber"), ZoteroField::RevisionNumberField},
            {QStringLiteral("assignee"), ZoteroField::OwnerField},
            {QStringLiteral("issuingAuthority"), ZoteroField::PublisherField},
            {QStringLiteral("legislativeBody"), ZoteroField::PublisherField},
            {QStringLiteral("thesisType"), ZoteroField::UserTypeField},
            {QStringLiteral("runningTime"), ZoteroField::LengthField},
            {QStringLiteral("billNumber"), ZoteroField::CodeNumberField},
            {QStringLiteral("codeVolume"), ZoteroField::CodeVolumeField},
            {QStringLiteral("publicLawNumber"), ZoteroField::PublicLawNumberField},
            // Labels of "extra" lines the export writes for fields Zotero has
            // no name for.
            {QStringLiteral("department"), ZoteroField::DepartmentField},
            {QStringLiteral("chapter"), ZoteroField::ChapterField},
            {QStringLiteral("typeOfWork"), ZoteroField::SourceTypeField},
    };
    return table;
}

// The field of each item type that the schema maps to the base field
// "type": the kind of work. Read and written under these names alone, never
// through the base field: the web library names the field by its item type,
// and a database's mappings may give "type" to fields of other meanings.
const QHash<QString, QString> &zoteroKindFields()
{
    static const QHash<QString, QString> table {
            {QStringLiteral("document"), QStringLiteral("type")},
            {QStringLiteral("dataset"), QStringLiteral("type")},
            {QStringLiteral("standard"), QStringLiteral("type")},
            {QStringLiteral("report"), QStringLiteral("reportType")},
            {QStringLiteral("thesis"), QStringLiteral("thesisType")},
            {QStringLiteral("film"), QStringLiteral("genre")},
            {QStringLiteral("preprint"), QStringLiteral("genre")},
            {QStringLiteral("webpage"), QStringLiteral("websiteType")},
            {QStringLiteral("blogPost"), QStringLiteral("websiteType")},
            {QStringLiteral("letter"), QStringLiteral("letterType")},
            {QStringLiteral("manuscript"), QStringLiteral("manuscriptType")},
            {QStringLiteral("map"), QStringLiteral("mapType")},
            {QStringLiteral("presentation"), QStringLiteral("presentationType")},
            {QStringLiteral("forumPost"), QStringLiteral("postType")},
    };
    return table;
}

// The type of work a kind field's value goes to; NullField for any other
// field, and for a thesis's type: that is its degree, which the library
// keeps in a field of its own (zoteroOwnFields).
DocumentEnums::Field zoteroKindDocumentField(const QString &fieldName)
{
    static const QSet<QString> names = [] {
        QSet<QString> all;
        for (const QString &name : zoteroKindFields())
            all.insert(name);
        all.remove(QStringLiteral("thesisType"));
        return all;
    }();
    return names.contains(fieldName) ? DocumentEnums::SourceTypeField : DocumentEnums::NullField;
}

// Zotero's base field mappings, the same for every item type that has the
// field (the published schema).
const QHash<QString, QString> &zoteroBaseFields()
{
    static const QHash<QString, QString> table = [] {
        const std::pair<const char *, const char *> groups[] = {
                {"publicationTitle",
                 "bookTitle proceedingsTitle encyclopediaTitle dictionaryTitle websiteTitle "
                 "blogTitle forumTitle programTitle sessionTitle"},
                {"publisher",
                 "company label distributor network studio repository university institution"},
                {"medium",
                 "artworkMedium interviewMedium audioRecordingFormat videoRecordingFormat "
                 "audioFileType format"},
                {"title", "caseName nameOfAct subject"},
                {"date", "dateDecided dateEnacted issueDate"},
                {"volume", "reporterVolume codeVolume"},
                {"pages", "firstPage codePages"},
                {"place", "repositoryLocation"},
                {"type",
                 "genre letterType manuscriptType mapType postType presentationType reportType "
                 "thesisType websiteType"},
                {"number",
                 "billNumber docketNumber documentNumber episodeNumber patentNumber "
                 "publicLawNumber reportNumber identifier archiveID"},
                {"authority", "court issuingAuthority legislativeBody organization"},
        };
        QHash<QString, QString> bases;
        for (const auto &group : groups) {
            const QStringList names = QString::fromLatin1(group.second).split(QLatin1Char(' '));
            for (const QString &name : names)
                bases.insert(name, QString::fromLatin1(group.first));
        }
        return bases;
    }();
    return table;
}

// A label of an "extra" line, lower case without blanks, to the field name
// it stands for.
const QHash<QString, QString> &zoteroExtraLabels()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> labels;
        const auto add = [&labels](const QString &name) { labels.insert(name.toLower(), name); };
        for (const QString &name : ZoteroItemMapping::fieldTable().keys())
            add(name);
        for (const QString &name : zoteroOwnFields().keys())
            add(name);
        // Not the kind fields: in Zotero's "extra" a "type:" line names the
        // item type citation styles see, not a kind of work; a kind comes
        // back from this program's own "Type of Work" label alone.
        for (const QString &name : zoteroBaseFields().keys()) {
            if (zoteroKindDocumentField(name) == DocumentEnums::NullField)
                add(name);
        }
        // The labels the export writes in words of its own.
        labels.insert(QStringLiteral("city"), QStringLiteral("place"));
        labels.insert(QStringLiteral("publication"), QStringLiteral("publicationTitle"));
        labels.insert(QStringLiteral("year"), QStringLiteral("date"));
        labels.insert(QStringLiteral("number"), QStringLiteral("versionNumber"));
        labels.insert(QStringLiteral("statutenumber"), QStringLiteral("versionNumber"));
        return labels;
    }();
    return table;
}

// The whole-word integer value of a date part; 0 when it is no number.
int zoteroDatePart(const QString &part)
{
    bool ok = false;
    const int value = part.toInt(&ok);
    return ok ? value : 0;
}

} // namespace

const QHash<QString, DocumentEnums::Type> &ZoteroItemMapping::typeTable()
{
    static const QHash<QString, DocumentEnums::Type> table {
            {QStringLiteral("note"), DocumentEnums::Generic},
            {QStringLiteral("book"), DocumentEnums::Book},
            {QStringLiteral("bookSection"), DocumentEnums::BookSection},
            {QStringLiteral("journalArticle"), DocumentEnums::JournalArticle},
            {QStringLiteral("magazineArticle"), DocumentEnums::MagazineArticle},
            {QStringLiteral("newspaperArticle"), DocumentEnums::NewspaperArticle},
            {QStringLiteral("thesis"), DocumentEnums::Thesis},
            {QStringLiteral("letter"), DocumentEnums::Generic},
            {QStringLiteral("manuscript"), DocumentEnums::Generic},
            {QStringLiteral("interview"), DocumentEnums::Generic},
            {QStringLiteral("film"), DocumentEnums::Film},
            {QStringLiteral("artwork"), DocumentEnums::Generic},
            {QStringLiteral("webpage"), DocumentEnums::WebPage},
            {QStringLiteral("attachment"), DocumentEnums::Generic},
            {QStringLiteral("report"), DocumentEnums::Report},
            {QStringLiteral("bill"), DocumentEnums::Bill},
            {QStringLiteral("case"), DocumentEnums::Case},
            {QStringLiteral("hearing"), DocumentEnums::Hearing},
            {QStringLiteral("patent"), DocumentEnums::Patent},
            {QStringLiteral("statute"), DocumentEnums::Statute},
            {QStringLiteral("email"), DocumentEnums::Generic},
            {QStringLiteral("map"), DocumentEnums::Generic},
            {QStringLiteral("blogPost"), DocumentEnums::Generic},
            {QStringLiteral("instantMessage"), DocumentEnums::Generic},
            {QStringLiteral("forumPost"), DocumentEnums::Generic},
            {QStringLiteral("audioRecording"), DocumentEnums::Generic},
            {QStringLiteral("tvRecording"), DocumentEnums::TelevisionBroadcast},
            {QStringLiteral("radioBroadcast"), DocumentEnums::Generic},
            {QStringLiteral("podcast"), DocumentEnums::Generic},
            {QStringLiteral("computerProgram"), DocumentEnums::ComputerProgram},
            {QStringLiteral("conferencePaper"), DocumentEnums::ConferenceProceedings},
            {QStringLiteral("document"), DocumentEnums::Generic},
            {QStringLiteral("encyclopediaArticle"), DocumentEnums::EncyclopediaArticle},
            {QStringLiteral("dictionaryEntry"), DocumentEnums::Generic},
    };
    return table;
}

const QHash<QString, DocumentEnums::Field> &ZoteroItemMapping::fieldTable()
{
    static const QHash<QString, DocumentEnums::Field> table {
            {QStringLiteral("url"), DocumentEnums::UrlsField},
            {QStringLiteral("series"), DocumentEnums::SeriesField},
            {QStringLiteral("volume"), DocumentEnums::VolumeField},
            {QStringLiteral("issue"), DocumentEnums::IssueField},
            {QStringLiteral("edition"), DocumentEnums::EditionField},
            {QStringLiteral("place"), DocumentEnums::CityField},
            {QStringLiteral("publisher"), DocumentEnums::PublisherField},
            {QStringLiteral("pages"), DocumentEnums::PagesField},
            {QStringLiteral("ISBN"), DocumentEnums::IsbnField},
            {QStringLiteral("publicationTitle"), DocumentEnums::PublicationField},
            {QStringLiteral("ISSN"), DocumentEnums::IssnField},
            {QStringLiteral("date"), DocumentEnums::YearField},
            {QStringLiteral("section"), DocumentEnums::SectionsField},
            {QStringLiteral("DOI"), DocumentEnums::DoiField},
            {QStringLiteral("accessDate"), DocumentEnums::DateAccessedField},
            {QStringLiteral("seriesTitle"), DocumentEnums::SeriesField},
            {QStringLiteral("seriesNumber"), DocumentEnums::SeriesNumberField},
            {QStringLiteral("institution"), DocumentEnums::InstitutionField},
            {QStringLiteral("code"), DocumentEnums::CodeField},
            {QStringLiteral("session"), DocumentEnums::SessionField},
            {QStringLiteral("committee"), DocumentEnums::CommitteeField},
            {QStringLiteral("legalStatus"), DocumentEnums::LegalStatusField},
            {QStringLiteral("codeNumber"), DocumentEnums::CodeNumberField},
            {QStringLiteral("artworkMedium"), DocumentEnums::MediumField},
            {QStringLiteral("language"), DocumentEnums::LanguageField},
            {QStringLiteral("abstractNote"), DocumentEnums::AbstractField},
            {QStringLiteral("country"), DocumentEnums::CountryField},
            {QStringLiteral("applicationNumber"), DocumentEnums::ApplicationNumberField},
            {QStringLiteral("title"), DocumentEnums::TitleField},
            {QStringLiteral("shortTitle"), DocumentEnums::ShortTitleField},
    };
    return table;
}

DocumentEnums::Type ZoteroItemMapping::documentType(const QString &itemType, Qt::CaseSensitivity cs)
{
    const auto &table = typeTable();
    const auto exact = table.constFind(itemType);
    if (exact != table.constEnd())
        return exact.value();
    // Zotero names its television item type "tvBroadcast": the type
    // table's "tvRecording" stands for it.
    if (itemType.compare(QLatin1String("tvBroadcast"), cs) == 0)
        return DocumentEnums::TelevisionBroadcast;
    if (cs == Qt::CaseSensitive)
        return DocumentEnums::Generic;
    static const QHash<QString, DocumentEnums::Type> folded = [] {
        QHash<QString, DocumentEnums::Type> lower;
        const auto &types = typeTable();
        for (auto it = types.constBegin(); it != types.constEnd(); ++it)
            lower.insert(it.key().toLower(), it.value());
        return lower;
    }();
    return folded.value(itemType.toLower(), DocumentEnums::Generic);
}

DocumentEnums::Type ZoteroItemMapping::documentType(const QString &itemType, const QString &extra,
                                                    Qt::CaseSensitivity cs)
{
    const DocumentEnums::Type type = documentType(itemType, cs);
    const QLatin1String label(documentTypeLabel, int(qstrlen(documentTypeLabel)) - 2);
    if (type != DocumentEnums::Generic || !extra.contains(label, Qt::CaseInsensitive))
        return type;
    const QMetaEnum types = QMetaEnum::fromType<DocumentEnums::Type>();
    const QStringList lines = extra.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0 || line.leftRef(colon).trimmed().compare(label, Qt::CaseInsensitive) != 0)
            continue;
        QString name = line.mid(colon + 1).trimmed();
        name.remove(QLatin1Char(' '));
        for (int i = 0; i < types.keyCount(); ++i) {
            const int value = types.value(i);
            if (value >= DocumentEnums::Bill && value <= DocumentEnums::WorkingPaper
                && name.compare(QLatin1String(types.key(i)), Qt::CaseInsensitive) == 0)
                return DocumentEnums::Type(value);
        }
    }
    return type;
}

DocumentEnums::Field ZoteroItemMapping::typeOwnField(const QString &itemType,
                                                     const QString &fieldName)
{
    // A hearing has a publisher beside its legislative body; a bill's
    // legislative body is its publisher.
    if (fieldName == QLatin1String("legislativeBody") && itemType == QLatin1String("hearing"))
        return DocumentEnums::InstitutionField;
    return DocumentEnums::NullField;
}

QString ZoteroItemMapping::baseFieldName(const QString &fieldName)
{
    return zoteroBaseFields().value(fieldName);
}

QString ZoteroItemMapping::kindFieldName(const QString &itemType)
{
    return zoteroKindFields().value(itemType);
}

DocumentEnums::Field ZoteroItemMapping::documentField(const QString &fieldName,
                                                      const QString &baseName)
{
    const DocumentEnums::Field kind = zoteroKindDocumentField(fieldName);
    if (kind != DocumentEnums::NullField)
        return kind;
    for (const QString &name : {fieldName, baseName}) {
        if (name.isEmpty())
            continue;
        const auto own = zoteroOwnFields().constFind(name);
        if (own != zoteroOwnFields().constEnd())
            return own.value();
        const auto field = fieldTable().constFind(name);
        if (field != fieldTable().constEnd())
            return field.value();
    }
    return DocumentEnums::NullField;
}

DocumentEnums::Field ZoteroItemMapping::peopleField(const QString &creatorType)
{
    if (creatorType == QLatin1String("translator"))
        return DocumentEnums::TranslatorsField;
    if (creatorType == QLatin1String("editor"))
        return DocumentEnums::EditorsField;
    return DocumentEnums::AuthorsField;
}

bool ZoteroItemMapping::readDate(const QString &text, DateForm form, int *year, int *month,
                                 int *day)
{
    *year = 0;
    *month = 0;
    *day = 0;
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    if (form == DateForm::Stored) {
        // "yyyy-mm-dd typed text", the parts Zotero did not find written 00;
        // a year and month alone keep the month.
        const QStringList parts = words.first().split(QLatin1Char('-'));
        if (parts.size() < 2)
            return false;
        *year = zoteroDatePart(parts.at(0));
        *month = zoteroDatePart(parts.at(1));
        if (parts.size() > 2)
            *day = zoteroDatePart(parts.at(2));
        return true;
    }
    // Written: "2001", "2001-03" or "2001-03-14" as the export writes them,
    // ISO 8601 with a time, or free text ("March 2001").
    static const QRegularExpression numeric(
            QStringLiteral("^(\\d{1,4})(?:-(\\d{1,2}))?(?:-(\\d{1,2}))?$"));
    const QString trimmed = text.trimmed();
    const QRegularExpressionMatch match = numeric.match(trimmed);
    if (match.hasMatch()) {
        *year = match.captured(1).toInt();
        const int m = match.captured(2).toInt();
        if (m >= 1 && m <= 12) {
            *month = m;
            const int d = match.captured(3).toInt();
            if (d >= 1 && d <= 31)
                *day = d;
        }
        return *year > 0;
    }
    if (trimmed.size() > 10 && trimmed.at(4) == QLatin1Char('-')
        && trimmed.at(10) == QLatin1Char('T')) {
        const QDateTime iso = DateUtils::fromISO8601(trimmed);
        if (iso.isValid()) {
            *year = iso.date().year();
            *month = iso.date().month();
            *day = iso.date().day();
            return true;
        }
    }
    const DateTime free = DateUtils::fromFreeText(trimmed);
    if (!free.isYearValid() || free.year() <= 0)
        return false;
    *year = free.year();
    if (free.isMonthValid() && free.month() >= 1 && free.month() <= 12) {
        *month = free.month();
        if (free.isDayValid() && free.day() >= 1 && free.day() <= 31)
            *day = free.day();
    }
    return true;
}

QList<QPair<QString, QString>> ZoteroItemMapping::labelledExtraFields(const QString &extra)
{
    QList<QPair<QString, QString>> fields;
    const QStringList lines = extra.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon <= 0)
            continue;
        QString label = line.left(colon).trimmed();
        const QString value = line.mid(colon + 1).trimmed();
        if (value.isEmpty())
            continue;
        label.remove(QLatin1Char(' '));
        const auto name = zoteroExtraLabels().constFind(label.toLower());
        if (name != zoteroExtraLabels().constEnd())
            fields.append({name.value(), value});
    }
    return fields;
}
namespace {

using ZoteroTextGetter = QString (ZoteroApiItemData::*)() const;

// A text value of the item's data that the field rules take, with the
// getter that reads it.
struct ZoteroTextValue
{
    QString name;
    ZoteroTextGetter getter;
};

// Every text value of the record whose name or base field the library has
// a field for, in the record's order; the rest (keys, versions, an
// attachment's file) are the sync's business.
const std::vector<ZoteroTextValue> &zoteroTextValues()
{
#define ZOTERO_TEXT_VALUE_String(key, acc) {QStringLiteral(key), &ZoteroApiItemData::acc},
#define ZOTERO_TEXT_VALUE_Int(key, acc)
#define ZOTERO_TEXT_VALUE_List(key, acc)
#define ZOTERO_TEXT_VALUE(key, acc, Acc, Kind, T, Req) ZOTERO_TEXT_VALUE_##Kind(key, acc)
    static const std::vector<ZoteroTextValue> values = [] {
        const std::vector<ZoteroTextValue> all {ZOTERO_API_ITEM_DATA_FIELDS(ZOTERO_TEXT_VALUE)};
        std::vector<ZoteroTextValue> taken;
        for (const ZoteroTextValue &value : all) {
            const QString base = ZoteroItemMapping::baseFieldName(value.name);
            if (value.name == QLatin1String("url") || value.name == QLatin1String("numPages")
                || value.name == QLatin1String("date") || base == QLatin1String("date")
                || ZoteroItemMapping::documentField(value.name, base) != DocumentEnums::NullField)
                taken.push_back(value);
        }
        return taken;
    }();
#undef ZOTERO_TEXT_VALUE
#undef ZOTERO_TEXT_VALUE_List
#undef ZOTERO_TEXT_VALUE_Int
#undef ZOTERO_TEXT_VALUE_String
    return values;
}

// A person is its given names, then its last name, as the local reader
// makes one; a creator given by a single "name" (an organisation) is that
// one literal name.
QStringList zoteroPerson(const ZoteroApiCreator &creator)
{
    if (creator.firstname().isEmpty() && creator.lastname().isEmpty() && !creator.name().isEmpty())
        return {creator.name()};
    return ZoteroImportPlugin::nameParts(creator.firstname(), creator.lastname());
}

} // namespace

Document::Pointer ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(const ZoteroApiItem &item)
{
    return zoteroDocumentItemToCorvanta(item.data());
}

Document::Pointer
ZoteroApiConversionUtils::zoteroDocumentItemToCorvanta(const ZoteroApiItemData &data)
{
    ZoteroNewRecordFields fields;
    const QString itemType = data.itemtype();
    const QString extra = data.extra();
    fields.set(DocumentEnums::TypeField,
               QVariant::fromValue(
                       ZoteroItemMapping::documentType(itemType, extra, Qt::CaseInsensitive)));
    // An item that carries "pages", even empty, takes no number of pages.
    const bool withPages = data.pagesHasValue();
    for (const ZoteroTextValue &value : zoteroTextValues()) {
        if (withPages && value.getter == &ZoteroApiItemData::numpages)
            continue;
        const QString text = (data.*value.getter)();
        if (!text.isEmpty())
            ZoteroFieldRules::apply(fields, value.name, text, ZoteroItemMapping::DateForm::Written,
                                    QString(), ZoteroFieldRules::Source::Field, itemType);
    }
    ZoteroFieldRules::applyExtra(fields, extra, itemType);

    // Every creator counts as the local reader counts it: editors and
    // translators apart, every other role among the authors.
    QList<QStringList> authors;
    QList<QStringList> editors;
    QList<QStringList> translators;
    for (const ZoteroApiCreator &creator : data.creators()) {
        switch (ZoteroItemMapping::peopleField(creator.creatortype())) {
        case DocumentEnums::EditorsField:
            editors.append(zoteroPerson(creator));
            break;
        case DocumentEnums::TranslatorsField:
            translators.append(zoteroPerson(creator));
            break;
        default:
            authors.append(zoteroPerson(creator));
            break;
        }
    }
    fields.set(DocumentEnums::AuthorsField, QVariant::fromValue(authors));
    fields.set(DocumentEnums::EditorsField, QVariant::fromValue(editors));
    fields.set(DocumentEnums::TranslatorsField, QVariant::fromValue(translators));

    fields.set(DocumentEnums::AddedField, DateUtils::fromISO8601(data.dateadded()));
    fields.set(DocumentEnums::ImporterField, static_cast<int>(DocumentEnums::ZoteroApiImporter));

    const QList<QUrl> urls = fields.urls();
    Document::Pointer document = Document::create(QString(), std::move(fields.values()));

    // A tag Zotero added automatically is a keyword here, as the export
    // sends keywords.
    QStringList tags;
    QStringList keywords;
    for (const ZoteroApiTag &tag : data.tags())
        (tag.type() == 1 ? keywords : tags).append(tag.tag());
    document->setTags(tags);
    if (!keywords.isEmpty())
        document->setKeywords(keywords);
    if (!urls.isEmpty())
        document->setUrls(urls);
    return document;
}

const QList<DocumentEnums::Field> &ZoteroApiConversionUtils::convertedFields()
{
    using E = DocumentEnums;
    static const QList<E::Field> fields = [] {
        QList<E::Field> all {E::TypeField,        E::TagsField,          E::KeywordsField,
                             E::AuthorsField,     E::EditorsField,       E::TranslatorsField,
                             E::ImporterField,    E::YearField,          E::MonthField,
                             E::DayField,         E::DepartmentField,    E::MediumField,
                             E::LegalStatusField, E::RevisionNumberField, E::SourceTypeField};
        for (E::Field field : ZoteroItemMapping::fieldTable())
            all.append(field);
        for (const char *name : {"university", "assignee", "thesisType", "runningTime",
                                 "billNumber", "codeVolume", "publicLawNumber"})
            all.append(ZoteroItemMapping::documentField(QString::fromLatin1(name)));
        all.removeAll(E::UrlsField);
        std::sort(all.begin(), all.end());
        all.erase(std::unique(all.begin(), all.end()), all.end());
        return all;
    }();
    return fields;
}