#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariant>

// The vocabulary of library records: document kinds, fields, where a record
// came from, its privacy and where a merged field value came from. The
// enumerations are part of the meta-object so that their keys can be written
// as text and read back. Document derives from this class, so everything here
// is also reachable through Document.
class DocumentEnums
{
    Q_GADGET

public:
    enum Type {
        Generic = -1,
        Bill = 0,
        Book = 1,
        BookSection = 2,
        Case = 3,
        ComputerProgram = 4,
        ConferenceProceedings = 5,
        EncyclopediaArticle = 6,
        Film = 7,
        Hearing = 8,
        JournalArticle = 9,
        MagazineArticle = 10,
        NewspaperArticle = 11,
        Patent = 12,
        Report = 13,
        Statute = 14,
        Thesis = 15,
        TelevisionBroadcast = 16,
        WebPage = 17,
        WorkingPaper = 18,
        // Types created at run time take ids from 1001 upwards.
        MaxTypeId = 10000
    };
    Q_ENUM(Type)

    // The numbers are stored: never reorder.
    enum Field {
        // View fields: shown or computed by document lists, never stored.
        AddedFieldShort = 0,
        CitationField,
        SearchResultField,
        AttachmentIconField,
        ExternalSortOrderField,
        PresentInLibraryField,
        LastReadField,
        NullField,
        // State fields.
        ConfirmedField = 8,
        DeduplicatedField,
        DeletionPendingField,
        FavouriteField,
        ReadField,
        TypeField,
        UuidField,
        UserField,
        // Core fields.
        AbstractField = 16,
        AddedField,
        ModifiedField,
        AuthorsField,
        FilesField,
        ImporterField,
        KeywordsField,
        NoteField,
        PrivacyField,
        TagsField,
        TitleField,
        EditableSeparatorField = 27,
        // Bibliographic fields.
        AdvisorField = 28,
        ArticleColumnField,
        ApplicationNumberField,
        ArxivIdField,
        CastField,
        ChapterField,
        CitationKeyField,
        CityField,
        CodeField,
        CodeNumberField,
        CodeSectionField,
        CodeVolumeField,
        CommitteeField,
        CounselField,
        CountryField,
        DateAccessedField,
        DayField,
        DepartmentField,
        DoiField,
        EditionField,
        EditorsField,
        GenreField,
        HideFromCorvantaWebIndexField,
        InstitutionField,
        InternationalAuthorField,
        InternationalNumberField,
        InternationalTitleField,
        InternationalUserTypeField,
        IsbnField,
        IssnField,
        IssueField,
        LanguageField,
        LastUpdateField,
        LegalStatusField,
        LengthField,
        MediumField,
        MonthField,
        OriginalPublicationField,
        OwnerField,
        PagesField,
        ProducersField,
        PmidField,
        PublicationField,
        PublicLawNumberField,
        PublisherField,
        ReprintEditionField,
        ReviewedArticleField,
        RevisionNumberField,
        SectionsField,
        SeriesEditorField,
        SeriesField,
        SeriesNumberField,
        SessionField,
        ShortTitleField,
        SourceTypeField,
        TranslatorsField,
        UrlsField,
        UserTypeField,
        VolumeField,
        YearField,
        // One past the last field; holds no value.
        LastField = 88
    };
    Q_ENUM(Field)

    enum Importer {
        UnknownImporter = -1,
        ManualImporter = 0,
        EndNoteImporter = 1,
        BibTeXImporter = 2,
        PdfImporter = 3,
        RisImporter = 4,
        CrossRefImporter = 5,
        MigrationImporter = 6,
        CiteULikeImporter = 7,
        ZoteroImporter = 8,
        ZoteroApiImporter = 9,
        WordProcessorImporter = 10,
        MergedDocumentsImporter = 11,
        BundledDocumentImporter = 12,
        CatalogImporter = 13,
        PubmedNbibImporter = 14
    };
    Q_ENUM(Importer)

    enum Privacy { NormalDocument = 0, PublishedDocument = 1 };
    Q_ENUM(Privacy)

    // Where a field value shown while merging duplicates came from.
    enum FieldSource {
        ManualSource = 0,
        ImporterSource = 1,
        MergeSuggestedSource = 2,
        MergeSelectedSource = 3
    };
    Q_ENUM(FieldSource)

    // The key of a field ("TitleField"); a null string for a value without one.
    static QString nameFromField(Field field);
    // The name of an enumerated value. enumName is "type", "field", "importer"
    // or "privacy" in any letter case; other words give a null string.
    static QString nameFromEnum(const QString &enumName, const QVariant &value);
    // The reverse of nameFromEnum, with enumName in lower case only; keys are
    // compared without regard to case. An unknown importer gives
    // UnknownImporter, an unknown type Generic; an unknown privacy or field, or
    // another word, gives an invalid variant.
    static QVariant variantFromName(const QString &enumName, const QString &name);

    // The registered name of a type id; "Generic" for an unknown id.
    static QString typeName(int typeId);
    // The id of a registered type name (exact case); Generic when unknown.
    static Type typeId(const QString &name);
    // The id of a type name, registering it as a new type when unknown.
    static int registerTypeId(const QString &name);
    static QList<Type> typeIds();
    // The caption of a type for display; "Unknown" for an unknown id.
    static QString typeStringFromType(Type type);

    // The variant's value as the enumeration E: directly when it holds E,
    // otherwise through the usual conversions, 0 when they fail.
    template<typename E>
    static E enumFromVariant(const QVariant &value);

protected:
    // Registers Generic and the built-in types once per process; the lookups
    // above run it themselves, Document::initClass runs it at start-up.
    static void registerBuiltInTypes();
};

// Enumerations travel in variants and queued signals under the names
// "Document::Type" and so on.
template<typename E>
struct DocumentEnumMetaTypeId
{
    enum { Defined = 1 };

    static int registerAs(const char *name)
    {
        static QBasicAtomicInt metatypeId = Q_BASIC_ATOMIC_INITIALIZER(0);
        if (const int id = metatypeId.loadAcquire())
            return id;
        E notATypedef {}; // any non-null pointer: registers E itself under the name
        const int newId = qRegisterMetaType<E>(name, &notATypedef);
        metatypeId.storeRelease(newId);
        return newId;
    }
};

template<>
struct QMetaTypeId<DocumentEnums::Type> : DocumentEnumMetaTypeId<DocumentEnums::Type>
{
    static int qt_metatype_id() { return registerAs("Document::Type"); }
};

template<>
struct QMetaTypeId<DocumentEnums::Field> : DocumentEnumMetaTypeId<DocumentEnums::Field>
{
    static int qt_metatype_id() { return registerAs("Document::Field"); }
};

template<>
struct QMetaTypeId<DocumentEnums::Importer> : DocumentEnumMetaTypeId<DocumentEnums::Importer>
{
    static int qt_metatype_id() { return registerAs("Document::Importer"); }
};

template<>
struct QMetaTypeId<DocumentEnums::Privacy> : DocumentEnumMetaTypeId<DocumentEnums::Privacy>
{
    static int qt_metatype_id() { return registerAs("Document::Privacy"); }
};

template<typename E>
E DocumentEnums::enumFromVariant(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<E>())
        return value.value<E>();
    QVariant converted = value;
    if (!converted.convert(qMetaTypeId<E>()))
        return E(0);
    return converted.value<E>();
}
