/*
 * Checks that the enumerations of DocumentEnums keep their keys, numbers, registered type names
 * and text conversions. Most tests are pairs: a slot ending in _data fills a table, and Qt Test
 * runs the slot of the same name once per row. The first tests compare Qt's meta-object data with
 * literal tables, so a renamed, renumbered or added key fails here. The later ones call the
 * conversion functions in both directions and fix what they return for unknown words, names and
 * numbers. No state passes between tests, so each can run alone.
 */
#include "common/TestRegistry.h"

#include "data/DocumentEnums.h"

#include <QMetaEnum>
#include <QtTest>

namespace {

// Appends one row to the table of the running _data slot. The values must follow the column order
// declared in keysAndValues_data: enumName, value, key. The row is labelled from its content, for
// example "Type Bill", which names the failing key directly in the test log.
void addEnumRow(const char *enumName, int value, const char *key)
{
    // QTest turns a bare string literal into a QString, so both texts are wrapped to match the
    // QByteArray columns that QFETCH reads.
    QTest::addRow("%s %s", enumName, key) << QByteArray(enumName) << value << QByteArray(key);
}

// Finds an enumeration by its exact, case-sensitive name in the static meta-object. For an unknown
// name indexOfEnumerator gives -1 and enumerator then returns an invalid QMetaEnum, which
// enumerationSizes detects with isValid.
QMetaEnum documentEnumsEnumerator(const char *name)
{
    const QMetaObject &metaObject = DocumentEnums::staticMetaObject;
    return metaObject.enumerator(metaObject.indexOfEnumerator(name));
}

} // namespace

class DocumentEnumsTest : public QObject
{
    Q_OBJECT

private slots:
    // Pairs each enumeration with its exact number of keys. This complements keysAndValues, which
    // looks up only the keys it lists and so would not notice an additional one.
    void enumerationSizes_data()
    {
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<int>("keyCount");
        // Twenty keys run from -1 (Generic) to 18 (WorkingPaper), and the end marker MaxTypeId
        // makes 21.
        QTest::newRow("Type") << QByteArray("Type") << 21;
        // Values 0 to 88 without gaps, with LastField counted as a key.
        QTest::newRow("Field") << QByteArray("Field") << 89;
        // The values start at -1, so -1 to 14 gives 16 keys.
        QTest::newRow("Importer") << QByteArray("Importer") << 16;
        QTest::newRow("Privacy") << QByteArray("Privacy") << 2;
        QTest::newRow("FieldSource") << QByteArray("FieldSource") << 4;
    }

    void enumerationSizes()
    {
        QFETCH(QByteArray, enumName);
        QFETCH(int, keyCount);
        const QMetaEnum metaEnum = documentEnumsEnumerator(enumName.constData());
        // An invalid QMetaEnum reports zero keys, so checking validity first separates a missing
        // enumeration from one of the wrong size.
        QVERIFY(metaEnum.isValid());
        QCOMPARE(metaEnum.keyCount(), keyCount);
    }

    // Keys and values are stored and sent as text: each must stay as it is.
    void keysAndValues_data()
    {
        // The numbers are written out rather than taken from the enumerators. Otherwise a
        // renumbered enumerator would change both sides of the comparison and the test would still
        // pass.
        QTest::addColumn<QByteArray>("enumName");
        QTest::addColumn<int>("value");
        QTest::addColumn<QByteArray>("key");
        addEnumRow("Type", -1, "Generic");
        addEnumRow("Type", 0, "Bill");
        addEnumRow("Type", 1, "Book");
        addEnumRow("Type", 2, "BookSection");
        addEnumRow("Type", 3, "Case");
        addEnumRow("Type", 4, "ComputerProgram");
        addEnumRow("Type", 5, "ConferenceProceedings");
        addEnumRow("Type", 6, "EncyclopediaArticle");
        addEnumRow("Type", 7, "Film");
        addEnumRow("Type", 8, "Hearing");
        addEnumRow("Type", 9, "JournalArticle");
        addEnumRow("Type", 10, "MagazineArticle");
        addEnumRow("Type", 11, "NewspaperArticle");
        addEnumRow("Type", 12, "Patent");
        addEnumRow("Type", 13, "Report");
        addEnumRow("Type", 14, "Statute");
        addEnumRow("Type", 15, "Thesis");
        addEnumRow("Type", 16, "TelevisionBroadcast");
        addEnumRow("Type", 17, "WebPage");
        addEnumRow("Type", 18, "WorkingPaper");
        // An end marker, far above the last built-in type at 18. It has a meta-object key like the
        // others, yet the type lookups do not accept it, as typeLookupsOfUnknownValues and
        // typeNamesOfUnknownIds show.
        addEnumRow("Type", 10000, "MaxTypeId");
        // The one key in this enumeration that does not end in "Field"; keysAndValues makes an
        // exception for it.
        addEnumRow("Field", 0, "AddedFieldShort");
        addEnumRow("Field", 1, "CitationField");
        addEnumRow("Field", 2, "SearchResultField");
        addEnumRow("Field", 3, "AttachmentIconField");
        addEnumRow("Field", 4, "ExternalSortOrderField");
        addEnumRow("Field", 5, "PresentInLibraryField");
        addEnumRow("Field", 6, "LastReadField");
        addEnumRow("Field", 7, "NullField");
        addEnumRow("Field", 8, "ConfirmedField");
        addEnumRow("Field", 9, "DeduplicatedField");
        addEnumRow("Field", 10, "DeletionPendingField");
        addEnumRow("Field", 11, "FavouriteField");
        addEnumRow("Field", 12, "ReadField");
        addEnumRow("Field", 13, "TypeField");
        addEnumRow("Field", 14, "UuidField");
        addEnumRow("Field", 15, "UserField");
        addEnumRow("Field", 16, "AbstractField");
        addEnumRow("Field", 17, "AddedField");
        addEnumRow("Field", 18, "ModifiedField");
        addEnumRow("Field", 19, "AuthorsField");
        addEnumRow("Field", 20, "FilesField");
        addEnumRow("Field", 21, "ImporterField");
        addEnumRow("Field", 22, "KeywordsField");
        addEnumRow("Field", 23, "NoteField");
        addEnumRow("Field", 24, "PrivacyField");
        addEnumRow("Field", 25, "TagsField");
        addEnumRow("Field", 26, "TitleField");
        addEnumRow("Field", 27, "EditableSeparatorField");
        addEnumRow("Field", 28, "AdvisorField");
        addEnumRow("Field", 29, "ArticleColumnField");
        addEnumRow("Field", 30, "ApplicationNumberField");
        addEnumRow("Field", 31, "ArxivIdField");
        addEnumRow("Field", 32, "CastField");
        addEnumRow("Field", 33, "ChapterField");
        addEnumRow("Field", 34, "CitationKeyField");
        addEnumRow("Field", 35, "CityField");
        addEnumRow("Field", 36, "CodeField");
        addEnumRow("Field", 37, "CodeNumberField");
        addEnumRow("Field", 38, "CodeSectionField");
        addEnumRow("Field", 39, "CodeVolumeField");
        addEnumRow("Field", 40, "CommitteeField");
        addEnumRow("Field", 41, "CounselField");
        addEnumRow("Field", 42, "CountryField");
        addEnumRow("Field", 43, "DateAccessedField");
        addEnumRow("Field", 44, "DayField");
        addEnumRow("Field", 45, "DepartmentField");
        addEnumRow("Field", 46, "DoiField");
        addEnumRow("Field", 47, "EditionField");
        addEnumRow("Field", 48, "EditorsField");
        addEnumRow("Field", 49, "GenreField");
        addEnumRow("Field", 50, "HideFromCorvantaWebIndexField");
        addEnumRow("Field", 51, "InstitutionField");
        addEnumRow("Field", 52, "InternationalAuthorField");
        addEnumRow("Field", 53, "InternationalNumberField");
        addEnumRow("Field", 54, "InternationalTitleField");
        addEnumRow("Field", 55, "InternationalUserTypeField");
        addEnumRow("Field", 56, "IsbnField");
        addEnumRow("Field", 57, "IssnField");
        addEnumRow("Field", 58, "IssueField");
        addEnumRow("Field", 59, "LanguageField");
        addEnumRow("Field", 60, "LastUpdateField");
        addEnumRow("Field", 61, "LegalStatusField");
        addEnumRow("Field", 62, "LengthField");
        addEnumRow("Field", 63, "MediumField");
        addEnumRow("Field", 64, "MonthField");
        addEnumRow("Field", 65, "OriginalPublicationField");
        addEnumRow("Field", 66, "OwnerField");
        addEnumRow("Field", 67, "PagesField");
        addEnumRow("Field", 68, "ProducersField");
        addEnumRow("Field", 69, "PmidField");
        addEnumRow("Field", 70, "PublicationField");
        addEnumRow("Field", 71, "PublicLawNumberField");
        addEnumRow("Field", 72, "PublisherField");
        addEnumRow("Field", 73, "ReprintEditionField");
        addEnumRow("Field", 74, "ReviewedArticleField");
        addEnumRow("Field", 75, "RevisionNumberField");
        addEnumRow("Field", 76, "SectionsField");
        addEnumRow("Field", 77, "SeriesEditorField");
        addEnumRow("Field", 78, "SeriesField");
        addEnumRow("Field", 79, "SeriesNumberField");
        addEnumRow("Field", 80, "SessionField");
        addEnumRow("Field", 81, "ShortTitleField");
        addEnumRow("Field", 82, "SourceTypeField");
        addEnumRow("Field", 83, "TranslatorsField");
        addEnumRow("Field", 84, "UrlsField");
        addEnumRow("Field", 85, "UserTypeField");
        addEnumRow("Field", 86, "VolumeField");
        addEnumRow("Field", 87, "YearField");
        // The marker's value, 88, is one less than the key count in enumerationSizes_data because
        // it is a key itself. The two numbers have to be kept in step when fields are added.
        addEnumRow("Field", 88, "LastField");
        addEnumRow("Importer", -1, "UnknownImporter");
        addEnumRow("Importer", 0, "ManualImporter");
        addEnumRow("Importer", 1, "EndNoteImporter");
        addEnumRow("Importer", 2, "BibTeXImporter");
        addEnumRow("Importer", 3, "PdfImporter");
        addEnumRow("Importer", 4, "RisImporter");
        addEnumRow("Importer", 5, "CrossRefImporter");
        addEnumRow("Importer", 6, "MigrationImporter");
        addEnumRow("Importer", 7, "CiteULikeImporter");
        addEnumRow("Importer", 8, "ZoteroImporter");
        addEnumRow("Importer", 9, "ZoteroApiImporter");
        addEnumRow("Importer", 10, "WordProcessorImporter");
        addEnumRow("Importer", 11, "MergedDocumentsImporter");
        addEnumRow("Importer", 12, "BundledDocumentImporter");
        addEnumRow("Importer", 13, "CatalogImporter");
        addEnumRow("Importer", 14, "PubmedNbibImporter");
        addEnumRow("Privacy", 0, "NormalDocument");
        addEnumRow("Privacy", 1, "PublishedDocument");
        addEnumRow("FieldSource", 0, "ManualSource");
        addEnumRow("FieldSource", 1, "ImporterSource");
        addEnumRow("FieldSource", 2, "MergeSuggestedSource");
        addEnumRow("FieldSource", 3, "MergeSelectedSource");
    }

    // Checks each row in both directions, key to value and value to key, and for fields also
    // through nameFromField.
    void keysAndValues()
    {
        QFETCH(QByteArray, enumName);
        QFETCH(int, value);
        QFETCH(QByteArray, key);
        const QMetaEnum metaEnum = documentEnumsEnumerator(enumName.constData());
        // keyToValue returns -1 for an unknown key, which is also the real value of Generic and
        // UnknownImporter. Only the flag tells a missing key from those two.
        bool found = false;
        QCOMPARE(metaEnum.keyToValue(key.constData(), &found), value);
        QVERIFY(found);
        // valueToKey returns the first key that has the value, so this also fails if two keys of
        // an enumeration share a number and the row holds the later one.
        QCOMPARE(QByteArray(metaEnum.valueToKey(value)), key);
        if (enumName == "Field") {
            QCOMPARE(DocumentEnums::nameFromField(static_cast<DocumentEnums::Field>(value)),
                     QString::fromLatin1(key));
            // Compares two booleans to fix the naming rule. TitleField (26) ends in "Field" and
            // differs from AddedFieldShort, so both are true; for AddedFieldShort (0) both are
            // false. A new field without the suffix would fail here once it has a row.
            QCOMPARE(key.endsWith("Field"), value != DocumentEnums::AddedFieldShort);
        }
    }

    // The expected names carry the scope Document, not DocumentEnums. They are the names under
    // which the enumerations are known to Qt's meta-type system.
    void metaTypeNames_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QByteArray>("typeName");
        QTest::newRow("type") << QVariant::fromValue(DocumentEnums::JournalArticle)
                              << QByteArray("Document::Type");
        QTest::newRow("field") << QVariant::fromValue(DocumentEnums::TitleField)
                               << QByteArray("Document::Field");
        QTest::newRow("importer") << QVariant::fromValue(DocumentEnums::PdfImporter)
                                  << QByteArray("Document::Importer");
        QTest::newRow("privacy") << QVariant::fromValue(DocumentEnums::PublishedDocument)
                                 << QByteArray("Document::Privacy");
    }

    void metaTypeNames()
    {
        QFETCH(QVariant, value);
        QFETCH(QByteArray, typeName);
        QCOMPARE(QByteArray(value.typeName()), typeName);
        // The reverse lookup: the name has to lead back to the same type id that the variant
        // holds, not merely to some registered type.
        QCOMPARE(QMetaType::type(typeName.constData()), value.userType());
    }

    void nameFromFieldWithoutKey()
    {
        // 200 lies above the last field value, 88, so no key exists. The result has to be a null
        // string, not just an empty one.
        QVERIFY(DocumentEnums::nameFromField(static_cast<DocumentEnums::Field>(200)).isNull());
    }

    // Covers the word that selects the enumeration, the forms the value may take, and the
    // fallbacks. "type", "Type" and "TYPE" all select the same enumeration here, unlike in
    // variantFromName.
    void nameFromEnum_data()
    {
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("name");
        QTest::newRow("type") << "type" << QVariant::fromValue(DocumentEnums::JournalArticle)
                              << "JournalArticle";
        QTest::newRow("type generic")
                << "Type" << QVariant::fromValue(DocumentEnums::Generic) << "Generic";
        // A type number without a name gives "Generic" rather than a null string, in contrast to
        // privacy below.
        QTest::newRow("type unregistered")
                << "TYPE" << QVariant::fromValue(static_cast<DocumentEnums::Type>(12345))
                << "Generic";
        // A plain int is accepted in place of the enumeration: 2 is the value of BookSection.
        QTest::newRow("type from int") << "type" << QVariant(2) << "BookSection";
        QTest::newRow("field") << "field" << QVariant::fromValue(DocumentEnums::TitleField)
                               << "TitleField";
        QTest::newRow("importer capitalised")
                << "Importer" << QVariant::fromValue(DocumentEnums::PdfImporter) << "PdfImporter";
        QTest::newRow("importer from int") << "importer" << QVariant(-1) << "UnknownImporter";
        // A QDate has no conversion to int, and QVariant yields 0 in that case. 0 is
        // ManualImporter, so the result is that name and not UnknownImporter (-1).
        QTest::newRow("importer unconvertible")
                << "importer" << QVariant(QDate(2020, 1, 1)) << "ManualImporter";
        QTest::newRow("privacy") << "privacy"
                                 << QVariant::fromValue(DocumentEnums::PublishedDocument)
                                 << "PublishedDocument";
        // Privacy has only the values 0 and 1, so 7 has no key and gives a null string.
        QTest::newRow("privacy without key") << "privacy" << QVariant(7) << QString();
        QTest::newRow("other word")
                << "colour" << QVariant::fromValue(DocumentEnums::TitleField) << QString();
    }

    void nameFromEnum()
    {
        QFETCH(QString, enumName);
        QFETCH(QVariant, value);
        QFETCH(QString, name);
        const QString result = DocumentEnums::nameFromEnum(enumName, value);
        QCOMPARE(result, name);
        // QString treats a null and an empty string as equal, so the comparison above would accept
        // either. This one keeps the difference.
        QCOMPARE(result.isNull(), name.isNull());
    }

    // Fixes which parts of the lookup depend on case and what an unknown name gives. Importer,
    // privacy and field names match in any case, while type names must match exactly. Unknown
    // importers and types give a valid fallback value; unknown fields and privacy names give an
    // invalid variant.
    void variantFromName_data()
    {
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("expected");
        const QVariant pdf = QVariant::fromValue(DocumentEnums::PdfImporter);
        QTest::newRow("importer") << "importer"
                                  << "PdfImporter" << pdf;
        QTest::newRow("importer key in any case") << "importer"
                                                  << "pdfIMPORTER" << pdf;
        // The enumeration word has to be lower case in this direction, although nameFromEnum
        // accepts "Importer". Callers that use one word for both calls therefore need the
        // lower-case form.
        QTest::newRow("enumeration word not lower case") << "Importer"
                                                         << "PdfImporter" << QVariant();
        QTest::newRow("importer unknown")
                << "importer"
                << "FaxImporter" << QVariant::fromValue(DocumentEnums::UnknownImporter);
        QTest::newRow("type") << "type"
                              << "JournalArticle"
                              << QVariant::fromValue(DocumentEnums::JournalArticle);
        // The wrong case counts as an unknown name and gives Generic, which is a valid variant, so
        // a caller cannot detect the mismatch with isValid.
        QTest::newRow("type name is case-sensitive")
                << "type"
                << "journalarticle" << QVariant::fromValue(DocumentEnums::Generic);
        QTest::newRow("type unknown") << "type"
                                      << "Scroll" << QVariant::fromValue(DocumentEnums::Generic);
        QTest::newRow("privacy") << "privacy"
                                 << "publisheddocument"
                                 << QVariant::fromValue(DocumentEnums::PublishedDocument);
        QTest::newRow("field") << "field"
                               << "TITLEFIELD" << QVariant::fromValue(DocumentEnums::TitleField);
        QTest::newRow("field unknown") << "field"
                                       << "ColourField" << QVariant();
        QTest::newRow("privacy unknown") << "privacy"
                                         << "Secret" << QVariant();
        QTest::newRow("other word") << "colour"
                                    << "TitleField" << QVariant();
    }

    void variantFromName()
    {
        QFETCH(QString, enumName);
        QFETCH(QString, name);
        QFETCH(QVariant, expected);
        const QVariant result = DocumentEnums::variantFromName(enumName, name);
        QCOMPARE(result.isValid(), expected.isValid());
        // QVariant equality may convert between types, so an int could compare equal to an
        // enumeration value. Comparing the type ids first requires the result to hold the exact
        // enumeration type.
        QCOMPARE(result.userType(), expected.userType());
        QCOMPARE(result, expected);
    }

    // What the stores write with nameFromEnum they read back with variantFromName.
    void namesRoundTrip_data()
    {
        QTest::addColumn<QString>("enumName");
        QTest::addColumn<QVariant>("value");
        // Adds a row for each key in the meta-object, so new keys are covered without editing this
        // table. enumName is the exact meta-object name, word is the lower-case form that
        // variantFromName needs, and toVariant casts the int to the enumeration's own type.
        const auto addAll = [](const char *enumName, const char *word, auto toVariant) {
            const QMetaEnum metaEnum = documentEnumsEnumerator(enumName);
            for (int i = 0; i < metaEnum.keyCount(); ++i) {
                QTest::addRow("%s %s", word, metaEnum.key(i))
                        << QString::fromLatin1(word) << toVariant(metaEnum.value(i));
            }
        };
        addAll("Field", "field",
               [](int v) { return QVariant::fromValue(static_cast<DocumentEnums::Field>(v)); });
        addAll("Importer", "importer",
               [](int v) { return QVariant::fromValue(static_cast<DocumentEnums::Importer>(v)); });
        addAll("Privacy", "privacy",
               [](int v) { return QVariant::fromValue(static_cast<DocumentEnums::Privacy>(v)); });
        // Types are listed from typeIds instead of through addAll, because the meta-object also
        // holds MaxTypeId. That marker is named "Generic" and would come back as -1 instead of
        // 10000.
        for (DocumentEnums::Type type : DocumentEnums::typeIds()) {
            // Keeps the rows to the built-in ids, up to 18; any higher id in the list is left out.
            if (type <= DocumentEnums::WorkingPaper)
                QTest::addRow("type %d", int(type))
                        << QStringLiteral("type") << QVariant::fromValue(type);
        }
    }

    // Converts a value to its name and back with the same word. For example, PdfImporter becomes
    // "PdfImporter" and has to return as the same enumeration value.
    void namesRoundTrip()
    {
        QFETCH(QString, enumName);
        QFETCH(QVariant, value);
        QCOMPARE(DocumentEnums::variantFromName(enumName,
                                                DocumentEnums::nameFromEnum(enumName, value)),
                 value);
    }

    // Each built-in type has an id, a name used for lookup and a caption for display. The last two
    // differ where the name joins several words: id 2 is "BookSection" as a name and "Book
    // Section" as a caption.
    void builtInTypes_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Generic") << -1 << QStringLiteral("Generic") << QStringLiteral("Generic");
        QTest::newRow("Bill") << 0 << QStringLiteral("Bill") << QStringLiteral("Bill");
        QTest::newRow("Book") << 1 << QStringLiteral("Book") << QStringLiteral("Book");
        QTest::newRow("BookSection")
                << 2 << QStringLiteral("BookSection") << QStringLiteral("Book Section");
        QTest::newRow("Case") << 3 << QStringLiteral("Case") << QStringLiteral("Case");
        QTest::newRow("ComputerProgram")
                << 4 << QStringLiteral("ComputerProgram") << QStringLiteral("Computer Program");
        QTest::newRow("ConferenceProceedings") << 5 << QStringLiteral("ConferenceProceedings")
                                               << QStringLiteral("Conference Proceedings");
        QTest::newRow("EncyclopediaArticle") << 6 << QStringLiteral("EncyclopediaArticle")
                                             << QStringLiteral("Encyclopedia Article");
        QTest::newRow("Film") << 7 << QStringLiteral("Film") << QStringLiteral("Film");
        QTest::newRow("Hearing") << 8 << QStringLiteral("Hearing") << QStringLiteral("Hearing");
        QTest::newRow("JournalArticle")
                << 9 << QStringLiteral("JournalArticle") << QStringLiteral("Journal Article");
        QTest::newRow("MagazineArticle")
                << 10 << QStringLiteral("MagazineArticle") << QStringLiteral("Magazine Article");
        QTest::newRow("NewspaperArticle")
                << 11 << QStringLiteral("NewspaperArticle") << QStringLiteral("Newspaper Article");
        QTest::newRow("Patent") << 12 << QStringLiteral("Patent") << QStringLiteral("Patent");
        QTest::newRow("Report") << 13 << QStringLiteral("Report") << QStringLiteral("Report");
        QTest::newRow("Statute") << 14 << QStringLiteral("Statute") << QStringLiteral("Statute");
        QTest::newRow("Thesis") << 15 << QStringLiteral("Thesis") << QStringLiteral("Thesis");
        QTest::newRow("TelevisionBroadcast") << 16 << QStringLiteral("TelevisionBroadcast")
                                             << QStringLiteral("Television Broadcast");
        QTest::newRow("WebPage") << 17 << QStringLiteral("WebPage") << QStringLiteral("Web Page");
        QTest::newRow("WorkingPaper")
                << 18 << QStringLiteral("WorkingPaper") << QStringLiteral("Working Paper");
    }

    // Checks that name and id lead to each other, that the id gives the caption, and that typeIds
    // lists it. Generic, with -1, has to be in that list too.
    void builtInTypes()
    {
        QFETCH(int, id);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QCOMPARE(int(DocumentEnums::typeId(name)), id);
        QCOMPARE(DocumentEnums::typeName(id), name);
        QCOMPARE(DocumentEnums::typeStringFromType(static_cast<DocumentEnums::Type>(id)), caption);
        QVERIFY(DocumentEnums::typeIds().contains(static_cast<DocumentEnums::Type>(id)));
    }

    // Every name here gives -1, the id of Generic. The result alone therefore does not tell an
    // unknown name from the name "Generic" itself.
    void typeLookupsOfUnknownValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("id");
        QTest::newRow("lower case") << "journalarticle" << -1;
        QTest::newRow("empty") << QString() << -1;
        QTest::newRow("not registered") << "Scroll" << -1;
        // The meta-object knows this key with the value 10000, but typeId must still treat it as
        // unknown.
        QTest::newRow("end marker") << "MaxTypeId" << -1;
    }

    void typeLookupsOfUnknownValues()
    {
        QFETCH(QString, name);
        QFETCH(int, id);
        QCOMPARE(int(DocumentEnums::typeId(name)), id);
    }

    // The two functions fall back differently for an unknown id: typeName gives "Generic", while
    // typeStringFromType gives "Unknown".
    void typeNamesOfUnknownIds()
    {
        QCOMPARE(DocumentEnums::typeName(12345), QStringLiteral("Generic"));
        QCOMPARE(DocumentEnums::typeName(DocumentEnums::MaxTypeId), QStringLiteral("Generic"));
        // -5 lies below Generic (-1), so this covers the lower end of the range, as 12345 and
        // MaxTypeId cover the upper end for typeName.
        QCOMPARE(DocumentEnums::typeStringFromType(static_cast<DocumentEnums::Type>(-5)),
                 QStringLiteral("Unknown"));
        // Code that loops over typeIds relies on this to see no end marker among the types.
        QVERIFY(!DocumentEnums::typeIds().contains(DocumentEnums::MaxTypeId));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the code moc generates for it has to be included
// below, after the full class definition.
CORVANTA_TEST_CLASS(DocumentEnumsTest)
#include "tst_DocumentEnums.moc"
