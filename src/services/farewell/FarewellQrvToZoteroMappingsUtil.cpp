#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"

#include <QStringList>
#include <QUrl>

#include "services/farewell/ZoteroItemType.h"
#include "shared/log/ApplicationLog.h"

namespace {

using Mapping = FarewellQrvToZoteroMappingsUtil::StockPropertyMapping;
using Doc = DocumentEnums;

const std::vector<Mapping> &zoteroTypeRows(DocumentEnums::Type type, bool *known)
{
    static const std::vector<Mapping> generic {{Doc::YearField, false, "date"},
                                               {Doc::LanguageField, false, "language"},
                                               {Doc::PublisherField, false, "publisher"},
                                               {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> bill {{Doc::CodeNumberField, false, "billNumber"},
                                            {Doc::CodeField, false, "code"},
                                            {Doc::PagesField, false, "codePages"},
                                            {Doc::CodeVolumeField, false, "codeVolume"},
                                            {Doc::PublisherField, false, "legislativeBody"},
                                            {Doc::YearField, false, "date"},
                                            {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> book {
            {Doc::YearField, false, "date"},     {Doc::EditionField, false, "edition"},
            {Doc::IsbnField, false, "ISBN"},     {Doc::PagesField, false, "numPages"},
            {Doc::CityField, false, "place"},    {Doc::PublisherField, false, "publisher"},
            {Doc::SeriesField, false, "series"}, {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> bookSection {{Doc::PublicationField, false, "bookTitle"},
                                                   {Doc::YearField, false, "date"},
                                                   {Doc::EditionField, false, "edition"},
                                                   {Doc::IsbnField, false, "ISBN"},
                                                   {Doc::PagesField, false, "pages"},
                                                   {Doc::CityField, false, "place"},
                                                   {Doc::PublisherField, false, "publisher"},
                                                   {Doc::SeriesField, false, "series"},
                                                   {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> legalCase {{Doc::TitleField, false, "caseName"},
                                                 {Doc::YearField, false, "dateDecided"},
                                                 {Doc::PagesField, false, "firstPage"},
                                                 {Doc::VolumeField, false, "reporterVolume"}};
    static const std::vector<Mapping> program {{Doc::PublisherField, false, "company"},
                                               {Doc::YearField, false, "date"},
                                               {Doc::CityField, false, "place"},
                                               {Doc::TitleField, false, "title"},
                                               {Doc::RevisionNumberField, false, "versionNumber"}};
    static const std::vector<Mapping> proceedings {
            {Doc::YearField, false, "date"},
            {Doc::DoiField, false, "DOI"},
            {Doc::PagesField, false, "pages"},
            {Doc::CityField, false, "place"},
            {Doc::PublicationField, false, "proceedingsTitle"},
            {Doc::PublisherField, false, "publisher"},
            {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> encyclopedia {
            {Doc::YearField, false, "date"},
            {Doc::EditionField, false, "edition"},
            {Doc::PublicationField, false, "encyclopediaTitle"},
            {Doc::PagesField, false, "pages"},
            {Doc::CityField, false, "place"},
            {Doc::PublisherField, false, "publisher"},
            {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> film {{Doc::YearField, false, "date"},
                                            {Doc::PublisherField, false, "distributor"},
                                            {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> hearing {{Doc::YearField, false, "date"},
                                               {Doc::PagesField, false, "pages"},
                                               {Doc::CityField, false, "place"},
                                               {Doc::PublisherField, false, "publisher"},
                                               {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> journal {
            {Doc::YearField, false, "date"},     {Doc::DoiField, false, "DOI"},
            {Doc::IssnField, false, "ISSN"},     {Doc::IssueField, false, "issue"},
            {Doc::PagesField, false, "pages"},   {Doc::PublicationField, false, "publicationTitle"},
            {Doc::SeriesField, false, "series"}, {Doc::ShortTitleField, false, "shortTitle"},
            {Doc::TitleField, false, "title"},   {Doc::VolumeField, false, "volume"}};
    static const std::vector<Mapping> magazine {{Doc::YearField, false, "date"},
                                                {Doc::IssueField, false, "issue"},
                                                {Doc::PagesField, false, "pages"},
                                                {Doc::PublicationField, false, "publicationTitle"},
                                                {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> newspaper {{Doc::PagesField, false, "pages"},
                                                 {Doc::CityField, false, "place"},
                                                 {Doc::PublicationField, false, "publicationTitle"},
                                                 {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> patent {{Doc::OwnerField, false, "assignee"},
                                              {Doc::PublisherField, false, "issuingAuthority"},
                                              {Doc::YearField, false, "issueDate"},
                                              {Doc::PagesField, false, "pages"},
                                              {Doc::RevisionNumberField, false, "patentNumber"},
                                              {Doc::InstitutionField, false, "place"},
                                              {Doc::CountryField, false, "country"},
                                              {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> report {{Doc::YearField, false, "date"},
                                              {Doc::InstitutionField, false, "institution"},
                                              {Doc::PagesField, false, "pages"},
                                              {Doc::CityField, false, "place"},
                                              {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> statute {
            {Doc::CodeField, false, "code"},
            {Doc::CodeNumberField, false, "codeNumber"},
            {Doc::YearField, false, "dateEnacted"},
            {Doc::TitleField, false, "nameOfAct"},
            {Doc::PagesField, false, "pages"},
            {Doc::PublicLawNumberField, false, "publicLawNumber"}};
    static const std::vector<Mapping> thesis {{Doc::YearField, false, "date"},
                                              {Doc::LanguageField, false, "language"},
                                              {Doc::PagesField, false, "numPages"},
                                              {Doc::TitleField, false, "title"},
                                              {Doc::UserTypeField, false, "thesisType"},
                                              {Doc::InstitutionField, false, "university"}};
    static const std::vector<Mapping> broadcast {{Doc::YearField, false, "date"},
                                                 {Doc::CountryField, false, "place"},
                                                 {Doc::PublisherField, false, "network"},
                                                 {Doc::LengthField, false, "runningTime"},
                                                 {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> webPage {{Doc::DateAccessedField, false, "accessDate"},
                                               {Doc::YearField, false, "date"},
                                               {Doc::TitleField, false, "title"},
                                               {Doc::PublicationField, false, "websiteTitle"}};
    static const std::vector<Mapping> workingPaper {{Doc::YearField, false, "date"},
                                                    {Doc::TitleField, false, "title"}};
    static const std::vector<Mapping> other {{Doc::TitleField, false, "title"}};

    *known = true;
    switch (type) {
    case Doc::Generic:
        return generic;
    case Doc::Bill:
        return bill;
    case Doc::Book:
        return book;
    case Doc::BookSection:
        return bookSection;
    case Doc::Case:
        return legalCase;
    case Doc::ComputerProgram:
        return program;
    case Doc::ConferenceProceedings:
        return proceedings;
    case Doc::EncyclopediaArticle:
        return encyclopedia;
    case Doc::Film:
        return film;
    case Doc::Hearing:
        return hearing;
    case Doc::JournalArticle:
        return journal;
    case Doc::MagazineArticle:
        return magazine;
    case Doc::NewspaperArticle:
        return newspaper;
    case Doc::Patent:
        return patent;
    case Doc::Report:
        return report;
    case Doc::Statute:
        return statute;
    case Doc::Thesis:
        return thesis;
    case Doc::TelevisionBroadcast:
        return broadcast;
    case Doc::WebPage:
        return webPage;
    case Doc::WorkingPaper:
        return workingPaper;
    default:
        break;
    }
    *known = false;
    return other;
}

// The roles the type gives its authors and its editors; an empty role is
// not exported.
struct ZoteroCreatorRoles
{
    const char *author;
    const char *editor;
};

ZoteroCreatorRoles zoteroCreatorRolesOf(DocumentEnums::Type type)
{
    switch (type) {
    case Doc::NewspaperArticle:
    case Doc::Thesis:
        return {"author", nullptr};
    case Doc::ComputerProgram:
        return {"programmer", nullptr};
    case Doc::Film:
    case Doc::TelevisionBroadcast:
        return {"director", nullptr};
    default:
        return {"author", "editor"};
    }
}

// A piece of the extra text: the label and the field it is followed by.
struct ZoteroExtraPiece
{
    const char *label;
    DocumentEnums::Field field;
};

std::vector<ZoteroExtraPiece> zoteroExtraPiecesOf(DocumentEnums::Type type, bool *withYear)
{
    *withYear = false;
    switch (type) {
    case Doc::Generic:
        return {{"Type of Work: ", Doc::SourceTypeField},
                {"City: ", Doc::CityField},
                {"DOI: ", Doc::DoiField}};
    case Doc::Bill:
        return {{"City: ", Doc::CityField}};
    case Doc::Book:
    case Doc::Case:
    case Doc::EncyclopediaArticle:
    case Doc::Hearing:
    case Doc::Patent:
    case Doc::Report:
        return {{"DOI: ", Doc::DoiField}};
    case Doc::BookSection:
        return {{"DOI: ", Doc::DoiField}, {"Chapter ", Doc::ChapterField}};
    case Doc::ComputerProgram:
    case Doc::TelevisionBroadcast:
    case Doc::WebPage:
        return {{"DOI: ", Doc::DoiField}, {"Pages: ", Doc::PagesField}};
    case Doc::ConferenceProceedings:
    case Doc::JournalArticle:
    case Doc::NewspaperArticle:
        return {};
    case Doc::Film:
        return {{"City: ", Doc::CityField},
                {"DOI: ", Doc::DoiField},
                {"Pages: ", Doc::PagesField},
                {"Country: ", Doc::CountryField}};
    case Doc::MagazineArticle:
        return {{"City: ", Doc::CityField}, {"DOI: ", Doc::DoiField}};
    case Doc::Statute:
        return {{"City: ", Doc::CityField},
                {"Publisher: ", Doc::PublisherField},
                {"Statute Number: ", Doc::RevisionNumberField}};
    case Doc::Thesis:
        return {{"DOI: ", Doc::DoiField}, {"Department: ", Doc::DepartmentField}};
    case Doc::WorkingPaper:
        return {{"City: ", Doc::CityField},
                {"Pages: ", Doc::PagesField},
                {"Number: ", Doc::RevisionNumberField}};
    default:
        *withYear = true;
        return {{"City: ", Doc::CityField},
                {"DOI: ", Doc::DoiField},
                {"Pages: ", Doc::PagesField},
                {"Number: ", Doc::RevisionNumberField}};
    }
}

// A stored value as the text the service's item JSON holds: every field is
// a string there, the year too.
QString zoteroFieldText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

QVariantMap zoteroCreator(const char *role, const QStringList &person)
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
bool isZoteroStructuralProperty(const QString &name)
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
    std::vector<StockPropertyMapping> rows {
            {Doc::TypeField, true, "itemType"},     {Doc::AbstractField, false, "abstractNote"},
            {Doc::AuthorsField, false, "creators"}, {Doc::KeywordsField, false, "tags"},
            {Doc::UrlsField, false, "url"},         {Doc::LanguageField, false, "language"}};
    buildTypeSpecificProperties(document, rows);
    return populateResultMap(document, rows);
}

void FarewellQrvToZoteroMappingsUtil::buildTypeSpecificProperties(
        const Document::Pointer &document, std::vector<StockPropertyMapping> &rows)
{
    bool known = false;
    const std::vector<StockPropertyMapping> &typeRows = zoteroTypeRows(document->type(), &known);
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
        if (row.libraryField == Doc::KeywordsField)
            present = present || document->fieldHasValue(Doc::TagsField);
        else if (row.libraryField == Doc::AuthorsField)
            present = present || document->fieldHasValue(Doc::EditorsField);
        if (!present) {
            if (row.isMandatory) {
                LOG << QStringLiteral("Madatory fields missing for Corvanta-Zotero item mapping: ")
                                + document->fieldValue<QString>(Doc::TitleField);
                complete = false;
            }
            continue;
        }
        QVariant value;
        switch (row.libraryField) {
        case Doc::TypeField:
            value = docTypeMapping(document);
            break;
        case Doc::AuthorsField:
            value = creatorListMapping(document);
            break;
        case Doc::KeywordsField:
            value = tagsMapping(document);
            break;
        case Doc::UrlsField:
            value = urlsListMapping(document);
            break;
        default:
            value = zoteroFieldText(document->fieldValue<QVariant>(row.libraryField));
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
    case Doc::Bill:
        return QStringLiteral("bill");
    case Doc::Book:
        return QStringLiteral("book");
    case Doc::BookSection:
        return QStringLiteral("bookSection");
    case Doc::Case:
        return QStringLiteral("case");
    case Doc::ComputerProgram:
        return QStringLiteral("computerProgram");
    case Doc::ConferenceProceedings:
        return QStringLiteral("conferencePaper");
    case Doc::EncyclopediaArticle:
        return QStringLiteral("encyclopediaArticle");
    case Doc::Film:
        return QStringLiteral("film");
    case Doc::Hearing:
        return QStringLiteral("hearing");
    case Doc::JournalArticle:
        return QStringLiteral("journalArticle");
    case Doc::MagazineArticle:
        return QStringLiteral("magazineArticle");
    // The service knows this type only in this spelling; any other fails
    // the whole batch the item is sent in.
    case Doc::NewspaperArticle:
        return QStringLiteral("newspaperArticle");
    case Doc::Patent:
        return QStringLiteral("patent");
    case Doc::Report:
        return QStringLiteral("report");
    case Doc::Statute:
        return QStringLiteral("statute");
    case Doc::Thesis:
        return QStringLiteral("thesis");
    case Doc::TelevisionBroadcast:
        return QStringLiteral("tvBroadcast");
    case Doc::WebPage:
        return QStringLiteral("webpage");
    default:
        return QStringLiteral("document");
    }
}

QVariantList FarewellQrvToZoteroMappingsUtil::creatorListMapping(const Document::Pointer &document)
{
    const ZoteroCreatorRoles roles = zoteroCreatorRolesOf(document->type());
    QVariantList creators;
    const auto append = [&](const char *role, Doc::Field field) {
        if (!role)
            return;
        const auto people = document->fieldValue<QList<QStringList>>(field);
        for (const QStringList &person : people) {
            const QVariantMap creator = zoteroCreator(role, person);
            if (!creator.isEmpty())
                creators.append(creator);
        }
    };
    append(roles.author, Doc::AuthorsField);
    append(roles.editor, Doc::EditorsField);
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
    const Doc::Type type = document->type();
    bool withYear = false;
    const std::vector<ZoteroExtraPiece> pieces = zoteroExtraPiecesOf(type, &withYear);
    QStringList extra;
    const int year = document->fieldValue<int>(Doc::YearField);
    if (withYear && year > 0)
        extra.append(QStringLiteral("Year: ") + QString::number(year));
    for (const ZoteroExtraPiece &piece : pieces) {
        const QString text = piece.field == Doc::SourceTypeField
                ? document->sourceType()
                : zoteroFieldText(document->fieldValue<QVariant>(piece.field));
        if (!text.isEmpty())
            extra.append(QString::fromLatin1(piece.label) + text);
    }
    if (!extra.isEmpty())
        properties.insert(QStringLiteral("extra"), extra.join(QLatin1String("; ")));

    if (type != Doc::NewspaperArticle)
        return;
    const int month = document->fieldValue<int>(Doc::MonthField);
    const int day = document->fieldValue<int>(Doc::DayField);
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
        if (isZoteroStructuralProperty(it.key()) || itemType.hasField(it.key())) {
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
