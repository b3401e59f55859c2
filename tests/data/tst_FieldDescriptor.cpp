/*
 * Pins down what FieldDescriptor reports for each document field: data type, editor, length limit,
 * caption, and the lists of core and extra fields for a document type. The first half is table
 * driven and touches no settings: a data function lists the expected values and its partner
 * compares them with the static and member functions. The second half works on the ExtraFields
 * keys in the global setting store, writing through FieldDescriptor and reading the raw keys, or
 * the other way round. Because that store is shared by the tests, it is emptied of those keys
 * before each one. List comparisons include the order and the document type of each descriptor.
 */
#include "common/TestRegistry.h"

#include "data/FieldDescriptor.h"
#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"

#include <QMetaEnum>
#include <QtTest>

namespace {

using FieldDescriptorFieldList = QList<DocumentEnums::Field>;

// The tests write raw keys here and read them back through FieldDescriptor, and the reverse, so
// this has to be the same store that FieldDescriptor uses.
SettingStore *extraFieldsTestStore()
{
    return Settings::global()->store();
}

// Pairs each field with the one type and keeps the order. Equality of descriptors includes the
// type, so an expected list must be built with the same type that was asked for.
QList<FieldDescriptor> extraFieldsDescriptors(const FieldDescriptorFieldList &fields,
                                              DocumentEnums::Type type)
{
    QList<FieldDescriptor> descriptors;
    for (DocumentEnums::Field field : fields)
        descriptors.append(FieldDescriptor(field, type));
    return descriptors;
}

// Puts the fields special to a type between four leading and six trailing fields that the listed
// types share. For Report, with two of its own, that makes 4 + 2 + 6 = 12 fields. The position
// matters because the lists are compared in order.
FieldDescriptorFieldList coreFieldListOf(const FieldDescriptorFieldList &typeSpecific)
{
    return FieldDescriptorFieldList {DocumentEnums::TitleField, DocumentEnums::AuthorsField,
                                     DocumentEnums::AbstractField, DocumentEnums::TagsField}
    + typeSpecific
            + FieldDescriptorFieldList {
                    DocumentEnums::PagesField, DocumentEnums::YearField,
                    DocumentEnums::UrlsField,  DocumentEnums::KeywordsField,
                    DocumentEnums::FilesField, DocumentEnums::HideFromCorvantaWebIndexField};
}

// Names the row after the type, so a failure shows which type's list is wrong.
void addCoreRow(DocumentEnums::Type type, const FieldDescriptorFieldList &typeSpecific)
{
    QTest::newRow(qPrintable(DocumentEnums::typeName(type)))
            << type << coreFieldListOf(typeSpecific);
}

// A missing key falls back to an invalid QVariant and so reads as an empty string, which fails a
// comparison with a field name instead of stopping the test.
QString storedExtraFieldText(const QString &key)
{
    return extraFieldsTestStore()->value(key, QVariant()).toString();
}

} // namespace

class FieldDescriptorTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and before each row of a data-driven one, so no
    // row sees the lists or the version number that an earlier row stored.
    void init() { extraFieldsTestStore()->remove(QStringLiteral("ExtraFields")); }

    // init clears only before a test, so without this the lists written by the last test would
    // stay in the global store.
    void cleanupTestCase() { extraFieldsTestStore()->remove(QStringLiteral("ExtraFields")); }

    void defaultDescriptor()
    {
        const FieldDescriptor descriptor;
        QCOMPARE(descriptor.field(), DocumentEnums::NullField);
        // A default descriptor equals one built from NullField and Generic, so both members have
        // defined values even when nothing was passed.
        QCOMPARE(descriptor, FieldDescriptor(DocumentEnums::NullField, DocumentEnums::Generic));
        QVERIFY(!descriptor.isValid());
        QVERIFY(FieldDescriptor(DocumentEnums::TitleField, DocumentEnums::Generic).isValid());
        // The type takes part in equality: the same field in a book and in a generic document
        // gives two different descriptors.
        QVERIFY(FieldDescriptor(DocumentEnums::TitleField, DocumentEnums::Book)
                != FieldDescriptor(DocumentEnums::TitleField, DocumentEnums::Generic));

        // Three insertions with one repeated pair leave two entries. This needs the hash to agree
        // with equality, since equal descriptors with different hashes could both stay in the set.
        QSet<FieldDescriptor> set;
        set << FieldDescriptor(DocumentEnums::TitleField, DocumentEnums::Book)
            << FieldDescriptor(DocumentEnums::TitleField, DocumentEnums::Book)
            << FieldDescriptor(DocumentEnums::TitleField, DocumentEnums::Thesis);
        QCOMPARE(set.size(), 2);
    }

    // Supplies one row per field to fieldTable, which Qt Test finds by the _data suffix. The
    // values of a row must be streamed in the order of the columns. Data type and editor travel as
    // int so that -1, meaning no data type, can be written plainly.
    void fieldTable_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<int>("dataType");
        QTest::addColumn<int>("editor");
        QTest::addColumn<int>("maxLength");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("inNewApi");
        // This row shows the full set of fallbacks: data type -1, no editor, length 255, a caption
        // made from the enumerator's name, and true for the new API. Further down, any field
        // without entries of its own has the same values.
        QTest::newRow("AddedFieldShort")
                << DocumentEnums::AddedFieldShort << int(-1) << int(FieldDescriptor::NoEditor)
                << 255 << QString("Unknown field: AddedFieldShort") << true;
        // A data type does not imply a caption: this field is a string, yet its caption is still
        // the fallback text.
        QTest::newRow("CitationField")
                << DocumentEnums::CitationField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Unknown field: CitationField")
                << true;
        QTest::newRow("SearchResultField")
                << DocumentEnums::SearchResultField << int(-1) << int(FieldDescriptor::NoEditor)
                << 255 << QString("Unknown field: SearchResultField") << true;
        QTest::newRow("AttachmentIconField")
                << DocumentEnums::AttachmentIconField << int(-1) << int(FieldDescriptor::NoEditor)
                << 255 << QString("Unknown field: AttachmentIconField") << true;
        // Has a data type but no caption, like CitationField. Although it is an integer, isNumeric
        // is expected to be false for it.
        QTest::newRow("ExternalSortOrderField")
                << DocumentEnums::ExternalSortOrderField << int(FieldDescriptor::IntType)
                << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: ExternalSortOrderField") << true;
        QTest::newRow("PresentInLibraryField")
                << DocumentEnums::PresentInLibraryField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: PresentInLibraryField") << true;
        QTest::newRow("LastReadField")
                << DocumentEnums::LastReadField << int(-1) << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: LastReadField") << true;
        // The null field has an enumerator name, so the fallback caption can include it; compare
        // the value 200 in fieldsOutsideTheEnumeration, where the name part is empty.
        QTest::newRow("NullField")
                << DocumentEnums::NullField << int(-1) << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: NullField") << true;
        QTest::newRow("ConfirmedField")
                << DocumentEnums::ConfirmedField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Confirmed") << true;
        // The first row with false in the last column. The new API answer is true unless a field
        // is excluded, so each false here stands for a field that must be named as an exception.
        QTest::newRow("DeduplicatedField")
                << DocumentEnums::DeduplicatedField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Deduplicated") << false;
        QTest::newRow("DeletionPendingField")
                << DocumentEnums::DeletionPendingField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Deletion Pending") << true;
        // The caption is spelled differently from the enumerator, so captions cannot be derived
        // from the names.
        QTest::newRow("FavouriteField")
                << DocumentEnums::FavouriteField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Favorite") << true;
        QTest::newRow("ReadField")
                << DocumentEnums::ReadField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Read") << true;
        // The document type has a data type of its own, as the importer and privacy fields do, and
        // is not treated as a plain integer.
        QTest::newRow("TypeField")
                << DocumentEnums::TypeField << int(FieldDescriptor::TypeEnumType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Type") << true;
        QTest::newRow("UuidField")
                << DocumentEnums::UuidField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("UUID") << true;
        QTest::newRow("UserField")
                << DocumentEnums::UserField << int(-1) << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: UserField") << true;
        // The abstract needs far more room than the default: 10000 instead of 255. It shares
        // TextEditor with the title and publication, which keep 255, so the editor does not decide
        // the limit.
        QTest::newRow("AbstractField")
                << DocumentEnums::AbstractField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::TextEditor) << 10000 << QString("Abstract") << true;
        // Not to be confused with AddedFieldShort above, which has neither a data type nor a
        // caption.
        QTest::newRow("AddedField")
                << DocumentEnums::AddedField << int(FieldDescriptor::DateTimeType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Added") << false;
        QTest::newRow("ModifiedField")
                << DocumentEnums::ModifiedField << int(FieldDescriptor::DateTimeType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Modified") << false;
        // In this table PeopleType and PeopleEditor go together: a field with one has the other
        // too.
        QTest::newRow("AuthorsField")
                << DocumentEnums::AuthorsField << int(FieldDescriptor::PeopleType)
                << int(FieldDescriptor::PeopleEditor) << 255 << QString("Authors") << true;
        // Files belong to the core fields of the types listed in coreFields_data although they
        // have no editor.
        QTest::newRow("FilesField")
                << DocumentEnums::FilesField << int(FieldDescriptor::FileListType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Files") << true;
        QTest::newRow("ImporterField")
                << DocumentEnums::ImporterField << int(FieldDescriptor::ImporterEnumType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Importer") << false;
        // Keywords and tags share the data type, the editor and the limit of 50, but this caption
        // adds "Author" to tell them apart.
        QTest::newRow("KeywordsField")
                << DocumentEnums::KeywordsField << int(FieldDescriptor::StringSetType)
                << int(FieldDescriptor::StringListEditor) << 50 << QString("Author Keywords")
                << true;
        // The one row with NoteEditor, and the largest limit in the table, 21844.
        QTest::newRow("NoteField")
                << DocumentEnums::NoteField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::NoteEditor) << 21844 << QString("Note") << true;
        QTest::newRow("PrivacyField")
                << DocumentEnums::PrivacyField << int(FieldDescriptor::PrivacyEnumType)
                << int(FieldDescriptor::NoEditor) << 255 << QString("Privacy") << true;
        QTest::newRow("TagsField")
                << DocumentEnums::TagsField << int(FieldDescriptor::StringSetType)
                << int(FieldDescriptor::StringListEditor) << 50 << QString("Tags") << true;
        QTest::newRow("TitleField")
                << DocumentEnums::TitleField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::TextEditor) << 255 << QString("Title") << true;
        QTest::newRow("EditableSeparatorField")
                << DocumentEnums::EditableSeparatorField << int(-1)
                << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: EditableSeparatorField") << true;
        QTest::newRow("AdvisorField")
                << DocumentEnums::AdvisorField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Advisor") << false;
        QTest::newRow("ArticleColumnField")
                << DocumentEnums::ArticleColumnField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Column") << false;
        QTest::newRow("ApplicationNumberField")
                << DocumentEnums::ApplicationNumberField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Application Number") << true;
        // The identifier fields have a limit of 500 and IdentifierEditor; the DOI and PMID rows
        // match this one.
        QTest::newRow("ArxivIdField")
                << DocumentEnums::ArxivIdField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::IdentifierEditor) << 500 << QString("ArXiv ID") << true;
        QTest::newRow("CastField")
                << DocumentEnums::CastField << int(FieldDescriptor::PeopleType)
                << int(FieldDescriptor::PeopleEditor) << 255 << QString("Cast") << false;
        // Chapter, edition, reprint edition and volume are limited to 10 characters, but their
        // data type is string, so values need not be numbers.
        QTest::newRow("ChapterField")
                << DocumentEnums::ChapterField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 10 << QString("Chapter") << true;
        QTest::newRow("CitationKeyField")
                << DocumentEnums::CitationKeyField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Citation Key") << true;
        QTest::newRow("CityField")
                << DocumentEnums::CityField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("City") << true;
        QTest::newRow("CodeField")
                << DocumentEnums::CodeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Code") << true;
        QTest::newRow("CodeNumberField")
                << DocumentEnums::CodeNumberField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Code Number") << false;
        QTest::newRow("CodeSectionField")
                << DocumentEnums::CodeSectionField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Code Section") << false;
        QTest::newRow("CodeVolumeField")
                << DocumentEnums::CodeVolumeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Code Volume") << false;
        QTest::newRow("CommitteeField")
                << DocumentEnums::CommitteeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Committee") << false;
        QTest::newRow("CounselField")
                << DocumentEnums::CounselField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Counsel") << false;
        QTest::newRow("CountryField")
                << DocumentEnums::CountryField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Country") << true;
        // Kept as a string, unlike the added and modified times, which are DateTimeType.
        QTest::newRow("DateAccessedField")
                << DocumentEnums::DateAccessedField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Date Accessed") << true;
        // Day and month are integers edited as short text, yet isNumeric is expected to be false
        // for both; the year is treated differently.
        QTest::newRow("DayField") << DocumentEnums::DayField << int(FieldDescriptor::IntType)
                                  << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Day")
                                  << true;
        QTest::newRow("DepartmentField")
                << DocumentEnums::DepartmentField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Department") << true;
        QTest::newRow("DoiField") << DocumentEnums::DoiField << int(FieldDescriptor::StringType)
                                  << int(FieldDescriptor::IdentifierEditor) << 500 << QString("DOI")
                                  << true;
        QTest::newRow("EditionField")
                << DocumentEnums::EditionField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 10 << QString("Edition") << true;
        QTest::newRow("EditorsField")
                << DocumentEnums::EditorsField << int(FieldDescriptor::PeopleType)
                << int(FieldDescriptor::PeopleEditor) << 255 << QString("Editors") << true;
        QTest::newRow("GenreField")
                << DocumentEnums::GenreField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Genre") << true;
        // The one row with CheckBoxEditor. The other boolean fields have no editor, so the data
        // type alone cannot be used to choose one.
        QTest::newRow("HideFromCorvantaWebIndexField")
                << DocumentEnums::HideFromCorvantaWebIndexField << int(FieldDescriptor::BoolType)
                << int(FieldDescriptor::CheckBoxEditor) << 255
                << QString("Hide from Corvanta Web Index") << true;
        QTest::newRow("InstitutionField")
                << DocumentEnums::InstitutionField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Institution") << true;
        QTest::newRow("InternationalAuthorField")
                << DocumentEnums::InternationalAuthorField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("International Author")
                << false;
        QTest::newRow("InternationalNumberField")
                << DocumentEnums::InternationalNumberField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("International Number")
                << false;
        QTest::newRow("InternationalTitleField")
                << DocumentEnums::InternationalTitleField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("International Title")
                << false;
        // The caption says "International Classification" and does not follow the enumerator's
        // name.
        QTest::newRow("InternationalUserTypeField")
                << DocumentEnums::InternationalUserTypeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255
                << QString("International Classification") << false;
        // ISBN and ISSN share the limit of 500 with the identifier fields but use the ordinary
        // line editor.
        QTest::newRow("IsbnField")
                << DocumentEnums::IsbnField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 500 << QString("ISBN") << true;
        QTest::newRow("IssnField")
                << DocumentEnums::IssnField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 500 << QString("ISSN") << true;
        QTest::newRow("IssueField")
                << DocumentEnums::IssueField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Issue") << true;
        QTest::newRow("LanguageField")
                << DocumentEnums::LanguageField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Language") << true;
        // A string despite its name. Its caption here is the general one; cases and statutes
        // replace it, as captionsByType_data shows.
        QTest::newRow("LastUpdateField")
                << DocumentEnums::LastUpdateField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Last Updated") << false;
        QTest::newRow("LegalStatusField")
                << DocumentEnums::LegalStatusField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Legal Status") << true;
        QTest::newRow("LengthField")
                << DocumentEnums::LengthField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Length") << false;
        QTest::newRow("MediumField")
                << DocumentEnums::MediumField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Medium") << true;
        QTest::newRow("MonthField")
                << DocumentEnums::MonthField << int(FieldDescriptor::IntType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Month") << true;
        QTest::newRow("OriginalPublicationField")
                << DocumentEnums::OriginalPublicationField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Original Publication")
                << false;
        QTest::newRow("OwnerField")
                << DocumentEnums::OwnerField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Owner") << true;
        // Pages are text with a limit of 50, so they are not numeric.
        QTest::newRow("PagesField")
                << DocumentEnums::PagesField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 50 << QString("Pages") << true;
        // The caption is singular although the field holds a list of people.
        QTest::newRow("ProducersField")
                << DocumentEnums::ProducersField << int(FieldDescriptor::PeopleType)
                << int(FieldDescriptor::PeopleEditor) << 255 << QString("Producer") << false;
        // The one Int64Type row, and one of the two fields for which isNumeric is true. It still
        // uses the editor for identifiers.
        QTest::newRow("PmidField")
                << DocumentEnums::PmidField << int(FieldDescriptor::Int64Type)
                << int(FieldDescriptor::IdentifierEditor) << 500 << QString("PMID") << true;
        QTest::newRow("PublicationField")
                << DocumentEnums::PublicationField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::TextEditor) << 255 << QString("Publication") << true;
        QTest::newRow("PublicLawNumberField")
                << DocumentEnums::PublicLawNumberField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Public Law No.")
                << false;
        QTest::newRow("PublisherField")
                << DocumentEnums::PublisherField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Publisher") << true;
        // Has the short limit of the edition field, 10, but the full line editor, so the limit and
        // the editor width are set separately.
        QTest::newRow("ReprintEditionField")
                << DocumentEnums::ReprintEditionField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 10 << QString("Reprint Edition") << true;
        QTest::newRow("ReviewedArticleField")
                << DocumentEnums::ReviewedArticleField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Reviewed Item") << false;
        QTest::newRow("RevisionNumberField")
                << DocumentEnums::RevisionNumberField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Revision Number")
                << true;
        QTest::newRow("SectionsField")
                << DocumentEnums::SectionsField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Sections") << false;
        // A single string in a line editor, in contrast to EditorsField, which holds people.
        QTest::newRow("SeriesEditorField")
                << DocumentEnums::SeriesEditorField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Series Editor") << true;
        QTest::newRow("SeriesField")
                << DocumentEnums::SeriesField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Series") << true;
        QTest::newRow("SeriesNumberField")
                << DocumentEnums::SeriesNumberField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Series Number")
                << false;
        QTest::newRow("SessionField")
                << DocumentEnums::SessionField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Session") << false;
        QTest::newRow("ShortTitleField")
                << DocumentEnums::ShortTitleField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 50 << QString("Short Title") << true;
        QTest::newRow("SourceTypeField")
                << DocumentEnums::SourceTypeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 255 << QString("Type of Work") << true;
        QTest::newRow("TranslatorsField")
                << DocumentEnums::TranslatorsField << int(FieldDescriptor::PeopleType)
                << int(FieldDescriptor::PeopleEditor) << 255 << QString("Translators") << true;
        // The field holds a list of links, but the caption is the singular "URL".
        QTest::newRow("UrlsField")
                << DocumentEnums::UrlsField << int(FieldDescriptor::UrlListType)
                << int(FieldDescriptor::UrlListEditor) << 255 << QString("URL") << true;
        // This caption, "Type", is also that of TypeField, so a caption does not identify a field.
        // SourceTypeField avoids the clash with "Type of Work".
        QTest::newRow("UserTypeField")
                << DocumentEnums::UserTypeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::LineEditor) << 255 << QString("Type") << true;
        QTest::newRow("VolumeField")
                << DocumentEnums::VolumeField << int(FieldDescriptor::StringType)
                << int(FieldDescriptor::ShortLineEditor) << 10 << QString("Volume") << true;
        // The limit of 9 is unique in this table. The year is an IntType like day and month, but
        // it is the one of the three that counts as numeric.
        QTest::newRow("YearField")
                << DocumentEnums::YearField << int(FieldDescriptor::IntType)
                << int(FieldDescriptor::ShortLineEditor) << 9 << QString("Year") << true;
        // The end marker of the enumeration has a name but no entries, so it must give the same
        // fallbacks as the other fields without entries.
        QTest::newRow("LastField")
                << DocumentEnums::LastField << int(-1) << int(FieldDescriptor::NoEditor) << 255
                << QString("Unknown field: LastField") << true;
    }

    void fieldTable()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(int, dataType);
        QFETCH(int, editor);
        QFETCH(int, maxLength);
        QFETCH(QString, caption);
        QFETCH(bool, inNewApi);
        // Compared as int, because -1 stands for no data type and a failure then prints the two
        // numbers.
        QCOMPARE(int(FieldDescriptor::fieldDataType(field)), dataType);
        QCOMPARE(int(FieldDescriptor(field, DocumentEnums::Generic).editorType()), editor);
        QCOMPARE(FieldDescriptor::maxLength(field), maxLength);
        // Hearings have no captions of their own.
        QCOMPARE(FieldDescriptor(field, DocumentEnums::Hearing).fieldCaption(), caption);
        QCOMPARE(FieldDescriptor::fieldExistsInNewApi(field), inNewApi);
        // Numeric is narrower than being stored as an integer: of the integer fields only the PMID
        // and the year qualify, while day, month and the external sort order do not.
        QCOMPARE(FieldDescriptor(field, DocumentEnums::Generic).isNumeric(),
                 field == DocumentEnums::PmidField || field == DocumentEnums::YearField);
    }

    void fieldsOutsideTheEnumeration()
    {
        // A value beyond the enumeration must get the fallbacks rather than read past a table. The
        // value -3 further down checks the same below the start.
        const auto outside = static_cast<DocumentEnums::Field>(200);
        QCOMPARE(int(FieldDescriptor::fieldDataType(outside)), -1);
        QCOMPARE(FieldDescriptor(outside, DocumentEnums::Generic).editorType(),
                 FieldDescriptor::NoEditor);
        QCOMPARE(FieldDescriptor::maxLength(outside), 255);
        QCOMPARE(FieldDescriptor::maxLength(static_cast<DocumentEnums::Field>(-3)), 255);
        QVERIFY(FieldDescriptor::fieldExistsInNewApi(outside));
        // No enumerator has the value 200, so nothing follows the colon and space; a named field
        // such as NullField would have its name there.
        QCOMPARE(FieldDescriptor::fieldCaption(outside, DocumentEnums::Generic),
                 QStringLiteral("Unknown field: "));
    }

    void scalarTypes_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("scalar");
        // The raw codes of the scalar types. Within the tested range that leaves -1, 2, 8, 9, 11
        // and 12 as not scalar.
        const QList<int> scalar = {0, 1, 3, 4, 5, 6, 7, 10};
        // Runs from -1, the code for no data type, through 12, which gives 14 rows, each named
        // after its code. A new or renumbered data type may need a change both here and in the
        // list above.
        for (int code = -1; code <= 12; ++code)
            QTest::addRow("%d", code) << code << scalar.contains(code);
    }

    void scalarTypes()
    {
        QFETCH(int, code);
        QFETCH(bool, scalar);
        // The cast lets the test pass codes such as -1 directly, so it also covers values that
        // fieldDataType returns for unknown fields.
        QCOMPARE(FieldDescriptor::isScalarType(static_cast<FieldDescriptor::DataType>(code)),
                 scalar);
    }

    // Lists the captions that depend on the document type. The last four rows are the counterpart:
    // pairs without an override, which must show the general caption from fieldTable_data.
    void captionsByType_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<DocumentEnums::Type>("type");
        QTest::addColumn<QString>("caption");
        // The same field is "Authors" in general, "Reporter" for a case, "Directors" for film and
        // television, and "Inventors" for a patent. The caption changes, the stored field does
        // not.
        QTest::newRow("AuthorsField Case")
                << DocumentEnums::AuthorsField << DocumentEnums::Case << QString("Reporter");
        QTest::newRow("AuthorsField Film")
                << DocumentEnums::AuthorsField << DocumentEnums::Film << QString("Directors");
        QTest::newRow("AuthorsField TelevisionBroadcast")
                << DocumentEnums::AuthorsField << DocumentEnums::TelevisionBroadcast
                << QString("Directors");
        QTest::newRow("AuthorsField Patent")
                << DocumentEnums::AuthorsField << DocumentEnums::Patent << QString("Inventors");
        // Only the thesis row changes this caption; elsewhere the table above has "Institution".
        QTest::newRow("InstitutionField Thesis") << DocumentEnums::InstitutionField
                                                 << DocumentEnums::Thesis << QString("University");
        QTest::newRow("InternationalTitleField Statute")
                << DocumentEnums::InternationalTitleField << DocumentEnums::Statute
                << QString("International Source");
        // For a case and a statute the field means a decision or enactment date, so "Last Updated"
        // would mislead the reader.
        QTest::newRow("LastUpdateField Case")
                << DocumentEnums::LastUpdateField << DocumentEnums::Case << QString("Date Decided");
        QTest::newRow("LastUpdateField Statute")
                << DocumentEnums::LastUpdateField << DocumentEnums::Statute
                << QString("Date Enacted");
        QTest::newRow("OwnerField Patent")
                << DocumentEnums::OwnerField << DocumentEnums::Patent << QString("Assignee");
        // A bill separates its pages from other page numbers by the caption "Code Pages"; other
        // types keep "Pages".
        QTest::newRow("PagesField Bill")
                << DocumentEnums::PagesField << DocumentEnums::Bill << QString("Code Pages");
        // The publication is the containing work, so its caption names that work by type: a book
        // for a section, a journal for a journal article, an encyclopedia for its article.
        QTest::newRow("PublicationField BookSection")
                << DocumentEnums::PublicationField << DocumentEnums::BookSection << QString("Book");
        QTest::newRow("PublicationField ConferenceProceedings")
                << DocumentEnums::PublicationField << DocumentEnums::ConferenceProceedings
                << QString("Proc. Title");
        QTest::newRow("PublicationField EncyclopediaArticle")
                << DocumentEnums::PublicationField << DocumentEnums::EncyclopediaArticle
                << QString("Encyclopedia");
        QTest::newRow("PublicationField JournalArticle")
                << DocumentEnums::PublicationField << DocumentEnums::JournalArticle
                << QString("Journal");
        QTest::newRow("PublicationField Patent")
                << DocumentEnums::PublicationField << DocumentEnums::Patent << QString("Source");
        QTest::newRow("PublicationField WorkingPaper")
                << DocumentEnums::PublicationField << DocumentEnums::WorkingPaper
                << QString("Series Title");
        // The publisher has a caption of its own for five types; film and television share
        // "Distributor".
        QTest::newRow("PublisherField Bill") << DocumentEnums::PublisherField << DocumentEnums::Bill
                                             << QString("Legislative Body");
        QTest::newRow("PublisherField Film")
                << DocumentEnums::PublisherField << DocumentEnums::Film << QString("Distributor");
        QTest::newRow("PublisherField TelevisionBroadcast")
                << DocumentEnums::PublisherField << DocumentEnums::TelevisionBroadcast
                << QString("Distributor");
        QTest::newRow("PublisherField Patent")
                << DocumentEnums::PublisherField << DocumentEnums::Patent << QString("Issuer");
        QTest::newRow("PublisherField Statute")
                << DocumentEnums::PublisherField << DocumentEnums::Statute << QString("Source");
        // Five types share the override "Number": Generic, Bill, Patent, Report and WorkingPaper.
        // Programs and statutes have their own wording, and a thesis falls back to "Revision
        // Number".
        QTest::newRow("RevisionNumberField Generic") << DocumentEnums::RevisionNumberField
                                                     << DocumentEnums::Generic << QString("Number");
        QTest::newRow("RevisionNumberField Bill")
                << DocumentEnums::RevisionNumberField << DocumentEnums::Bill << QString("Number");
        QTest::newRow("RevisionNumberField Patent")
                << DocumentEnums::RevisionNumberField << DocumentEnums::Patent << QString("Number");
        QTest::newRow("RevisionNumberField Report")
                << DocumentEnums::RevisionNumberField << DocumentEnums::Report << QString("Number");
        QTest::newRow("RevisionNumberField WorkingPaper")
                << DocumentEnums::RevisionNumberField << DocumentEnums::WorkingPaper
                << QString("Number");
        QTest::newRow("RevisionNumberField ComputerProgram")
                << DocumentEnums::RevisionNumberField << DocumentEnums::ComputerProgram
                << QString("Version");
        QTest::newRow("RevisionNumberField Statute")
                << DocumentEnums::RevisionNumberField << DocumentEnums::Statute
                << QString("Statute Number");
        QTest::newRow("UserTypeField Film")
                << DocumentEnums::UserTypeField << DocumentEnums::Film << QString("Format");
        QTest::newRow("UserTypeField TelevisionBroadcast")
                << DocumentEnums::UserTypeField << DocumentEnums::TelevisionBroadcast
                << QString("Format");
        // A report's volume counts within its series, and the caption says so; the general one is
        // "Volume".
        QTest::newRow("VolumeField Report")
                << DocumentEnums::VolumeField << DocumentEnums::Report << QString("Series Volume");
        // BookSection replaces this caption with "Book", but Book itself must not, so the two
        // types have to be kept apart.
        QTest::newRow("publication of a book")
                << DocumentEnums::PublicationField << DocumentEnums::Book << QString("Publication");
        QTest::newRow("revision number of a thesis")
                << DocumentEnums::RevisionNumberField << DocumentEnums::Thesis
                << QString("Revision Number");
        QTest::newRow("authors of a journal article")
                << DocumentEnums::AuthorsField << DocumentEnums::JournalArticle
                << QString("Authors");
        // The number 1001 stands for a type that is not an enumerator. Looking up its captions
        // must work and give the general text.
        QTest::newRow("publisher of a type made at run time")
                << DocumentEnums::PublisherField << static_cast<DocumentEnums::Type>(1001)
                << QString("Publisher");
    }

    void captionsByType()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(DocumentEnums::Type, type);
        QFETCH(QString, caption);
        // The static function and the member must agree, since callers may use either: the first
        // takes the type as an argument, the second uses the one held by the descriptor.
        QCOMPARE(FieldDescriptor::fieldCaption(field, type), caption);
        QCOMPARE(FieldDescriptor(field, type).fieldCaption(), caption);
    }

    // Each row gives just the fields special to a type, and addCoreRow adds the shared ones around
    // them. Their order is part of the expectation, so moving a field in the production list means
    // moving it here.
    void coreFields_data()
    {
        QTest::addColumn<DocumentEnums::Type>("type");
        QTest::addColumn<FieldDescriptorFieldList>("fields");
        // Three fields of its own between the shared ones make 4 + 3 + 6 = 13. This list is not a
        // default for other types: the rows at the end expect nothing for a type without one.
        addCoreRow(DocumentEnums::Generic,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::SourceTypeField << DocumentEnums::PublisherField
                           << DocumentEnums::CityField);
        addCoreRow(DocumentEnums::Bill,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::CodeField << DocumentEnums::CodeVolumeField
                           << DocumentEnums::PublisherField << DocumentEnums::CityField
                           << DocumentEnums::CodeNumberField);
        // Books list the publisher before the editors, while a book section starts with the
        // publication and the editors. The two lists cannot be merged without changing an order.
        addCoreRow(DocumentEnums::Book,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublisherField << DocumentEnums::EditorsField
                           << DocumentEnums::CityField << DocumentEnums::EditionField);
        addCoreRow(DocumentEnums::BookSection,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::EditorsField
                           << DocumentEnums::PublisherField << DocumentEnums::CityField
                           << DocumentEnums::EditionField << DocumentEnums::ChapterField);
        // LastUpdateField appears here under the caption "Date Decided", so a list of fields has
        // to be read together with the captions for its type.
        addCoreRow(DocumentEnums::Case,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::LastUpdateField << DocumentEnums::CounselField
                           << DocumentEnums::VolumeField);
        addCoreRow(DocumentEnums::ComputerProgram,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::RevisionNumberField << DocumentEnums::PublisherField
                           << DocumentEnums::CityField);
        addCoreRow(DocumentEnums::ConferenceProceedings,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::EditorsField
                           << DocumentEnums::PublisherField << DocumentEnums::CityField);
        addCoreRow(DocumentEnums::EncyclopediaArticle,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::PublisherField
                           << DocumentEnums::SeriesNumberField << DocumentEnums::EditionField);
        addCoreRow(DocumentEnums::Film,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::CountryField << DocumentEnums::PublisherField
                           << DocumentEnums::LengthField);
        addCoreRow(DocumentEnums::Hearing,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::CommitteeField << DocumentEnums::CityField
                           << DocumentEnums::PublisherField);
        addCoreRow(DocumentEnums::JournalArticle,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::VolumeField
                           << DocumentEnums::IssueField);
        addCoreRow(DocumentEnums::MagazineArticle,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::CityField
                           << DocumentEnums::MonthField);
        addCoreRow(DocumentEnums::NewspaperArticle,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::CityField
                           << DocumentEnums::MonthField << DocumentEnums::DayField);
        // Publisher, owner and revision number are shown for a patent as "Issuer", "Assignee" and
        // "Number".
        addCoreRow(DocumentEnums::Patent,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublisherField << DocumentEnums::InstitutionField
                           << DocumentEnums::CountryField << DocumentEnums::OwnerField
                           << DocumentEnums::RevisionNumberField);
        addCoreRow(DocumentEnums::Report,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::InstitutionField << DocumentEnums::CityField);
        // With six fields of its own, a statute gets 4 + 6 + 6 = 16 core fields, as many as a book
        // section and more than the other types listed.
        addCoreRow(DocumentEnums::Statute,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::CodeField << DocumentEnums::CountryField
                           << DocumentEnums::PublisherField << DocumentEnums::RevisionNumberField
                           << DocumentEnums::CodeNumberField
                           << DocumentEnums::PublicLawNumberField);
        addCoreRow(DocumentEnums::Thesis,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::UserTypeField << DocumentEnums::DepartmentField
                           << DocumentEnums::InstitutionField);
        // The same three fields in the same order as for a film.
        addCoreRow(DocumentEnums::TelevisionBroadcast,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::CountryField << DocumentEnums::PublisherField
                           << DocumentEnums::LengthField);
        // Two fields of its own make 12 in total, the shortest list together with that of a
        // report.
        addCoreRow(DocumentEnums::WebPage,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::PublicationField << DocumentEnums::DateAccessedField);
        addCoreRow(DocumentEnums::WorkingPaper,
                   QList<DocumentEnums::Field>()
                           << DocumentEnums::SeriesField << DocumentEnums::InstitutionField
                           << DocumentEnums::CityField << DocumentEnums::RevisionNumberField);

        // The rows from here on bypass addCoreRow because even the shared title and author fields
        // must be missing: a type without a list gets an empty result.
        QTest::newRow("end marker") << DocumentEnums::MaxTypeId << FieldDescriptorFieldList();
        // A negative type must not be used as an index; the answer is an empty list.
        QTest::newRow("outside") << static_cast<DocumentEnums::Type>(-2)
                                 << FieldDescriptorFieldList();
        QTest::newRow("made at run time")
                << static_cast<DocumentEnums::Type>(1001) << FieldDescriptorFieldList();
    }

    void coreFields()
    {
        QFETCH(DocumentEnums::Type, type);
        QFETCH(FieldDescriptorFieldList, fields);
        // The expected descriptors carry the requested type, so returning the right fields under
        // another type would fail too.
        QCOMPARE(FieldDescriptor::coreFieldsForType(type), extraFieldsDescriptors(fields, type));
        // Fresh settings: no extra fields.
        QCOMPARE(FieldDescriptor::allFieldsForType(type), extraFieldsDescriptors(fields, type));
    }

    // Builds the rows from the enumeration itself, so a new document type is tested without an
    // edit here and is expected to have the DOI as its one default.
    void defaultExtraFields_data()
    {
        QTest::addColumn<DocumentEnums::Type>("type");
        QTest::addColumn<FieldDescriptorFieldList>("extra");
        const QMetaEnum types = QMetaEnum::fromType<DocumentEnums::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = static_cast<DocumentEnums::Type>(types.value(i));
            // The end marker is an enumerator and is therefore among the keys, but it is not a
            // document type and has no expected defaults.
            if (type == DocumentEnums::MaxTypeId)
                continue;
            // The DOI comes first for every type. Books and book sections then get the ISBN, and
            // journal articles the arXiv id and the PMID, in that order.
            FieldDescriptorFieldList extra = {DocumentEnums::DoiField};
            if (type == DocumentEnums::Book || type == DocumentEnums::BookSection)
                extra << DocumentEnums::IsbnField;
            if (type == DocumentEnums::JournalArticle)
                extra << DocumentEnums::ArxivIdField << DocumentEnums::PmidField;
            QTest::newRow(types.key(i)) << type << extra;
        }
    }

    void defaultExtraFields()
    {
        QFETCH(DocumentEnums::Type, type);
        QFETCH(FieldDescriptorFieldList, extra);
        // init has removed the stored version before this row, so the defaults are written afresh
        // each time.
        FieldDescriptor::initialiseDefaultUserFields();
        // The version number records that the defaults were written; defaultsWrittenOnce checks
        // what it is for.
        QCOMPARE(extraFieldsTestStore()->value(QStringLiteral("ExtraFields/version"), 0).toInt(),
                 1);
        QCOMPARE(FieldDescriptor::userFieldsForType(type), extraFieldsDescriptors(extra, type));
        // Core fields come first and extras after them. None of the default extras is in a core
        // list, so nothing is dropped and the two lists simply join.
        QCOMPARE(FieldDescriptor::allFieldsForType(type),
                 FieldDescriptor::coreFieldsForType(type) + extraFieldsDescriptors(extra, type));
    }

    // Other programs and earlier versions read these keys.
    void extraFieldsStoredUnderTypeName()
    {
        FieldDescriptor::initialiseDefaultUserFields();
        // A list is stored as a size entry plus entries numbered from 0 under the type's name. For
        // JournalArticle that is size 3 and the keys 0, 1 and 2, each holding an enumerator name
        // rather than its number.
        QCOMPARE(extraFieldsTestStore()
                         ->value(QStringLiteral("ExtraFields/JournalArticle/size"), 0)
                         .toInt(),
                 3);
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/JournalArticle/0")),
                 QStringLiteral("DoiField"));
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/JournalArticle/1")),
                 QStringLiteral("ArxivIdField"));
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/JournalArticle/2")),
                 QStringLiteral("PmidField"));
        // Position 0 holds the DOI, so the ISBN is at 1. The type name in the path is the
        // enumerator's, without a space.
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/BookSection/1")),
                 QStringLiteral("IsbnField"));
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/Generic/0")),
                 QStringLiteral("DoiField"));
        QCOMPARE(extraFieldsTestStore()
                         ->value(QStringLiteral("ExtraFields/Generic/size"), 0)
                         .toInt(),
                 1);
    }

    // The second initialisation finds the version already stored and must leave the list alone.
    // Otherwise the DOI and arXiv fields that the user took out would return at each call.
    void defaultsWrittenOnce()
    {
        FieldDescriptor::initialiseDefaultUserFields();
        FieldDescriptor::setUserFieldsForType(DocumentEnums::JournalArticle,
                                              {DocumentEnums::PmidField});
        FieldDescriptor::initialiseDefaultUserFields();
        QCOMPARE(FieldDescriptor::userFieldsForType(DocumentEnums::JournalArticle),
                 extraFieldsDescriptors({DocumentEnums::PmidField}, DocumentEnums::JournalArticle));
        QCOMPARE(extraFieldsTestStore()->value(QStringLiteral("ExtraFields/version"), 0).toInt(),
                 1);
    }

    // Here a list exists but no version yet, so the defaults are merged in instead of replacing
    // it. The user's two fields keep their places, the PMID is already there and is not repeated,
    // and the DOI and arXiv id are appended.
    void defaultsAddedToTheUsersChoice()
    {
        FieldDescriptor::setUserFieldsForType(
                DocumentEnums::JournalArticle,
                {DocumentEnums::CitationKeyField, DocumentEnums::PmidField});
        FieldDescriptor::initialiseDefaultUserFields();
        QCOMPARE(FieldDescriptor::userFieldsForType(DocumentEnums::JournalArticle),
                 extraFieldsDescriptors({DocumentEnums::CitationKeyField, DocumentEnums::PmidField,
                                         DocumentEnums::DoiField, DocumentEnums::ArxivIdField},
                                        DocumentEnums::JournalArticle));
    }

    // The title is already a core field of a book and the DOI is given twice, so of the three
    // stored entries just one DOI may follow the core fields. Without this filtering the same
    // field would appear twice in the combined list.
    void coreFieldStoredAsExtraAppearsOnce()
    {
        FieldDescriptor::setUserFieldsForType(
                DocumentEnums::Book,
                {DocumentEnums::DoiField, DocumentEnums::TitleField, DocumentEnums::DoiField});
        const QList<FieldDescriptor> all = FieldDescriptor::allFieldsForType(DocumentEnums::Book);
        QCOMPARE(all,
                 FieldDescriptor::coreFieldsForType(DocumentEnums::Book)
                         + extraFieldsDescriptors({DocumentEnums::DoiField}, DocumentEnums::Book));
    }

    void shorterListLeavesOldEntries()
    {
        const FieldDescriptorFieldList five
                = {DocumentEnums::DoiField, DocumentEnums::IsbnField, DocumentEnums::IssnField,
                   DocumentEnums::LanguageField, DocumentEnums::ShortTitleField};
        FieldDescriptor::setUserFieldsForType(DocumentEnums::Report, five);
        // five.mid(3) is the last two fields, language and short title. Writing them sets the size
        // to 2 and replaces entries 0 and 1, while entries 2 to 4 keep the values of the first
        // call.
        FieldDescriptor::setUserFieldsForType(DocumentEnums::Report, five.mid(3));
        // Reading stops at the stored size, so the old entries are not seen. A reader that went on
        // until a key was missing would return five fields here.
        QCOMPARE(FieldDescriptor::userFieldsForType(DocumentEnums::Report),
                 extraFieldsDescriptors(five.mid(3), DocumentEnums::Report));
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/Report/0")),
                 QStringLiteral("LanguageField"));
        // Still the third field of the first list, the ISSN. This pins down that a shorter list
        // does not delete what lies beyond it.
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/Report/2")),
                 QStringLiteral("IssnField"));
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/Report/4")),
                 QStringLiteral("ShortTitleField"));
    }

    // Describes lists as they may be found in the store: what can be read is kept in order, and
    // the rest is skipped without an error. The size column is a QVariant so that it can also hold
    // text or nothing at all.
    void damagedStoredLists_data()
    {
        QTest::addColumn<QVariant>("size");
        QTest::addColumn<QStringList>("entries"); // a null entry is missing
        QTest::addColumn<FieldDescriptorFieldList>("fields");
        // Names are matched without regard to case when read, although they are written in the
        // enumerator's spelling.
        QTest::newRow("key in any case")
                << QVariant(2) << QStringList {"doifield", "ISBNFIELD"}
                << FieldDescriptorFieldList {DocumentEnums::DoiField, DocumentEnums::IsbnField};
        // A name that matches no field is passed over and reading goes on, so the PMID after it is
        // still found.
        QTest::newRow("unknown key skipped")
                << QVariant(3) << QStringList {"DoiField", "ColourField", "PmidField"}
                << FieldDescriptorFieldList {DocumentEnums::DoiField, DocumentEnums::PmidField};
        QTest::newRow("missing entry skipped")
                << QVariant(3) << QStringList {"DoiField", QString(), "PmidField"}
                << FieldDescriptorFieldList {DocumentEnums::DoiField, DocumentEnums::PmidField};
        // The size promises four entries but only entry 0 exists; 1, 2 and 3 are missing and are
        // skipped like the gap in the row above.
        QTest::newRow("size beyond the entries")
                << QVariant(4) << QStringList {"DoiField"}
                << FieldDescriptorFieldList {DocumentEnums::DoiField};
        // Text that is no number converts to 0, so no entry is read although entry 0 is valid.
        QTest::newRow("size not a number")
                << QVariant("many") << QStringList {"DoiField"} << FieldDescriptorFieldList();
        // Without a size the list counts as empty; the entries are not searched for.
        QTest::newRow("no size") << QVariant() << QStringList {"DoiField"}
                                 << FieldDescriptorFieldList();
    }

    void damagedStoredLists()
    {
        QFETCH(QVariant, size);
        QFETCH(QStringList, entries);
        QFETCH(FieldDescriptorFieldList, fields);
        // An invalid size means that the key is left out altogether, which differs from storing an
        // invalid value.
        if (size.isValid())
            extraFieldsTestStore()->setValue(QStringLiteral("ExtraFields/Thesis/size"), size);
        for (int i = 0; i < entries.size(); ++i) {
            // Tests for null rather than empty: a default QString marks the entry as missing, so
            // no key is written for that index.
            if (!entries.at(i).isNull())
                extraFieldsTestStore()->setValue(QStringLiteral("ExtraFields/Thesis/%1").arg(i),
                                                 entries.at(i));
        }
        QCOMPARE(FieldDescriptor::userFieldsForType(DocumentEnums::Thesis),
                 extraFieldsDescriptors(fields, DocumentEnums::Thesis));
    }

    void typeUnknownToTheRegistryUsesGeneric()
    {
        // The number 777 names no known type, so there is no type name to store under and Generic
        // takes its place.
        const auto unknown = static_cast<DocumentEnums::Type>(777);
        FieldDescriptor::setUserFieldsForType(unknown, {DocumentEnums::LanguageField});
        QCOMPARE(storedExtraFieldText(QStringLiteral("ExtraFields/Generic/0")),
                 QStringLiteral("LanguageField"));
        // The list is shared as a result: setting extras for the unknown type changes what a
        // generic document gets.
        QCOMPARE(FieldDescriptor::userFieldsForType(DocumentEnums::Generic),
                 extraFieldsDescriptors({DocumentEnums::LanguageField}, DocumentEnums::Generic));
        // Only the extras fall back to Generic. The core fields stay empty, and the descriptors
        // carry the type that was asked for, not Generic.
        QCOMPARE(FieldDescriptor::allFieldsForType(unknown),
                 extraFieldsDescriptors({DocumentEnums::LanguageField}, unknown));
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// so its meta-object code must be compiled where the class is visible.
CORVANTA_TEST_CLASS(FieldDescriptorTest)
#include "tst_FieldDescriptor.moc"
