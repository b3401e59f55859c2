#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"

#include <QStringList>
#include <QUrl>

#include "services/farewell/ZoteroItemType.h"
#include "shared/log/ApplicationLog.h"

namespace {

using FarewellRow = FarewellQrvToZoteroMappingsUtil::StockPropertyMapping;
using FarewellDoc = DocumentEnums;

const std::vector<FarewellRow> &farewellTypeRows(DocumentEnums::Type type, bool *known)
{
    static const std::vector<FarewellRow> generic {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::LanguageField, false, "language"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> bill {
            {FarewellDoc::CodeNumberField, false, "billNumber"},
            {FarewellDoc::CodeField, false, "code"},
            {FarewellDoc::PagesField, false, "codePages"},
            {FarewellDoc::CodeVolumeField, false, "codeVolume"},
            {FarewellDoc::PublisherField, false, "legislativeBody"},
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> book {{FarewellDoc::YearField, false, "date"},
                                                {FarewellDoc::EditionField, false, "edition"},
                                                {FarewellDoc::IsbnField, false, "ISBN"},
                                                {FarewellDoc::PagesField, false, "numPages"},
                                                {FarewellDoc::CityField, false, "place"},
                                                {FarewellDoc::PublisherField, false, "publisher"},
                                                {FarewellDoc::SeriesField, false, "series"},
                                                {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> bookSection {
            {FarewellDoc::PublicationField, false, "bookTitle"},
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::EditionField, false, "edition"},
            {FarewellDoc::IsbnField, false, "ISBN"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::SeriesField, false, "series"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> legalCase {
            {FarewellDoc::TitleField, false, "caseName"},
            {FarewellDoc::YearField, false, "dateDecided"},
            {FarewellDoc::PagesField, false, "firstPage"},
            {FarewellDoc::VolumeField, false, "reporterVolume"}};
    static const std::vector<FarewellRow> program {
            {FarewellDoc::PublisherField, false, "company"},
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::RevisionNumberField, false, "versionNumber"}};
    static const std::vector<FarewellRow> proceedings {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::DoiField, false, "DOI"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublicationField, false, "proceedingsTitle"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> encyclopedia {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::EditionField, false, "edition"},
            {FarewellDoc::PublicationField, false, "encyclopediaTitle"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> film {{FarewellDoc::YearField, false, "date"},
                                                {FarewellDoc::PublisherField, false, "distributor"},
                                                {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> hearing {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> journal {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::DoiField, false, "DOI"},
            {FarewellDoc::IssnField, false, "ISSN"},
            {FarewellDoc::IssueField, false, "issue"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::PublicationField, false, "publicationTitle"},
            {FarewellDoc::SeriesField, false, "series"},
            {FarewellDoc::ShortTitleField, false, "shortTitle"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::VolumeField, false, "volume"}};
    static const std::vector<FarewellRow> magazine {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::IssueField, false, "issue"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::PublicationField, false, "publicationTitle"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> newspaper {
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublicationField, false, "publicationTitle"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> patent {
            {FarewellDoc::OwnerField, false, "assignee"},
            {FarewellDoc::PublisherField, false, "issuingAuthority"},
            {FarewellDoc::YearField, false, "issueDate"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::RevisionNumberField, false, "patentNumber"},
            {FarewellDoc::InstitutionField, false, "place"},
            {FarewellDoc::CountryField, false, "country"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> report {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::InstitutionField, false, "institution"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> statute {
            {FarewellDoc::CodeField, false, "code"},
            {FarewellDoc::CodeNumberField, false, "codeNumber"},
            {FarewellDoc::YearField, false, "dateEnacted"},
            {FarewellDoc::TitleField, false, "nameOfAct"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::PublicLawNumberField, false, "publicLawNumber"}};
    static const std::vector<FarewellRow> thesis {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::LanguageField, false, "language"},
            {FarewellDoc::PagesField, false, "numPages"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::UserTypeField, false, "thesisType"},
            {FarewellDoc::InstitutionField, false, "university"}};
    static const std::vector<FarewellRow> broadcast {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::CountryField, false, "place"},
            {FarewellDoc::PublisherField, false, "network"},
            {FarewellDoc::LengthField, false, "runningTime"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> webPage {
            {FarewellDoc::DateAccessedField, false, "accessDate"},
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::PublicationField, false, "websiteTitle"}};
    static const std::vector<FarewellRow> workingPaper {{FarewellDoc::YearField, false, "date"},
                                                        {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> other {{FarewellDoc::TitleField, false, "title"}};

    *known = true;
    switch (type) {
    case FarewellDoc::Generic:
        return generic;
    case FarewellDoc::Bill:
        return bill;
    case FarewellDoc::Book:
        return book;
    case FarewellDoc::BookSection:
        return bookSection;
    case FarewellDoc::Case:
        return legalCase;
    case FarewellDoc::ComputerProgram:
        return program;
    case FarewellDoc::ConferenceProceedings:
        return proceedings;
    case FarewellDoc::EncyclopediaArticle:
        return encyclopedia;
    case FarewellDoc::Film:
        return film;
    case FarewellDoc::Hearing:
        return hearing;
    case FarewellDoc::JournalArticle:
        return journal;
    case FarewellDoc::MagazineArticle:
        return magazine;
    case FarewellDoc::NewspaperArticle:
        return newspaper;
    case FarewellDoc::Patent:
        return patent;
    case FarewellDoc::Report:
        return report;
    case FarewellDoc::Statute:
        return statute;
    case FarewellDoc::Thesis:
        return thesis;
    case FarewellDoc::TelevisionBroadcast:
        return broadcast;
    case FarewellDoc::WebPage:
        return webPage;
    case FarewellDoc::WorkingPaper:
        return workingPaper;
    default:
        break;
    }
    *known = false;
    return other;
}

// The roles the type gives its authors and its editors; an empty role is
// not exported.
struct FarewellCreatorRoles
{
    const char *author;
    const char *editor;
};

FarewellCreatorRoles farewellCreatorRolesOf(DocumentEnums::Type type)
{
    switch (type) {
    case FarewellDoc::NewspaperArticle:
    case FarewellDoc::Thesis:
        return {"author", nullptr};
    case FarewellDoc::ComputerProgram:
        return {"programmer", nullptr};
    case FarewellDoc::Film:
    case FarewellDoc::TelevisionBroadcast:
        return {"director", nullptr};
    default:
        return {"author", "editor"};
    }
}

// A piece of the extra text: the label and the field it is followed by.
struct FarewellExtraPiece
{
    const char *label;
    DocumentEnums::Field field;
};

std::vector<FarewellExtraPiece> farewellExtraPiecesOf(DocumentEnums::Type type, bool *withYear)
{
    *withYear = false;
    switch (type) {
    case FarewellDoc::Generic:
        return {{"Type of Work: ", FarewellDoc::SourceTypeField},
                {"City: ", FarewellDoc::CityField},
                {"DOI: ", FarewellDoc::DoiField}};
    case FarewellDoc::Bill:
        return {{"City: ", FarewellDoc::CityField}};
    case FarewellDoc::Book:
    case FarewellDoc::Case:
    case FarewellDoc::EncyclopediaArticle:
    case FarewellDoc::Hearing:
    case FarewellDoc::Patent:
    case FarewellDoc::Report:
        return {{"DOI: ", FarewellDoc::DoiField}};
    case FarewellDoc::BookSection:
        return {{"DOI: ", FarewellDoc::DoiField}, {"Chapter ", FarewellDoc::ChapterField}};
    case FarewellDoc::ComputerProgram:
    case FarewellDoc::TelevisionBroadcast:
    case FarewellDoc::WebPage:
        return {{"DOI: ", FarewellDoc::DoiField}, {"Pages: ", FarewellDoc::PagesField}};
    case FarewellDoc::ConferenceProceedings:
    case FarewellDoc::JournalArticle:
    case FarewellDoc::NewspaperArticle:
        return {};
    case FarewellDoc::Film:
        return {{"City: ", FarewellDoc::CityField},
                {"DOI: ", FarewellDoc::DoiField},
                {"Pages: ", FarewellDoc::PagesField},
                {"Country: ", FarewellDoc::CountryField}};
    case FarewellDoc::MagazineArticle:
        return {{"City: ", FarewellDoc::CityField}, {"DOI: ", FarewellDoc::DoiField}};
    case FarewellDoc::Statute:
        return {{"City: ", FarewellDoc::CityField},
                {"Publisher: ", FarewellDoc::PublisherField},
                {"Statute Number: ", FarewellDoc::RevisionNumberField}};
    case FarewellDoc::Thesis:
        return {{"DOI: ", FarewellDoc::DoiField}, {"Department: ", FarewellDoc::DepartmentField}};
    case FarewellDoc::WorkingPaper:
        return {{"City: ", FarewellDoc::CityField},
                {"Pages: ", FarewellDoc::PagesField},
                {"Number: ", FarewellDoc::RevisionNumberField}};
    default:
        *withYear = true;
        return {{"City: ", FarewellDoc::CityField},
                {"DOI: ", FarewellDoc::DoiField},
                {"Pages: ", FarewellDoc::PagesField},
                {"Number: ", FarewellDoc::RevisionNumberField}};
    }
}

// A stored value as the text the service's item JSON holds: every field is
// a string there, the year too.
QString farewellFieldText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

QVariantMap farewellCreatorOf(const char *role, const QStringList &person)
{
    QStringList parts;
    for (const QString &part : person) {
        if (!part.trimmed().isEmpty())
            parts.append(part.trimmed());
    }
    if (parts.isEmpty())
        return {};
    const QString lastName = parts.takeLast();
    return {{QStringLiteral("creatorType"), QString::fromLatin1(role)},
            {QStringLiteral("lastName"), lastName},
            {QStringLiteral("firstName"), parts.join(QLatin1Char(' '))}};
}

// What the service keeps beside an item type's fields: never checked
// against the type's field list.
bool isFarewellStructuralProperty(const QString &name)
{
    static const QStringList structural {
            QStringLiteral("itemType"),   QStringLiteral("creators"),
            QStringLiteral("tags"),       QStringLiteral("collections"),
            QStringLiteral("parentItem"), QStringLiteral("note"),
            QStringLiteral("linkMode"),   QStringLiteral("contentType"),
            QStringLiteral("filename")};
    return structural.contains(name);
}

} // namespace

std::pair<bool, QVariantMap>
FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(const Document::Pointer &document)
{
    std::vector<StockPropertyMapping> rows {{FarewellDoc::TypeField, true, "itemType"},
                                            {FarewellDoc::AbstractField, false, "abstractNote"},
                                            {FarewellDoc::AuthorsField, false, "creators"},
                                            {FarewellDoc::KeywordsField, false, "tags"},
                                            {FarewellDoc::UrlsField, false, "url"},
                                            {FarewellDoc::LanguageField, false, "language"}};
    buildTypeSpecificProperties(document, rows);
    return populateResultMap(document, rows);
}

void FarewellQrvToZoteroMappingsUtil::buildTypeSpecificProperties(
        const Document::Pointer &document, std::vector<StockPropertyMapping> &rows)
{
    bool known = false;
    const std::vector<StockPropertyMapping> &typeRows = farewellTypeRows(document->type(), &known);
    if (!known)
        LOG << "Unknown document type";
    rows.insert(rows.end(), typeRows.begin(), typeRows.end());
}

std::pair<bool, QVariantMap>
FarewellQrvToZoteroMappingsUtil::populateResultMap(const Document::Pointer &document,
                                                   std::vector<StockPropertyMapping> &rows)
{
    bool complete = true;
    QVariantMap properties;
    for (const StockPropertyMapping &row : rows) {
        bool present = document->fieldHasValue(row.libraryField);
        // Tags count as much as keywords, and editors are people too: a
        // document with either alone still exports them.
        if (row.libraryField == FarewellDoc::KeywordsField)
            present = present || document->fieldHasValue(FarewellDoc::TagsField);
        else if (row.libraryField == FarewellDoc::AuthorsField)
            present = present || document->fieldHasValue(FarewellDoc::EditorsField);
        if (!present) {
            if (row.isMandatory) {
                LOG << QStringLiteral("Madatory fields missing for Corvanta-Zotero item mapping: ")
                                + document->fieldValue<QString>(FarewellDoc::TitleField);
                complete = false;
            }
            continue;
        }
        QVariant value;
        switch (row.libraryField) {
        case FarewellDoc::TypeField:
            value = docTypeMapping(document);
            break;
        case FarewellDoc::AuthorsField:
            value = creatorListMapping(document);
            break;
        case FarewellDoc::KeywordsField:
            value = tagsMapping(document);
            break;
        case FarewellDoc::UrlsField:
            value = urlsListMapping(document);
            break;
        default:
            value = farewellFieldText(document->fieldValue<QVariant>(row.libraryField));
            break;
        }
        if (value.userType() == QMetaType::QVariantList ? value.toList().isEmpty()
                                                        : value.toString().isEmpty())
            continue;
        properties.insert(QString::fromLatin1(row.zoteroName), value);
    }
    addExtraFields(document, properties);
    return {complete, properties};
}

QString FarewellQrvToZoteroMappingsUtil::docTypeMapping(const Document::Pointer &document)
{
    switch (document->type()) {
    case FarewellDoc::Bill:
        return QStringLiteral("bill");
    case FarewellDoc::Book:
        return QStringLiteral("book");
    case FarewellDoc::BookSection:
        return QStringLiteral("bookSection");
    case FarewellDoc::Case:
        return QStringLiteral("case");
    case FarewellDoc::ComputerProgram:
        return QStringLiteral("computerProgram");
    case FarewellDoc::ConferenceProceedings:
        return QStringLiteral("conferencePaper");
    case FarewellDoc::EncyclopediaArticle:
        return QStringLiteral("encyclopediaArticle");
    case FarewellDoc::Film:
        return QStringLiteral("film");
    case FarewellDoc::Hearing:
        return QStringLiteral("hearing");
    case FarewellDoc::JournalArticle:
        return QStringLiteral("journalArticle");
    case FarewellDoc::MagazineArticle:
        return QStringLiteral("magazineArticle");
    // The service knows this type only in this spelling; any other fails
    // the whole batch the item is sent in.
    case FarewellDoc::NewspaperArticle:
        return QStringLiteral("newspaperArticle");
    case FarewellDoc::Patent:
        return QStringLiteral("patent");
    case FarewellDoc::Report:
        return QStringLiteral("report");
    case FarewellDoc::Statute:
        return QStringLiteral("statute");
    case FarewellDoc::Thesis:
        return QStringLiteral("thesis");
    case FarewellDoc::TelevisionBroadcast:
        return QStringLiteral("tvBroadcast");
    case FarewellDoc::WebPage:
        return QStringLiteral("webpage");
    default:
        return QStringLiteral("document");
    }
}

QVariantList FarewellQrvToZoteroMappingsUtil::creatorListMapping(const Document::Pointer &document)
{
    const FarewellCreatorRoles roles = farewellCreatorRolesOf(document->type());
    QVariantList creators;
    const auto append = [&](const char *role, FarewellDoc::Field field) {
        if (!role)
            return;
        const auto people = document->fieldValue<QList<QStringList>>(field);
        for (const QStringList &person : people) {
            const QVariantMap creator = farewellCreatorOf(role, person);
            if (!creator.isEmpty())
                creators.append(creator);
        }
    };
    append(roles.author, FarewellDoc::AuthorsField);
    append(roles.editor, FarewellDoc::EditorsField);
    return creators;
}

QVariantList FarewellQrvToZoteroMappingsUtil::tagsMapping(const Document::Pointer &document)
{
    QVariantList tags;
    const QStringList words = document->tags() + document->keywords();
    for (const QString &word : words)
        tags.append(QVariantMap {{QStringLiteral("tag"), word}});
    return tags;
}

QString FarewellQrvToZoteroMappingsUtil::urlsListMapping(const Document::Pointer &document)
{
    // The item has one URL: the document's first.
    const QList<QUrl> urls = document->urls();
    return urls.isEmpty() ? QString() : urls.first().toString();
}

void FarewellQrvToZoteroMappingsUtil::addExtraFields(const Document::Pointer &document,
                                                     QVariantMap &properties)
{
    const FarewellDoc::Type type = document->type();
    bool withYear = false;
    const std::vector<FarewellExtraPiece> pieces = farewellExtraPiecesOf(type, &withYear);
    QStringList extra;
    const int year = document->fieldValue<int>(FarewellDoc::YearField);
    if (withYear && year > 0)
        extra.append(QStringLiteral("Year: ") + QString::number(year));
    for (const FarewellExtraPiece &piece : pieces) {
        const QString text = piece.field == FarewellDoc::SourceTypeField
                ? document->sourceType()
                : farewellFieldText(document->fieldValue<QVariant>(piece.field));
        if (!text.isEmpty())
            extra.append(QString::fromLatin1(piece.label) + text);
    }
    if (!extra.isEmpty())
        properties.insert(QStringLiteral("extra"), extra.join(QLatin1String("; ")));

    if (type != FarewellDoc::NewspaperArticle)
        return;
    const int month = document->fieldValue<int>(FarewellDoc::MonthField);
    const int day = document->fieldValue<int>(FarewellDoc::DayField);
    if (!(year > 0 || month > 0 || (day >= 1 && day <= 31)))
        return;
    QString date;
    date += year > 0 ? QString::number(year) + QLatin1Char('-') : QStringLiteral(" -");
    date += month > 0 ? QString::number(month) + QLatin1Char('-') : QStringLiteral(" -");
    if (day > 0)
        date += QString::number(day);
    if (date.endsWith(QLatin1Char('-')))
        date.chop(1);
    properties.insert(QStringLiteral("date"), date);
}

void FarewellQrvToZoteroMappingsUtil::restrictToItemType(QVariantMap &properties,
                                                         const ZoteroItemType &itemType,
                                                         const QString &label)
{
    for (auto it = properties.begin(); it != properties.end();) {
        if (isFarewellStructuralProperty(it.key()) || itemType.hasField(it.key())) {
            ++it;
            continue;
        }
        LOG << QStringLiteral("Zotero export: item type \"%1\" has no field \"%2\"; left out of %3")
                        .arg(itemType.itemType(), it.key(), label);
        it = properties.erase(it);
    }
    const auto creators = properties.find(QStringLiteral("creators"));
    if (creators == properties.end())
        return;
    QVariantList allowed;
    const QVariantList all = creators.value().toList();
    for (const QVariant &creator : all) {
        const QString role = creator.toMap().value(QStringLiteral("creatorType")).toString();
        if (itemType.allowsCreatorType(role)) {
            allowed.append(creator);
        } else {
            LOG << QStringLiteral("Zotero export: item type \"%1\" has no creator type \"%2\"; "
                                  "a creator left out of %3")
                            .arg(itemType.itemType(), role, label);
        }
    }
    if (allowed.isEmpty())
        properties.erase(creators);
    else
        creators.value() = allowed;
}

QString FarewellQrvToZoteroMappingsUtil::noteHtml(const QString &note)
{
    QString text = note;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1String("<m:linebreak/>"), QLatin1String("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.toHtmlEscaped();
    return QStringLiteral("<p>") + lines.join(QLatin1String("<br/>")) + QStringLiteral("</p>");
}
