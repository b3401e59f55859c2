#include "services/farewell/FarewellQrvToZoteroMappingsUtil.h"

#include <QMetaEnum>
#include <QSet>
#include <QStringList>
#include <QUrl>

#include <algorithm>

#include "importExport/ZoteroItemMapping.h"
#include "services/farewell/ZoteroItemType.h"
#include "shared/log/ApplicationLog.h"
#include "shared/text/NoteFormatter.h"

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
                                                {FarewellDoc::TitleField, false, "title"},
                                                {FarewellDoc::MediumField, false, "format"}};
    static const std::vector<FarewellRow> bookSection {
            {FarewellDoc::PublicationField, false, "bookTitle"},
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::EditionField, false, "edition"},
            {FarewellDoc::IsbnField, false, "ISBN"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::SeriesField, false, "series"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::MediumField, false, "format"}};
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
            {FarewellDoc::RevisionNumberField, false, "versionNumber"},
            {FarewellDoc::SeriesField, false, "seriesTitle"}};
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
    static const std::vector<FarewellRow> film {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::PublisherField, false, "distributor"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::MediumField, false, "videoRecordingFormat"}};
    // The legislative body is the hearing's institution: its publisher is
    // a field of its own.
    static const std::vector<FarewellRow> hearing {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublisherField, false, "publisher"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::InstitutionField, false, "legislativeBody"}};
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
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::CountryField, false, "country"},
            {FarewellDoc::TitleField, false, "title"}};
    static const std::vector<FarewellRow> report {
            {FarewellDoc::YearField, false, "date"},
            {FarewellDoc::InstitutionField, false, "institution"},
            {FarewellDoc::PagesField, false, "pages"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::SeriesField, false, "seriesTitle"},
            {FarewellDoc::RevisionNumberField, false, "reportNumber"}};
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
            {FarewellDoc::PublicationField, false, "programTitle"},
            {FarewellDoc::CityField, false, "place"},
            {FarewellDoc::PublisherField, false, "network"},
            {FarewellDoc::LengthField, false, "runningTime"},
            {FarewellDoc::TitleField, false, "title"},
            {FarewellDoc::MediumField, false, "videoRecordingFormat"}};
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
        return {{"City: ", FarewellDoc::CityField}, {"DOI: ", FarewellDoc::DoiField}};
    case FarewellDoc::Bill:
        return {{"City: ", FarewellDoc::CityField}};
    case FarewellDoc::Book:
    case FarewellDoc::Case:
    case FarewellDoc::EncyclopediaArticle:
    case FarewellDoc::Hearing:
    case FarewellDoc::Report:
        return {{"DOI: ", FarewellDoc::DoiField}};
    // The patent's place is its city; the institution goes with a label.
    case FarewellDoc::Patent:
        return {{"DOI: ", FarewellDoc::DoiField}, {"Institution: ", FarewellDoc::InstitutionField}};
    // Labelled with a colon, as every extra line is read back.
    case FarewellDoc::BookSection:
        return {{"DOI: ", FarewellDoc::DoiField}, {"Chapter: ", FarewellDoc::ChapterField}};
    case FarewellDoc::TelevisionBroadcast:
        return {{"DOI: ", FarewellDoc::DoiField},
                {"Pages: ", FarewellDoc::PagesField},
                {"Country: ", FarewellDoc::CountryField}};
    case FarewellDoc::ComputerProgram:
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

QString farewellItemTypeName(DocumentEnums::Type type)
{
    switch (type) {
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

// A row of the property table with its property name made once.
struct FarewellKeyedRow
{
    DocumentEnums::Field field;
    bool isMandatory;
    QString key;
};

struct FarewellKeyedPiece
{
    QString label;
    DocumentEnums::Field field;
};

// Everything the mapping needs of one document type, made once per type
// for all the documents of an export: the property rows with their names,
// the item type, the creator roles and the pieces of the extra text.
struct FarewellTypeTable
{
    bool known = false;
    std::vector<FarewellKeyedRow> rows;
    QString itemType;
    // A creator of each role with empty names, for farewellCreatorOf;
    // empty for a role that is not exported.
    QVariantMap authorCreator;
    QVariantMap editorCreator;
    QVariantMap translatorCreator;
    std::vector<FarewellKeyedPiece> extraPieces;
    bool extraWithYear = false;
    // The extra line naming a type that Zotero has none of, for the import
    // to read back; empty for the others.
    QString typeLine;
};

// Fields many types have: each goes as its own property unless the type
// names it otherwise, and where the service's schema has no such field for
// the type, into the extra text under its label (or nowhere without one).
struct FarewellSharedField
{
    DocumentEnums::Field field;
    const char *zoteroName;
    const char *extraLabel;
    // A type that already writes the field into its extra text under a
    // label of its own keeps that line (a statute's "Statute Number").
    bool keepsTypeLabel = false;
};

const std::vector<FarewellSharedField> &farewellSharedFields()
{
    static const std::vector<FarewellSharedField> fields {
            {FarewellDoc::DoiField, "DOI", "DOI: "},
            {FarewellDoc::VolumeField, "volume", "Volume: "},
            {FarewellDoc::IssueField, "issue", "Issue: "},
            {FarewellDoc::PagesField, "pages", "Pages: "},
            {FarewellDoc::CityField, "place", "City: "},
            {FarewellDoc::PublisherField, "publisher", "Publisher: "},
            {FarewellDoc::PublicationField, "publicationTitle", "Publication Title: "},
            {FarewellDoc::EditionField, "edition", "Edition: "},
            {FarewellDoc::SeriesField, "series", "Series: "},
            {FarewellDoc::IsbnField, "ISBN", "ISBN: "},
            {FarewellDoc::IssnField, "ISSN", "ISSN: "},
            {FarewellDoc::ShortTitleField, "shortTitle", "Short Title: "},
            {FarewellDoc::DateAccessedField, "accessDate", "Access Date: "},
            {FarewellDoc::SeriesNumberField, "seriesNumber", "Series Number: ", true},
            {FarewellDoc::SectionsField, "section", "Section: ", true},
            {FarewellDoc::SessionField, "session", "Session: ", true},
            {FarewellDoc::CommitteeField, "committee", "Committee: ", true},
            {FarewellDoc::LegalStatusField, "legalStatus", "Legal Status: ", true},
            {FarewellDoc::ApplicationNumberField, "applicationNumber",
             "Application Number: ", true},
            {FarewellDoc::InstitutionField, "institution", "Institution: ", true},
            {FarewellDoc::RevisionNumberField, "versionNumber", "Version Number: ", true},
            {FarewellDoc::LengthField, "runningTime", "Running Time: ", true},
            // Zotero names the medium by type (a film's format); no type has
            // a field of this name, so it goes into the extra text.
            {FarewellDoc::MediumField, "medium", "Medium: ", true},
            // The kind of work goes under the name the item type gives its
            // "type" field (farewellKindFieldOf); this one where it has none.
            {FarewellDoc::SourceTypeField, "type", "Type of Work: "}};
    return fields;
}

// The field the item type keeps the kind of work in (a report's
// "reportType", a document's "type"); "type", which such a type lacks, when
// it has none or when another value of the document fills it (a thesis's
// "thesisType" is its degree): the schema then moves the kind into the
// extra text. The names of the exported types are made once.
const char *farewellKindFieldOf(const QString &itemType, const std::vector<FarewellRow> &rows)
{
    static const QHash<QString, QByteArray> names = [] {
        QHash<QString, QByteArray> all;
        for (int number = FarewellDoc::Generic; number <= FarewellDoc::WorkingPaper; ++number) {
            const QString itemTypeName = farewellItemTypeName(FarewellDoc::Type(number));
            all.insert(itemTypeName, ZoteroItemMapping::kindFieldName(itemTypeName).toLatin1());
        }
        return all;
    }();
    const auto name = names.constFind(itemType);
    if (name == names.constEnd() || name->isEmpty())
        return "type";
    const bool taken = std::any_of(rows.begin(), rows.end(), [&](const FarewellRow &row) {
        return qstrcmp(row.zoteroName, name->constData()) == 0;
    });
    return taken ? "type" : name->constData();
}

// The label a property goes under in the extra text when the item type
// has no field for it; null for one that is left out instead.
const char *farewellExtraLabelOf(const QString &property)
{
    if (property == QLatin1String("url"))
        return "URL: ";
    // A program has a programming language, not a language of its own.
    if (property == QLatin1String("language"))
        return "Language: ";
    // A kind of work under another type's name (a report sent as a
    // document when the service lacks the report type).
    if (ZoteroItemMapping::documentField(property) == FarewellDoc::SourceTypeField)
        return "Type of Work: ";
    for (const FarewellSharedField &shared : farewellSharedFields()) {
        if (property == QLatin1String(shared.zoteroName))
            return shared.extraLabel;
    }
    return nullptr;
}

// The rows every type starts with.
const std::vector<FarewellRow> &farewellCommonRows()
{
    static const std::vector<FarewellRow> rows {{FarewellDoc::TypeField, true, "itemType"},
                                                {FarewellDoc::AbstractField, false, "abstractNote"},
                                                {FarewellDoc::AuthorsField, false, "creators"},
                                                {FarewellDoc::KeywordsField, false, "tags"},
                                                {FarewellDoc::UrlsField, false, "url"},
                                                {FarewellDoc::LanguageField, false, "language"}};
    return rows;
}

std::vector<FarewellKeyedRow> farewellKeyedRows(const std::vector<FarewellRow> &rows)
{
    std::vector<FarewellKeyedRow> keyed;
    keyed.reserve(rows.size());
    for (const FarewellRow &row : rows)
        keyed.push_back({row.libraryField, row.isMandatory, QString::fromLatin1(row.zoteroName)});
    return keyed;
}

// The map of a creator of that role, its names empty; none for a role
// that is not exported (null).
QVariantMap farewellEmptyCreator(const char *role)
{
    if (!role)
        return {};
    return {{QStringLiteral("creatorType"), QString::fromLatin1(role)},
            {QStringLiteral("firstName"), QString()},
            {QStringLiteral("lastName"), QString()}};
}

FarewellTypeTable makeFarewellTypeTable(DocumentEnums::Type type)
{
    FarewellTypeTable table;
    std::vector<FarewellRow> rows = farewellCommonRows();
    const std::vector<FarewellRow> &typeRows = farewellTypeRows(type, &table.known);
    rows.insert(rows.end(), typeRows.begin(), typeRows.end());
    std::vector<DocumentEnums::Field> shared;
    const std::vector<FarewellExtraPiece> pieces
            = farewellExtraPiecesOf(type, &table.extraWithYear);
    const QString itemType = farewellItemTypeName(type);
    const char *kindName = farewellKindFieldOf(itemType, rows);
    for (const FarewellSharedField &field : farewellSharedFields()) {
        const char *name
                = field.field == FarewellDoc::SourceTypeField ? kindName : field.zoteroName;
        // A field the type maps, or a property it fills from another
        // field (a broadcast's place is its country), stays as it is.
        const bool mapped
                = std::any_of(rows.begin(), rows.end(),
                              [&](const FarewellRow &row) {
                                  return row.libraryField == field.field
                                          || qstrcmp(row.zoteroName, name) == 0;
                              })
                || (field.keepsTypeLabel
                    && std::any_of(pieces.begin(), pieces.end(),
                                   [&](const FarewellExtraPiece &piece) {
                                       return piece.field == field.field;
                                   }));
        if (!mapped) {
            rows.push_back({field.field, false, name});
            shared.push_back(field.field);
        }
    }
    table.rows = farewellKeyedRows(rows);
    // In the order of their property names, so that each property goes in
    // at the map's end; rows of one name keep their order, the last one
    // with a value winning as before.
    std::stable_sort(table.rows.begin(), table.rows.end(),
                     [](const FarewellKeyedRow &a, const FarewellKeyedRow &b) {
                         return a.key < b.key;
                     });
    table.itemType = itemType;
    const FarewellCreatorRoles roles = farewellCreatorRolesOf(type);
    table.authorCreator = farewellEmptyCreator(roles.author);
    table.editorCreator = farewellEmptyCreator(roles.editor);
    // Kept where the service's schema has the role for the type.
    table.translatorCreator = farewellEmptyCreator("translator");
    if (table.known && type != FarewellDoc::Generic
        && table.itemType == QLatin1String("document")) {
        const QString name
                = QString::fromLatin1(QMetaEnum::fromType<DocumentEnums::Type>().valueToKey(type));
        QString words;
        for (const QChar c : name) {
            if (c.isUpper() && !words.isEmpty())
                words += QLatin1Char(' ');
            words += c;
        }
        table.typeLine = QLatin1String(ZoteroItemMapping::documentTypeLabel) + words;
    }
    for (const FarewellExtraPiece &piece : pieces) {
        // A shared field goes as its own property now.
        if (std::find(shared.begin(), shared.end(), piece.field) == shared.end())
            table.extraPieces.push_back({QString::fromLatin1(piece.label), piece.field});
    }
    return table;
}

// Known types by number, then the table of every other type.
const FarewellTypeTable &farewellTypeTable(DocumentEnums::Type type)
{
    static const std::vector<FarewellTypeTable> tables = [] {
        std::vector<FarewellTypeTable> all;
        for (int number = FarewellDoc::Generic; number <= FarewellDoc::WorkingPaper; ++number)
            all.push_back(makeFarewellTypeTable(FarewellDoc::Type(number)));
        all.push_back(makeFarewellTypeTable(FarewellDoc::MaxTypeId));
        return all;
    }();
    const int number = int(type);
    if (number < FarewellDoc::Generic || number > FarewellDoc::WorkingPaper)
        return tables.back();
    return tables[size_t(number - FarewellDoc::Generic)];
}

// A record's values where it stores them (Document::readFields), read as
// the record's own accessors read them. The mapping asks for some forty
// fields of each record, most of them unset: an index by field number,
// made once per record, answers each in one step.
class FarewellValues
{
public:
    // Implicit, for the readers of Document::readFields.
    FarewellValues(const DocumentFieldTable &table) // NOLINT(google-explicit-constructor)
        : m_table(table)
    {
        // A table holds each field once, so its indexes stay below the mark.
        static_assert(DocumentEnums::LastField < unset, "an index is never the mark of none");
        std::fill(std::begin(m_at), std::end(m_at), unset);
        for (int i = 0; i < table.size(); ++i)
            m_at[table.fieldAt(i)] = quint8(i);
    }

    const QVariant &stored(DocumentEnums::Field field) const
    {
        static const QVariant none;
        const quint8 at = m_at[quint8(field)];
        return at == unset ? none : m_table.valueAt(at);
    }
    bool contains(DocumentEnums::Field field) const { return m_at[quint8(field)] != unset; }

private:
    static constexpr quint8 unset = 0xff;
    const DocumentFieldTable &m_table;
    // By the byte the table keeps a field number in.
    quint8 m_at[256];
};

DocumentEnums::Type farewellTypeOf(const FarewellValues &values)
{
    return values.stored(FarewellDoc::TypeField).value<DocumentEnums::Type>();
}

// A stored value as the text the service's item JSON holds: every field is
// a string there, the year too.
QString farewellFieldText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

bool farewellIsBlank(const QString &text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// The person's last part is the last name, the others the first names.
// Parts are trimmed and blank ones left out; most names have clean parts,
// which are then taken as they are, without a list or a join of them. The
// map is a copy of the role's empty creator (farewellEmptyCreator), whose
// keys a copy takes as they are, in order, without a look-up each.
QVariantMap farewellCreatorOf(const QVariantMap &empty, const QStringList &person)
{
    int last = person.size() - 1;
    while (last >= 0 && farewellIsBlank(person.at(last)))
        --last;
    if (last < 0)
        return {};
    QString firstName;
    for (int i = 0; i < last; ++i) {
        const QString &part = person.at(i);
        if (farewellIsBlank(part))
            continue;
        if (firstName.isEmpty()) {
            firstName = part.trimmed();
        } else {
            firstName += QLatin1Char(' ');
            firstName += part.trimmed();
        }
    }
    QVariantMap creator = empty;
    // creatorType, firstName, lastName
    auto value = ++creator.begin();
    value.value() = std::move(firstName);
    (++value).value() = person.at(last).trimmed();
    return creator;
}

QVariantList farewellCreatorsOf(const FarewellValues &values, const FarewellTypeTable &table,
                                FarewellQrvToZoteroMappingsUtil::RepeatedValues *repeated)
{
    QVariantList creators;
    const auto append = [&](const QVariantMap &empty, FarewellDoc::Field field) {
        if (empty.isEmpty())
            return;
        const auto people = values.stored(field).value<QList<QStringList>>();
        creators.reserve(creators.size() + people.size());
        for (const QStringList &person : people) {
            if (repeated) {
                QVariant creator = repeated->creator(empty, person);
                if (creator.isValid())
                    creators.append(std::move(creator));
                continue;
            }
            QVariantMap creator = farewellCreatorOf(empty, person);
            if (!creator.isEmpty())
                creators.append(std::move(creator));
        }
    };
    append(table.authorCreator, FarewellDoc::AuthorsField);
    append(table.editorCreator, FarewellDoc::EditorsField);
    append(table.translatorCreator, FarewellDoc::TranslatorsField);
    return creators;
}

// A tag's map; a keyword came with the document, as Zotero's automatic
// tags come with an item: Zotero marks those type 1.
QVariantMap farewellTagOf(const QString &word, bool keyword)
{
    // Copies of these take their keys as they are, without a look-up.
    static const QVariantMap emptyTag {{QStringLiteral("tag"), QString()}};
    static const QVariantMap emptyKeyword {{QStringLiteral("tag"), QString()},
                                           {QStringLiteral("type"), 1}};
    QVariantMap tag = keyword ? emptyKeyword : emptyTag;
    tag.begin().value() = word;
    return tag;
}

QVariantList farewellTagsOf(const FarewellValues &values,
                            FarewellQrvToZoteroMappingsUtil::RepeatedValues *repeated = nullptr)
{
    const QStringList tags = values.stored(FarewellDoc::TagsField).value<QStringList>();
    const QStringList keywords = values.stored(FarewellDoc::KeywordsField).value<QStringList>();
    QVariantList list;
    list.reserve(tags.size() + keywords.size());
    for (const QStringList *words : {&tags, &keywords}) {
        const bool keyword = words == &keywords;
        for (const QString &word : *words) {
            if (repeated)
                list.append(repeated->tag(word, keyword));
            else
                list.append(farewellTagOf(word, keyword));
        }
    }
    return list;
}

QString farewellUrlOf(const FarewellValues &values)
{
    // The item has one URL: the document's first.
    const QList<QUrl> urls = values.stored(FarewellDoc::UrlsField).value<QList<QUrl>>();
    return urls.isEmpty() ? QString() : urls.first().toString();
}

void addFarewellExtraFields(const FarewellValues &values, const FarewellTypeTable &table,
                            DocumentEnums::Type type, QVariantMap &properties)
{
    QStringList extra;
    if (!table.typeLine.isEmpty())
        extra.append(table.typeLine);
    const int year = values.stored(FarewellDoc::YearField).value<int>();
    if (table.extraWithYear && year > 0)
        extra.append(QStringLiteral("Year: ") + QString::number(year));
    for (const FarewellKeyedPiece &piece : table.extraPieces) {
        const QString text = farewellFieldText(values.stored(piece.field));
        if (!text.isEmpty())
            extra.append(piece.label + text);
    }
    // The item has one URL, the document's first; the others go with a
    // label each.
    const QList<QUrl> urls = values.stored(FarewellDoc::UrlsField).value<QList<QUrl>>();
    for (int i = 1; i < urls.size(); ++i)
        extra.append(QStringLiteral("URL: ") + urls.at(i).toString());
    // One labelled line each, as Zotero writes and reads its "extra".
    if (!extra.isEmpty())
        properties.insert(QStringLiteral("extra"), extra.join(QLatin1Char('\n')));

    if (type != FarewellDoc::NewspaperArticle)
        return;
    const int month = values.stored(FarewellDoc::MonthField).value<int>();
    const int day = values.stored(FarewellDoc::DayField).value<int>();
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

// The date as the document holds it: the year, then the month and the day
// where it has them, as the service reads dates.
QString farewellDateOf(const FarewellValues &values)
{
    const int year = values.stored(FarewellDoc::YearField).value<int>();
    if (year <= 0)
        return QString();
    QString date = QString::number(year);
    const int month = values.stored(FarewellDoc::MonthField).value<int>();
    if (month < 1 || month > 12)
        return date;
    date += QStringLiteral("-%1").arg(month, 2, 10, QLatin1Char('0'));
    const int day = values.stored(FarewellDoc::DayField).value<int>();
    if (day >= 1 && day <= 31)
        date += QStringLiteral("-%1").arg(day, 2, 10, QLatin1Char('0'));
    return date;
}

std::pair<bool, QVariantMap>
farewellPropertiesOf(const FarewellValues &values, const std::vector<FarewellKeyedRow> &rows,
                     FarewellQrvToZoteroMappingsUtil::RepeatedValues *repeated = nullptr)
{
    const DocumentEnums::Type type = farewellTypeOf(values);
    const FarewellTypeTable &table = farewellTypeTable(type);
    bool complete = true;
    QVariantMap properties;
    for (const FarewellKeyedRow &row : rows) {
        bool present = values.contains(row.field);
        // Tags count as much as keywords, and editors are people too: a
        // document with either alone still exports them.
        if (row.field == FarewellDoc::KeywordsField)
            present = present || values.contains(FarewellDoc::TagsField);
        else if (row.field == FarewellDoc::AuthorsField)
            present = present || values.contains(FarewellDoc::EditorsField)
                    || values.contains(FarewellDoc::TranslatorsField);
        if (!present) {
            if (row.isMandatory) {
                LOG << QStringLiteral("Madatory fields missing for Corvanta-Zotero item mapping: ")
                                + values.stored(FarewellDoc::TitleField).value<QString>();
                complete = false;
            }
            continue;
        }
        switch (row.field) {
        case FarewellDoc::AuthorsField:
        case FarewellDoc::KeywordsField: {
            QVariantList list = row.field == FarewellDoc::AuthorsField
                    ? farewellCreatorsOf(values, table, repeated)
                    : farewellTagsOf(values, repeated);
            if (!list.isEmpty())
                properties.insert(properties.cend(), row.key, list);
            break;
        }
        default: {
            QString text;
            if (row.field == FarewellDoc::TypeField)
                text = table.itemType;
            else if (row.field == FarewellDoc::UrlsField)
                text = farewellUrlOf(values);
            else if (row.field == FarewellDoc::YearField)
                text = farewellDateOf(values);
            else
                text = farewellFieldText(values.stored(row.field));
            if (!text.isEmpty())
                properties.insert(properties.cend(), row.key, text);
            break;
        }
        }
    }
    addFarewellExtraFields(values, table, type, properties);
    return {complete, properties};
}

// What the service keeps beside an item type's fields: never checked
// against the type's field list.
bool isFarewellStructuralProperty(const QString &name)
{
    static const QSet<QString> structural {
            QStringLiteral("itemType"),   QStringLiteral("creators"),
            QStringLiteral("tags"),       QStringLiteral("collections"),
            QStringLiteral("parentItem"), QStringLiteral("note"),
            QStringLiteral("linkMode"),   QStringLiteral("contentType"),
            QStringLiteral("filename"),   QStringLiteral("dateAdded")};
    return structural.contains(name);
}

} // namespace

std::pair<bool, QVariantMap>
FarewellQrvToZoteroMappingsUtil::buildDocumentPropertyMap(const Document::Pointer &document)
{
    return document->readFields(
            [](const DocumentFieldTable &values) { return buildPropertyMap(values); });
}

std::pair<bool, QVariantMap>
FarewellQrvToZoteroMappingsUtil::buildPropertyMap(const DocumentFieldTable &table,
                                                  RepeatedValues *repeated)
{
    const FarewellValues values(table);
    const FarewellTypeTable &typeTable = farewellTypeTable(farewellTypeOf(values));
    if (!typeTable.known)
        LOG << "Unknown document type";
    return farewellPropertiesOf(values, typeTable.rows, repeated);
}

bool FarewellQrvToZoteroMappingsUtil::RepeatedValues::hasRoom() const
{
    return m_heldWords.size() + m_heldPeople.size() < 65536;
}

QVariant FarewellQrvToZoteroMappingsUtil::RepeatedValues::tag(const QString &word, bool keyword)
{
    QHash<const QChar *, QVariant> &known = keyword ? m_keywords : m_tags;
    // A text held by one record alone is not kept once for many.
    if (word.isDetached())
        return farewellTagOf(word, keyword);
    const auto found = known.constFind(word.constData());
    if (found != known.constEnd())
        return found.value();
    const QVariant tag = farewellTagOf(word, keyword);
    if (hasRoom()) {
        m_heldWords.append(word);
        known.insert(word.constData(), tag);
    }
    return tag;
}

QVariant FarewellQrvToZoteroMappingsUtil::RepeatedValues::creator(const QVariantMap &empty,
                                                                  const QStringList &person)
{
    const auto made = [&] {
        QVariantMap creator = farewellCreatorOf(empty, person);
        return creator.isEmpty() ? QVariant() : QVariant(std::move(creator));
    };
    if (person.isEmpty() || person.isDetached() || empty.isEmpty())
        return made();
    // Where the list's names lie, and the role's empty map.
    const CreatorKey key {&person.constFirst(), &empty.constBegin().value()};
    const auto found = m_creators.constFind(key);
    if (found != m_creators.constEnd())
        return found.value();
    const QVariant creator = made();
    if (hasRoom()) {
        m_heldPeople.append(person);
        m_creators.insert(key, creator);
    }
    return creator;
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
    const std::vector<FarewellKeyedRow> keyed = farewellKeyedRows(rows);
    return document->readFields(
            [&](const FarewellValues &values) { return farewellPropertiesOf(values, keyed); });
}

QString FarewellQrvToZoteroMappingsUtil::docTypeMapping(const Document::Pointer &document)
{
    return farewellItemTypeName(document->type());
}

QVariantList FarewellQrvToZoteroMappingsUtil::creatorListMapping(const Document::Pointer &document)
{
    return document->readFields([](const FarewellValues &values) {
        return farewellCreatorsOf(values, farewellTypeTable(farewellTypeOf(values)), nullptr);
    });
}

QVariantList FarewellQrvToZoteroMappingsUtil::tagsMapping(const Document::Pointer &document)
{
    return document->readFields(
            [](const FarewellValues &values) { return farewellTagsOf(values); });
}

QString FarewellQrvToZoteroMappingsUtil::urlsListMapping(const Document::Pointer &document)
{
    return document->readFields([](const FarewellValues &values) { return farewellUrlOf(values); });
}

void FarewellQrvToZoteroMappingsUtil::addExtraFields(const Document::Pointer &document,
                                                     QVariantMap &properties)
{
    document->readFields([&](const FarewellValues &values) {
        const DocumentEnums::Type type = farewellTypeOf(values);
        addFarewellExtraFields(values, farewellTypeTable(type), type, properties);
    });
}

void FarewellQrvToZoteroMappingsUtil::restrictToItemType(QVariantMap &properties,
                                                         const ZoteroItemType &itemType,
                                                         const QString &label)
{
    ItemTypeRestriction(itemType).apply(properties, [&] { return label; });
}

FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::ItemTypeRestriction(
        const ZoteroItemType &itemType)
    : m_itemType(itemType)
    , m_hasExtra(itemType.hasField(QStringLiteral("extra")))
{
    const QList<QVariant> creatorTypes = itemType.creatorTypes();
    if (!creatorTypes.isEmpty())
        m_primary = creatorTypes.first().toMap().value(QStringLiteral("creatorType")).toString();
}

bool FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::holdName(const QString &name)
{
    // Names made anew for each item would only fill the table.
    if (m_heldNames.size() >= 256)
        return false;
    m_heldNames.append(name);
    return true;
}

template<class Verdict, class Judge>
const Verdict &FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::verdictOf(
        const QString &name, QHash<const QChar *, Verdict> &byText, QHash<QString, Verdict> &byName,
        Judge judge)
{
    // A text held here is shared, so nobody changes it in place: the same
    // address is the same name.
    const auto known = byText.constFind(name.constData());
    if (known != byText.constEnd())
        return known.value();
    auto found = byName.constFind(name);
    if (found == byName.constEnd())
        found = byName.insert(name, judge());
    if (holdName(name))
        return byText.insert(name.constData(), found.value()).value();
    return found.value();
}

const FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::PropertyVerdict &
FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::propertyVerdict(const QString &property)
{
    return verdictOf(property, m_propertiesByText, m_properties, [&]() -> PropertyVerdict {
        const bool kept = isFarewellStructuralProperty(property) || m_itemType.hasField(property);
        return {kept, kept ? nullptr : farewellExtraLabelOf(property)};
    });
}

FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::RoleVerdict
FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::roleVerdict(const QString &role)
{
    return verdictOf(role, m_rolesByText, m_roles, [&] {
        // Authors go under the type's primary creator type where the type
        // has no authors (the inventors of a patent).
        static const QSet<QString> authorRoles {
                QStringLiteral("author"), QStringLiteral("programmer"), QStringLiteral("director")};
        if (m_itemType.allowsCreatorType(role))
            return RoleVerdict::Kept;
        if (authorRoles.contains(role) && !m_primary.isEmpty())
            return RoleVerdict::AsPrimary;
        return RoleVerdict::LeftOut;
    });
}

void FarewellQrvToZoteroMappingsUtil::ItemTypeRestriction::apply(
        QVariantMap &properties, const std::function<QString()> &label)
{
    QStringList extra;
    for (auto it = properties.begin(); it != properties.end();) {
        const PropertyVerdict &verdict = propertyVerdict(it.key());
        if (verdict.kept) {
            ++it;
            continue;
        }
        if (verdict.extraLabel) {
            extra.append(QLatin1String(verdict.extraLabel) + it.value().toString());
        } else {
            LOG << QStringLiteral(
                           "Zotero export: item type \"%1\" has no field \"%2\"; left out of %3")
                            .arg(m_itemType.itemType(), it.key(), label());
        }
        it = properties.erase(it);
    }
    const QString extraKey = QStringLiteral("extra");
    if (!extra.isEmpty() && m_hasExtra) {
        const QString before = properties.value(extraKey).toString();
        if (!before.isEmpty())
            extra.prepend(before);
        properties.insert(extraKey, extra.join(QLatin1Char('\n')));
    }
    const auto creators = properties.find(QStringLiteral("creators"));
    if (creators == properties.end())
        return;
    // Read where it is: a copy of each creator's map and role would cost
    // more than the rest of the check.
    const auto roleOf = [](const QVariant &creator) -> QString {
        if (creator.userType() != QMetaType::QVariantMap)
            return creator.toMap().value(QStringLiteral("creatorType")).toString();
        const auto &map = *static_cast<const QVariantMap *>(creator.constData());
        const auto role = map.constFind(QStringLiteral("creatorType"));
        if (role == map.constEnd())
            return QString();
        if (role.value().userType() == QMetaType::QString)
            return *static_cast<const QString *>(role.value().constData());
        return role.value().toString();
    };
    const QVariantList all = creators.value().toList();
    // Most items have only roles their type takes: their list stays.
    if (!all.isEmpty()
        && std::all_of(all.begin(), all.end(), [&](const QVariant &creator) {
               return roleVerdict(roleOf(creator)) == RoleVerdict::Kept;
           }))
        return;
    QVariantList allowed;
    for (const QVariant &creator : all) {
        const QString role = roleOf(creator);
        switch (roleVerdict(role)) {
        case RoleVerdict::Kept:
            allowed.append(creator);
            break;
        case RoleVerdict::AsPrimary: {
            QVariantMap primaryCreator = creator.toMap();
            primaryCreator.insert(QStringLiteral("creatorType"), m_primary);
            allowed.append(primaryCreator);
            break;
        }
        case RoleVerdict::LeftOut:
            LOG << QStringLiteral("Zotero export: item type \"%1\" has no creator type \"%2\"; "
                                  "a creator left out of %3")
                            .arg(m_itemType.itemType(), role, label());
            break;
        }
    }
    if (allowed.isEmpty())
        properties.erase(creators);
    else
        creators.value() = allowed;
}

QString FarewellQrvToZoteroMappingsUtil::plainNoteHtml(const QString &text)
{
    // Plain text is escaped once, whatever it looks like ("a < b"); its
    // line breaks stay.
    QString plain = text;
    if (plain.contains(QLatin1Char('\r')))
        plain.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QStringLiteral("<p>") + NoteFormatter::fromPlainText(plain) + QStringLiteral("</p>");
}

QString FarewellQrvToZoteroMappingsUtil::noteHtml(const QString &note)
{
    // The stored markup (or a sticky note's lines) brought to one form:
    // b, i, u and <br/>, the text escaped exactly once. Zotero's note HTML
    // takes that as it is.
    QString text = note;
    if (text.contains(QLatin1Char('\r')))
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return QStringLiteral("<p>") + NoteFormatter::format(text) + QStringLiteral("</p>");
}
