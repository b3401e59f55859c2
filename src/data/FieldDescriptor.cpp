/*
 * Answers questions about document fields from static tables: data type, editor, length limit,
 * caption and the fields that go with a document type. Lookups pass through one bounds-checked
 * function over a table indexed by field value, and captions try a second table, by field and
 * type, first. Extra fields per type live in the settings store as a size plus numbered names;
 * initialiseDefaultUserFields seeds them, and allFieldsForType puts them behind the core fields.
 * The truncate functions are a separate path that shortens a value by the data type of its field.
 */
#include "FieldDescriptor.h"

#include <QCoreApplication>
#include <QMetaEnum>
#include <QSet>

#include "libCorvanta/FatalError.h"
#include "libCorvanta/StringUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/ScopedSettingsGroup.h"
#include "shared/settings/Settings.h"
#include "shared/settings/SettingsGroup.h"
#include "shared/utils/EnumUtils.h"

namespace {

struct FieldDescriptorInfo
{
    // Repeats the row's own index, which lets fieldDescriptorInfo notice a row in the wrong place.
    DocumentEnums::Field field;
    // Picks the branch taken in truncateField, so changing it changes how values of the field are
    // shortened.
    FieldDescriptor::DataType dataType;
    FieldDescriptor::EditorType editor;
    // truncateStringField applies it to a string, or to each element of a string set. The note,
    // people and URL paths use the constants further down, and numbers, dates and flags are not
    // shortened at all.
    int maxLength;
    // Source text only; fieldCaption translates it at the time of the call.
    const char *caption; // null: "Unknown field: %1"
    bool existsInNewApi;
};

// Indexed by field value.
const FieldDescriptorInfo fieldDescriptorInfos[] = {
        {DocumentEnums::AddedFieldShort, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor,
         255, nullptr, true},
        {DocumentEnums::CitationField, FieldDescriptor::StringType, FieldDescriptor::NoEditor, 255,
         nullptr, true},
        {DocumentEnums::SearchResultField, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor,
         255, nullptr, true},
        {DocumentEnums::AttachmentIconField, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor,
         255, nullptr, true},
        {DocumentEnums::ExternalSortOrderField, FieldDescriptor::IntType, FieldDescriptor::NoEditor,
         255, nullptr, true},
        {DocumentEnums::PresentInLibraryField, FieldDescriptor::BoolType, FieldDescriptor::NoEditor,
         255, nullptr, true},
        {DocumentEnums::LastReadField, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor, 255,
         nullptr, true},
        {DocumentEnums::NullField, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor, 255,
         nullptr, true},
        {DocumentEnums::ConfirmedField, FieldDescriptor::BoolType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Confirmed"), true},
        {DocumentEnums::DeduplicatedField, FieldDescriptor::BoolType, FieldDescriptor::NoEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Deduplicated"), false},
        {DocumentEnums::DeletionPendingField, FieldDescriptor::BoolType, FieldDescriptor::NoEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Deletion Pending"), true},
        {DocumentEnums::FavouriteField, FieldDescriptor::BoolType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Favorite"), true},
        {DocumentEnums::ReadField, FieldDescriptor::BoolType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Read"), true},
        {DocumentEnums::TypeField, FieldDescriptor::TypeEnumType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Type"), true},
        {DocumentEnums::UuidField, FieldDescriptor::StringType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "UUID"), true},
        {DocumentEnums::UserField, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor, 255,
         nullptr, true},
        {DocumentEnums::AbstractField, FieldDescriptor::StringType, FieldDescriptor::TextEditor,
         10000, QT_TRANSLATE_NOOP("FieldDescriptor", "Abstract"), true},
        {DocumentEnums::AddedField, FieldDescriptor::DateTimeType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Added"), false},
        {DocumentEnums::ModifiedField, FieldDescriptor::DateTimeType, FieldDescriptor::NoEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Modified"), false},
        {DocumentEnums::AuthorsField, FieldDescriptor::PeopleType, FieldDescriptor::PeopleEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Authors"), true},
        {DocumentEnums::FilesField, FieldDescriptor::FileListType, FieldDescriptor::NoEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Files"), true},
        {DocumentEnums::ImporterField, FieldDescriptor::ImporterEnumType, FieldDescriptor::NoEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Importer"), false},
        {DocumentEnums::KeywordsField, FieldDescriptor::StringSetType,
         FieldDescriptor::StringListEditor, 50,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Author Keywords"), true},
        {DocumentEnums::NoteField, FieldDescriptor::StringType, FieldDescriptor::NoteEditor, 21844,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Note"), true},
        {DocumentEnums::PrivacyField, FieldDescriptor::PrivacyEnumType, FieldDescriptor::NoEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Privacy"), true},
        {DocumentEnums::TagsField, FieldDescriptor::StringSetType,
         FieldDescriptor::StringListEditor, 50, QT_TRANSLATE_NOOP("FieldDescriptor", "Tags"), true},
        {DocumentEnums::TitleField, FieldDescriptor::StringType, FieldDescriptor::TextEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Title"), true},
        {DocumentEnums::EditableSeparatorField, FieldDescriptor::NoDataType,
         FieldDescriptor::NoEditor, 255, nullptr, true},
        {DocumentEnums::AdvisorField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Advisor"), false},
        {DocumentEnums::ArticleColumnField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255, QT_TRANSLATE_NOOP("FieldDescriptor", "Column"), false},
        {DocumentEnums::ApplicationNumberField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Application Number"), true},
        {DocumentEnums::ArxivIdField, FieldDescriptor::StringType,
         FieldDescriptor::IdentifierEditor, 500, QT_TRANSLATE_NOOP("FieldDescriptor", "ArXiv ID"),
         true},
        {DocumentEnums::CastField, FieldDescriptor::PeopleType, FieldDescriptor::PeopleEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Cast"), false},
        {DocumentEnums::ChapterField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         10, QT_TRANSLATE_NOOP("FieldDescriptor", "Chapter"), true},
        {DocumentEnums::CitationKeyField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Citation Key"), true},
        {DocumentEnums::CityField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "City"), true},
        {DocumentEnums::CodeField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Code"), true},
        {DocumentEnums::CodeNumberField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255, QT_TRANSLATE_NOOP("FieldDescriptor", "Code Number"),
         false},
        {DocumentEnums::CodeSectionField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Code Section"), false},
        {DocumentEnums::CodeVolumeField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255, QT_TRANSLATE_NOOP("FieldDescriptor", "Code Volume"),
         false},
        {DocumentEnums::CommitteeField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Committee"), false},
        {DocumentEnums::CounselField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Counsel"), false},
        {DocumentEnums::CountryField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Country"), true},
        {DocumentEnums::DateAccessedField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Date Accessed"), true},
        {DocumentEnums::DayField, FieldDescriptor::IntType, FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Day"), true},
        {DocumentEnums::DepartmentField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Department"), true},
        {DocumentEnums::DoiField, FieldDescriptor::StringType, FieldDescriptor::IdentifierEditor,
         500, QT_TRANSLATE_NOOP("FieldDescriptor", "DOI"), true},
        {DocumentEnums::EditionField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         10, QT_TRANSLATE_NOOP("FieldDescriptor", "Edition"), true},
        {DocumentEnums::EditorsField, FieldDescriptor::PeopleType, FieldDescriptor::PeopleEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Editors"), true},
        {DocumentEnums::GenreField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Genre"), true},
        {DocumentEnums::HideFromCorvantaWebIndexField, FieldDescriptor::BoolType,
         FieldDescriptor::CheckBoxEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Hide from Corvanta Web Index"), true},
        {DocumentEnums::InstitutionField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Institution"), true},
        {DocumentEnums::InternationalAuthorField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "International Author"), false},
        {DocumentEnums::InternationalNumberField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "International Number"), false},
        {DocumentEnums::InternationalTitleField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "International Title"), false},
        {DocumentEnums::InternationalUserTypeField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "International Classification"), false},
        {DocumentEnums::IsbnField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 500,
         QT_TRANSLATE_NOOP("FieldDescriptor", "ISBN"), true},
        {DocumentEnums::IssnField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 500,
         QT_TRANSLATE_NOOP("FieldDescriptor", "ISSN"), true},
        {DocumentEnums::IssueField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Issue"), true},
        {DocumentEnums::LanguageField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Language"), true},
        {DocumentEnums::LastUpdateField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Last Updated"), false},
        {DocumentEnums::LegalStatusField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Legal Status"), true},
        {DocumentEnums::LengthField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Length"), false},
        {DocumentEnums::MediumField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Medium"), true},
        {DocumentEnums::MonthField, FieldDescriptor::IntType, FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Month"), true},
        {DocumentEnums::OriginalPublicationField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Original Publication"), false},
        {DocumentEnums::OwnerField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Owner"), true},
        {DocumentEnums::PagesField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         50, QT_TRANSLATE_NOOP("FieldDescriptor", "Pages"), true},
        {DocumentEnums::ProducersField, FieldDescriptor::PeopleType, FieldDescriptor::PeopleEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Producer"), false},
        {DocumentEnums::PmidField, FieldDescriptor::Int64Type, FieldDescriptor::IdentifierEditor,
         500, QT_TRANSLATE_NOOP("FieldDescriptor", "PMID"), true},
        {DocumentEnums::PublicationField, FieldDescriptor::StringType, FieldDescriptor::TextEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Publication"), true},
        {DocumentEnums::PublicLawNumberField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Public Law No."), false},
        {DocumentEnums::PublisherField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Publisher"), true},
        {DocumentEnums::ReprintEditionField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 10, QT_TRANSLATE_NOOP("FieldDescriptor", "Reprint Edition"),
         true},
        {DocumentEnums::ReviewedArticleField, FieldDescriptor::StringType,
         FieldDescriptor::LineEditor, 255, QT_TRANSLATE_NOOP("FieldDescriptor", "Reviewed Item"),
         false},
        {DocumentEnums::RevisionNumberField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Revision Number"), true},
        {DocumentEnums::SectionsField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Sections"), false},
        {DocumentEnums::SeriesEditorField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Series Editor"), true},
        {DocumentEnums::SeriesField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Series"), true},
        {DocumentEnums::SeriesNumberField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Series Number"), false},
        {DocumentEnums::SessionField, FieldDescriptor::StringType, FieldDescriptor::LineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Session"), false},
        {DocumentEnums::ShortTitleField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         50, QT_TRANSLATE_NOOP("FieldDescriptor", "Short Title"), true},
        {DocumentEnums::SourceTypeField, FieldDescriptor::StringType,
         FieldDescriptor::ShortLineEditor, 255,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Type of Work"), true},
        {DocumentEnums::TranslatorsField, FieldDescriptor::PeopleType,
         FieldDescriptor::PeopleEditor, 255, QT_TRANSLATE_NOOP("FieldDescriptor", "Translators"),
         true},
        {DocumentEnums::UrlsField, FieldDescriptor::UrlListType, FieldDescriptor::UrlListEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "URL"), true},
        {DocumentEnums::UserTypeField, FieldDescriptor::StringType, FieldDescriptor::LineEditor,
         255, QT_TRANSLATE_NOOP("FieldDescriptor", "Type"), true},
        {DocumentEnums::VolumeField, FieldDescriptor::StringType, FieldDescriptor::ShortLineEditor,
         10, QT_TRANSLATE_NOOP("FieldDescriptor", "Volume"), true},
        {DocumentEnums::YearField, FieldDescriptor::IntType, FieldDescriptor::ShortLineEditor, 9,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Year"), true},
        {DocumentEnums::LastField, FieldDescriptor::NoDataType, FieldDescriptor::NoEditor, 255,
         nullptr, true},
};

// Checks only the number of rows; the + 1 is there because LastField has a row of its own. Two
// swapped rows would still compile and show up only in the assertion in fieldDescriptorInfo, so a
// new field needs its row at the position its enum value gives.
static_assert(sizeof(fieldDescriptorInfos) / sizeof(fieldDescriptorInfos[0])
                      == DocumentEnums::LastField + 1,
              "one entry per field");

struct FieldCaptionForType
{
    DocumentEnums::Field field;
    DocumentEnums::Type type;
    // Unlike the caption in the main table, this one is translated without a null test, so every
    // entry needs a text.
    const char *caption;
};

// Searched from the top with the first match winning, so a second entry for the same pair would
// never be reached. The texts are marked with the same "FieldDescriptor" context that the
// translate calls use; with another context their translations would not be found.
const FieldCaptionForType fieldCaptionsForTypes[] = {
        {DocumentEnums::AuthorsField, DocumentEnums::Case,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Reporter")},
        {DocumentEnums::AuthorsField, DocumentEnums::Film,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Directors")},
        {DocumentEnums::AuthorsField, DocumentEnums::TelevisionBroadcast,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Directors")},
        {DocumentEnums::AuthorsField, DocumentEnums::Patent,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Inventors")},
        {DocumentEnums::InstitutionField, DocumentEnums::Thesis,
         QT_TRANSLATE_NOOP("FieldDescriptor", "University")},
        {DocumentEnums::InternationalTitleField, DocumentEnums::Statute,
         QT_TRANSLATE_NOOP("FieldDescriptor", "International Source")},
        {DocumentEnums::LastUpdateField, DocumentEnums::Case,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Date Decided")},
        {DocumentEnums::LastUpdateField, DocumentEnums::Statute,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Date Enacted")},
        {DocumentEnums::OwnerField, DocumentEnums::Patent,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Assignee")},
        {DocumentEnums::PagesField, DocumentEnums::Bill,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Code Pages")},
        {DocumentEnums::PublicationField, DocumentEnums::BookSection,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Book")},
        {DocumentEnums::PublicationField, DocumentEnums::ConferenceProceedings,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Proc. Title")},
        {DocumentEnums::PublicationField, DocumentEnums::EncyclopediaArticle,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Encyclopedia")},
        {DocumentEnums::PublicationField, DocumentEnums::JournalArticle,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Journal")},
        {DocumentEnums::PublicationField, DocumentEnums::Patent,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Source")},
        {DocumentEnums::PublicationField, DocumentEnums::WorkingPaper,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Series Title")},
        {DocumentEnums::PublisherField, DocumentEnums::Bill,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Legislative Body")},
        {DocumentEnums::PublisherField, DocumentEnums::Film,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Distributor")},
        {DocumentEnums::PublisherField, DocumentEnums::TelevisionBroadcast,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Distributor")},
        {DocumentEnums::PublisherField, DocumentEnums::Patent,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Issuer")},
        {DocumentEnums::PublisherField, DocumentEnums::Statute,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Source")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::Generic,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Number")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::Bill,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Number")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::Patent,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Number")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::Report,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Number")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::WorkingPaper,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Number")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::ComputerProgram,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Version")},
        {DocumentEnums::RevisionNumberField, DocumentEnums::Statute,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Statute Number")},
        {DocumentEnums::UserTypeField, DocumentEnums::Film,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Format")},
        {DocumentEnums::UserTypeField, DocumentEnums::TelevisionBroadcast,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Format")},
        {DocumentEnums::VolumeField, DocumentEnums::Report,
         QT_TRANSLATE_NOOP("FieldDescriptor", "Series Volume")},
};

// Used by maxLength only for values that have no row; changing it leaves the 255 written in the
// rows as it is.
const int fieldDescriptorDefaultMaxLength = 255;

// The single way into the table. Returns null for a value below 0 or above LastField, so callers
// either test the result or, as fieldDataType does, check the range first.
const FieldDescriptorInfo *fieldDescriptorInfo(DocumentEnums::Field field)
{
    if (field < 0 || field > DocumentEnums::LastField)
        return nullptr;
    const FieldDescriptorInfo *info = &fieldDescriptorInfos[field];
    // The index and the row's own field must agree; with rows out of order, a field would get the
    // type, limit and caption of another.
    CORVANTA_ASSERT(info->field == field);
    return info;
}

// The fields that set one document type apart, in the order coreFieldsForType lists them. None of
// them is in that method's leading or trailing lists, which keeps the core list free of
// duplicates.
QList<DocumentEnums::Field> typeSpecificCoreFields(DocumentEnums::Type type)
{
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new type missing here. Such a type would reach the empty list at the end and have no core
    // fields, not even a title.
    switch (type) {
    case DocumentEnums::Generic:
        return {DocumentEnums::SourceTypeField, DocumentEnums::PublisherField,
                DocumentEnums::CityField};
    case DocumentEnums::Bill:
        return {DocumentEnums::CodeField, DocumentEnums::CodeVolumeField,
                DocumentEnums::PublisherField, DocumentEnums::CityField,
                DocumentEnums::CodeNumberField};
    case DocumentEnums::Book:
        return {DocumentEnums::PublisherField, DocumentEnums::EditorsField,
                DocumentEnums::CityField, DocumentEnums::EditionField};
    case DocumentEnums::BookSection:
        return {DocumentEnums::PublicationField, DocumentEnums::EditorsField,
                DocumentEnums::PublisherField,   DocumentEnums::CityField,
                DocumentEnums::EditionField,     DocumentEnums::ChapterField};
    case DocumentEnums::Case:
        // Captions follow the type: for a case, LastUpdateField reads "Date Decided" through
        // fieldCaptionsForTypes, while CounselField keeps its general "Counsel".
        return {DocumentEnums::LastUpdateField, DocumentEnums::CounselField,
                DocumentEnums::VolumeField};
    case DocumentEnums::ComputerProgram:
        return {DocumentEnums::RevisionNumberField, DocumentEnums::PublisherField,
                DocumentEnums::CityField};
    case DocumentEnums::ConferenceProceedings:
        return {DocumentEnums::PublicationField, DocumentEnums::EditorsField,
                DocumentEnums::PublisherField, DocumentEnums::CityField};
    case DocumentEnums::EncyclopediaArticle:
        return {DocumentEnums::PublicationField, DocumentEnums::PublisherField,
                DocumentEnums::SeriesNumberField, DocumentEnums::EditionField};
    case DocumentEnums::Film:
        return {DocumentEnums::CountryField, DocumentEnums::PublisherField,
                DocumentEnums::LengthField};
    case DocumentEnums::Hearing:
        return {DocumentEnums::CommitteeField, DocumentEnums::CityField,
                DocumentEnums::PublisherField};
    case DocumentEnums::JournalArticle:
        return {DocumentEnums::PublicationField, DocumentEnums::VolumeField,
                DocumentEnums::IssueField};
    case DocumentEnums::MagazineArticle:
        return {DocumentEnums::PublicationField, DocumentEnums::CityField,
                DocumentEnums::MonthField};
    case DocumentEnums::NewspaperArticle:
        return {DocumentEnums::PublicationField, DocumentEnums::CityField,
                DocumentEnums::MonthField, DocumentEnums::DayField};
    case DocumentEnums::Patent:
        return {DocumentEnums::PublisherField, DocumentEnums::InstitutionField,
                DocumentEnums::CountryField, DocumentEnums::OwnerField,
                DocumentEnums::RevisionNumberField};
    case DocumentEnums::Report:
        return {DocumentEnums::InstitutionField, DocumentEnums::CityField};
    case DocumentEnums::Statute:
        return {DocumentEnums::CodeField,       DocumentEnums::CountryField,
                DocumentEnums::PublisherField,  DocumentEnums::RevisionNumberField,
                DocumentEnums::CodeNumberField, DocumentEnums::PublicLawNumberField};
    case DocumentEnums::Thesis:
        return {DocumentEnums::UserTypeField, DocumentEnums::DepartmentField,
                DocumentEnums::InstitutionField};
    case DocumentEnums::TelevisionBroadcast:
        return {DocumentEnums::CountryField, DocumentEnums::PublisherField,
                DocumentEnums::LengthField};
    case DocumentEnums::WebPage:
        return {DocumentEnums::PublicationField, DocumentEnums::DateAccessedField};
    case DocumentEnums::WorkingPaper:
        return {DocumentEnums::SeriesField, DocumentEnums::InstitutionField,
                DocumentEnums::CityField, DocumentEnums::RevisionNumberField};
    case DocumentEnums::MaxTypeId:
        break;
    }
    return {};
}

// Below this group each type has a group named by DocumentEnums::typeName, holding a size and
// entries named 0, 1, 2 and so on.
const char extraFieldsGroupName[] = "ExtraFields";
// A full path, because initialiseDefaultUserFields reads and writes it straight on the store
// without opening a group.
const char extraFieldsVersionKey[] = "ExtraFields/version";
// Relative to the type's group. It decides how many of the numbered entries count.
const char extraFieldsSizeKey[] = "size";

SettingStore *extraFieldsStore()
{
    SettingStore *store = Settings::global()->store();
    CORVANTA_ASSERT(store);
    return store;
}

// Characters the store does not take (outside the Basic Multilingual Plane).
QString replaceUnsupportedChars(const QString &text)
{
    return StringUtils::replaceNonBMPChars(text, QStringLiteral("?"));
}

// Limit for the joined given names and, separately, for the family name. The 255 in the rows of
// people fields is not consulted when names are shortened, so a change there alone has no effect
// on them.
const int truncatedNameMaxLength = 255;
// Limit for all URLs of a value together, separators included, not for each URL.
const int truncatedUrlsMaxLength = 255;
// Has to match the maxLength in the NoteField row: maxLength(NoteField) answers from the table,
// while truncateDocumentNoteText and documentNoteMaxLength use this constant.
const int truncatedNoteMaxLength = 21844;

// The last element of a name is the family name, the ones before it are given names. The list must
// not be empty, since last() is called without a test; truncateNameField skips empty lists before
// it gets here. The result has at least one element.
QStringList truncateName(const QStringList &name)
{
    QStringList replaced;
    for (const QString &part : name)
        replaced.append(replaceUnsupportedChars(part));

    // Given names are measured as one string joined by spaces, so the spaces count: two names of
    // 127 characters make 127 + 1 + 127 = 255 and fit, while 128 and 127 make 256 and are cut.
    QString givenNames;
    for (int i = 0; i + 1 < replaced.size(); ++i) {
        // Tests the text gathered so far rather than i, so empty parts at the front leave no
        // leading space.
        if (!givenNames.isEmpty())
            givenNames += QLatin1Char(' ');
        givenNames += replaced.at(i);
    }
    const QString familyName = replaced.last();
    // Within both limits the parts go back as they were, apart from replaced characters. This
    // keeps a given name with a space inside, such as "Mary Ann", as one element.
    if (givenNames.size() <= truncatedNameMaxLength && familyName.size() <= truncatedNameMaxLength)
        return replaced;

    QStringList truncated;
    // Splitting an empty string gives a list with one empty element, so without this test a person
    // with only a family name would gain an empty given name. The split is at spaces, so on this
    // path "Mary Ann" comes back as two elements.
    if (!givenNames.isEmpty())
        truncated = givenNames.left(truncatedNameMaxLength).split(QLatin1Char(' '));
    truncated.append(familyName.left(truncatedNameMaxLength));
    return truncated;
}

} // namespace

FieldDescriptor::FieldDescriptor(DocumentEnums::Field field, DocumentEnums::Type type)
    : m_field(field)
    , m_type(type)
{ }

// Depends on the field alone; a value without a row has no editor.
FieldDescriptor::EditorType FieldDescriptor::editorType() const
{
    const FieldDescriptorInfo *info = fieldDescriptorInfo(m_field);
    return info ? info->editor : NoEditor;
}

// Names two fields instead of asking for the data type: DayField and MonthField are IntType in the
// table and still give false here.
bool FieldDescriptor::isNumeric() const
{
    return m_field == DocumentEnums::PmidField || m_field == DocumentEnums::YearField;
}

QString FieldDescriptor::fieldCaption() const
{
    return fieldCaption(m_field, m_type);
}

// Works through three sources, the most specific first: an entry for this field and type, the
// caption in the field's row, then a text with the field's name. Before translation,
// PublisherField gives "Distributor" for a film and "Publisher" for a book; NullField has no
// caption in either table and ends at the third.
QString FieldDescriptor::fieldCaption(DocumentEnums::Field field, DocumentEnums::Type type)
{
    // Has to come before the general lookup: the fields listed here also have a caption in their
    // row, which would otherwise win every time.
    for (const FieldCaptionForType &entry : fieldCaptionsForTypes) {
        if (entry.field == field && entry.type == type)
            return QCoreApplication::translate("FieldDescriptor", entry.caption);
    }
    const FieldDescriptorInfo *info = fieldDescriptorInfo(field);
    if (info && info->caption)
        return QCoreApplication::translate("FieldDescriptor", info->caption);
    // The placeholder is filled after translation, so a translated text has to keep the %1.
    return QCoreApplication::translate("FieldDescriptor", "Unknown field: %1")
            .arg(DocumentEnums::nameFromField(field));
}

FieldDescriptor::DataType FieldDescriptor::fieldDataType(DocumentEnums::Field field)
{
    // This range lies inside the table's, which is why the lookup below does without a null test;
    // widening it beyond the table would dereference null. The two rows it shuts out,
    // AddedFieldShort and LastField, hold NoDataType as well.
    if (field < DocumentEnums::CitationField || field >= DocumentEnums::LastField)
        return NoDataType;
    return fieldDescriptorInfo(field)->dataType;
}

bool FieldDescriptor::isScalarType(DataType type)
{
    switch (type) {
    case BoolType:
    case DateTimeType:
    case TypeEnumType:
    case ImporterEnumType:
    case IntType:
    case PrivacyEnumType:
    case StringType:
    case Int64Type:
        return true;
    // Of the types used in the table, NoDataType, StringSetType, PeopleType, FileListType and
    // UrlListType end here. A type added later counts as not scalar until it gets a case above.
    default:
        return false;
    }
}

// Gives the number in the row whatever the data type, so it is not always a limit truncateField
// applies: YearField answers 9, yet years pass through truncateField unchanged.
int FieldDescriptor::maxLength(DocumentEnums::Field field)
{
    const FieldDescriptorInfo *info = fieldDescriptorInfo(field);
    return info ? info->maxLength : fieldDescriptorDefaultMaxLength;
}

bool FieldDescriptor::fieldExistsInNewApi(DocumentEnums::Field field)
{
    const FieldDescriptorInfo *info = fieldDescriptorInfo(field);
    // A value without a row counts as existing; false comes only from rows marked so, such as
    // AddedField or ImporterField.
    return info ? info->existsInNewApi : true;
}

// Builds the list in three blocks: a common front, the fields of this type and a common tail. A
// journal article gets 4 + 3 + 6 = 13 descriptors, from TitleField through PublicationField,
// VolumeField and IssueField to HideFromCorvantaWebIndexField.
QList<FieldDescriptor> FieldDescriptor::coreFieldsForType(DocumentEnums::Type type)
{
    QList<FieldDescriptor> descriptors;
    const QList<DocumentEnums::Field> specific = typeSpecificCoreFields(type);
    // An empty list means the type has no set of its own, as with MaxTypeId. Returning here keeps
    // the common fields from being listed for it.
    if (specific.isEmpty())
        return descriptors;

    const DocumentEnums::Field leading[] = {DocumentEnums::TitleField, DocumentEnums::AuthorsField,
                                            DocumentEnums::AbstractField, DocumentEnums::TagsField};
    const DocumentEnums::Field trailing[]
            = {DocumentEnums::PagesField, DocumentEnums::YearField,
               DocumentEnums::UrlsField,  DocumentEnums::KeywordsField,
               DocumentEnums::FilesField, DocumentEnums::HideFromCorvantaWebIndexField};
    for (DocumentEnums::Field field : leading)
        descriptors.append(FieldDescriptor(field, type));
    for (DocumentEnums::Field field : specific)
        descriptors.append(FieldDescriptor(field, type));
    for (DocumentEnums::Field field : trailing)
        descriptors.append(FieldDescriptor(field, type));
    return descriptors;
}

// Reads back what setUserFieldsForType wrote, in the stored order. Duplicates are kept here and
// removed only in allFieldsForType.
QList<FieldDescriptor> FieldDescriptor::userFieldsForType(DocumentEnums::Type type)
{
    // The two scopes below are given a pointer to this object, so it has to be declared first:
    // locals are destroyed in reverse order, and the scopes then go before the object they point
    // to.
    SettingsGroup settings(extraFieldsStore());
    // The nesting decides which keys are read. setUserFieldsForType opens the same two groups in
    // the same order; if the two methods differed, one would write where the other does not look.
    ScopedSettingsGroup extraFields(QLatin1String(extraFieldsGroupName), &settings);
    ScopedSettingsGroup typeGroup(DocumentEnums::typeName(type), &settings);

    QList<FieldDescriptor> descriptors;
    // Without a stored size, as for a type never saved, this is 0 and the result is empty; a
    // negative size does not enter the loop either.
    const int size = settings.value(QLatin1String(extraFieldsSizeKey), 0).toInt();
    for (int i = 0; i < size; ++i) {
        const QVariant stored = settings.value(QString::number(i), QVariant());
        // A gap in the numbering is passed over and the entries after it are still read: with size
        // 3 and no entry 1, the result holds entries 0 and 2.
        if (!stored.isValid())
            continue;
        // Entries are field names, not numbers, so stored lists survive a renumbering of the enum
        // but not a renamed field. The empty Option passed as the fallback is what the test below
        // looks for.
        const Option<DocumentEnums::Field> field
                = EnumUtils::enumValue<DocumentEnums, DocumentEnums::Field>(
                        "Field", stored.toString(), Option<DocumentEnums::Field>(),
                        Qt::CaseInsensitive);
        // An unknown name costs only its own entry; the log line gives the settings group so that
        // it can be found.
        if (!field) {
            LOG << "Skipping unknown extra field" << stored.toString() << "of"
                << settings.fullKeyName(QString());
            continue;
        }
        descriptors.append(FieldDescriptor(field.value(), type));
    }
    return descriptors;
}

// Lists each field once, core fields first. For a book, an extra EditionField is dropped because
// it is a core field there, while an extra DoiField goes behind the core fields.
QList<FieldDescriptor> FieldDescriptor::allFieldsForType(DocumentEnums::Type type)
{
    QList<FieldDescriptor> all;
    QSet<DocumentEnums::Field> seen;
    // The first occurrence wins, so joining the two lists the other way round would move a core
    // field that is also an extra field out of its core place.
    for (const FieldDescriptor &descriptor : coreFieldsForType(type) + userFieldsForType(type)) {
        if (seen.contains(descriptor.field()))
            continue;
        seen.insert(descriptor.field());
        all.append(descriptor);
    }
    return all;
}

// Replaces the list for one type. Fields are stored as passed, duplicates and core fields
// included, and an empty list writes size 0. Two fields give a size of 2 and the entries 0 and 1.
void FieldDescriptor::setUserFieldsForType(DocumentEnums::Type type,
                                           const QList<DocumentEnums::Field> &fields)
{
    SettingsGroup settings(extraFieldsStore());
    ScopedSettingsGroup extraFields(QLatin1String(extraFieldsGroupName), &settings);
    ScopedSettingsGroup typeGroup(DocumentEnums::typeName(type), &settings);

    // Entries beyond the new size stay behind; only "size" entries are read.
    settings.setValue(QLatin1String(extraFieldsSizeKey), fields.size());
    // Numbers from 0 without gaps, as the loop in userFieldsForType expects, and that method must
    // find these names in the Field enum to get the fields back.
    for (int i = 0; i < fields.size(); ++i)
        settings.setValue(QString::number(i), DocumentEnums::nameFromField(fields.at(i)));
}

// Adds default fields to the list of every type. Stores already at version 1 skip the loop, so a
// default the user has since removed does not come back, and a default newly added to this code
// does not reach them.
void FieldDescriptor::initialiseDefaultUserFields()
{
    SettingStore *store = extraFieldsStore();
    // A store without the key reads as 0 and gets the defaults.
    if (store->value(QLatin1String(extraFieldsVersionKey), 0).toInt() < 1) {
        const QMetaObject &metaObject = DocumentEnums::staticMetaObject;
        // Takes the types from Qt's meta-object, so a new type is covered without a list here. The
        // name must match the enum registered with Qt; for an unknown name the QMetaEnum is
        // invalid, keyCount() is 0 and the loop does nothing.
        const QMetaEnum types = metaObject.enumerator(metaObject.indexOfEnumerator("Type"));
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = static_cast<DocumentEnums::Type>(types.value(i));
            // Starts from what is stored, so fields already chosen keep their order and the
            // defaults go behind them. Names that userFieldsForType skips are absent here and thus
            // from the list written below.
            QList<DocumentEnums::Field> fields;
            for (const FieldDescriptor &descriptor : userFieldsForType(type))
                fields.append(descriptor.field());

            // DoiField goes to every type, the others only to the types tested below. A journal
            // article that had PmidField alone ends up with PmidField, DoiField and ArxivIdField.
            QList<DocumentEnums::Field> defaults = {DocumentEnums::DoiField};
            if (type == DocumentEnums::Book || type == DocumentEnums::BookSection)
                defaults.append(DocumentEnums::IsbnField);
            if (type == DocumentEnums::JournalArticle)
                defaults << DocumentEnums::ArxivIdField << DocumentEnums::PmidField;
            for (DocumentEnums::Field field : defaults) {
                // Lets the loop run again without harm: if it was interrupted before the version
                // was written, types already handled do not get their defaults twice.
                if (!fields.contains(field))
                    fields.append(field);
            }
            setUserFieldsForType(type, fields);
        }
    }
    // Written after the loop. If it came first, an interruption would mark the store as done while
    // some types still lacked their defaults.
    store->setValue(QLatin1String(extraFieldsVersionKey), 1);
}

// Shortens a value by the data type of its field. The variant must hold what the branch reads: a
// QStringList for string sets, a list of QStringList for people, a list of QUrl for URLs. For the
// last two, a variant that cannot be converted reads as an empty list.
QVariant FieldDescriptor::truncateField(DocumentEnums::Field field, const QVariant &value)
{
    // Fields outside this range have no data type to go by and come back untouched.
    if (field < DocumentEnums::CitationField || field >= DocumentEnums::LastField)
        return value;
    switch (fieldDataType(field)) {
    case StringType:
        // A string variant comes back even if an invalid one went in, since toString() then gives
        // an empty string.
        return truncateStringField(field, value.toString());
    case StringSetType:
        return truncateStringSetField(field, value.toStringList());
    case PeopleType:
        return QVariant::fromValue(truncateNameField(value.value<QList<QStringList>>()));
    case UrlListType:
        return QVariant::fromValue(truncateUrlsField(value.value<QList<QUrl>>()));
    // Numbers, flags, dates, enums and file lists have no length to cut here.
    default:
        return value;
    }
}

// NoteField goes to its own function, which uses the note constant; other fields use the limit in
// their row. A title of 300 characters is cut to 255, a chapter to 10.
QString FieldDescriptor::truncateStringField(DocumentEnums::Field field, const QString &text)
{
    if (field == DocumentEnums::NoteField)
        return truncateDocumentNoteText(text);
    return replaceUnsupportedChars(text.left(maxLength(field)));
}

// Replaces first and cuts second, so the limit applies to the replaced text. storedNoteLength
// measures that same text, and the two have to share one replacement to agree.
QString FieldDescriptor::truncateDocumentNoteText(const QString &text)
{
    return replaceUnsupportedChars(text).left(truncatedNoteMaxLength);
}

int FieldDescriptor::documentNoteMaxLength()
{
    return truncatedNoteMaxLength;
}

// Length after replacement but before any cut, so it can exceed documentNoteMaxLength(). It does
// so exactly when truncateDocumentNoteText would shorten the same text: 21844 still fits, 21845
// does not.
int FieldDescriptor::storedNoteLength(const QString &markup)
{
    return replaceUnsupportedChars(markup).size();
}

// The limit holds for each element, not for the list: entries of KeywordsField and TagsField are
// cut at 50 each. Count and order stay the same.
QStringList FieldDescriptor::truncateStringSetField(DocumentEnums::Field field,
                                                    const QStringList &list)
{
    QStringList truncated;
    truncated.reserve(list.size());
    for (const QString &element : list)
        truncated.append(truncateStringField(field, element));
    return truncated;
}

QList<QStringList> FieldDescriptor::truncateNameField(const QList<QStringList> &people)
{
    QList<QStringList> truncated;
    for (const QStringList &person : people) {
        // Has to come before truncateName, which calls last() on the list.
        if (person.isEmpty())
            continue;
        const QStringList name = truncateName(person);
        // last() is valid because truncateName puts the family name at the end of every result. A
        // person whose family name is empty is left out even with given names present: "Ann"
        // followed by an empty string disappears.
        if (!name.last().isEmpty())
            truncated.append(name);
    }
    return truncated;
}

// Keeps as many URLs from the front as fit together. It stops at the first that does not fit, even
// if a later, shorter one would, so the result is a leading part of the input; a first URL over
// the limit gives an empty list.
QList<QUrl> FieldDescriptor::truncateUrlsField(const QList<QUrl> &urls)
{
    // Whole URLs only, kept as they are: a URL cut in the middle is a broken
    // link, and a "?" in place of a character would start a query.
    int kept = 0;
    int length = -1; // no newline before the first URL
    for (const QUrl &url : urls) {
        // The + 1 counts the newline between neighbours, and the start at -1 cancels it for the
        // first URL. Lengths 100, 100 and 53 add up to 100, 201 and 255, so all three fit; with 54
        // for the third the sum is 256 and two are kept.
        length += url.toString().size() + 1;
        if (length > truncatedUrlsMaxLength)
            break;
        ++kept;
    }
    return kept == urls.size() ? urls : urls.mid(0, kept);
}
