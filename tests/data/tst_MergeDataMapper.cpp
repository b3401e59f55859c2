/*
 * Tests the MergeDataMapper, which keeps a version, base values, conflict values and base folders
 * for each document, and its Serializer, which turns field values into text and back. Tests that
 * need a database create their own LibraryTestDatabase, so the document ids are free numbers and
 * no rows leak from one test to another. Most checks write and read through the mapper; a few
 * query the tables directly, to see how many rows exist or which name a number belongs to. Two
 * data tables cover the text form: one sends values through the database and back, the other reads
 * given texts.
 */
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/MergeDataMapper.h"
#include "libCorvanta/JsonUtils.h"

#include <QtTest>

class MergeDataMapperTest : public QObject
{
    Q_OBJECT

private:
    using Values = MergeDataMapper::FieldValues;

    // Variants of list types have no comparison of their own.
    static bool sameValue(const QVariant &a, const QVariant &b)
    {
        // Compared first because QVariant's own == may convert between types, and a value that
        // comes back as another type has to count as changed.
        if (a.userType() != b.userType())
            return false;
        if (a.userType() == qMetaTypeId<QList<QStringList>>())
            return a.value<QList<QStringList>>() == b.value<QList<QStringList>>();
        if (a.userType() == qMetaTypeId<QList<QUrl>>())
            return a.value<QList<QUrl>>() == b.value<QList<QUrl>>();
        return a == b;
    }

    // Searches the pairs by field, so the tests do not depend on the order in which the mapper
    // returns them. A missing field gives an invalid QVariant.
    static QVariant valueOf(const Values &values, DocumentEnums::Field field)
    {
        for (const auto &pair : values) {
            if (pair.first == field)
                return pair.second;
        }
        return QVariant();
    }

private slots:
    void initTestCase() { Document::initClass(); }

    void versionsAndBaseValues()
    {
        LibraryTestDatabase library;
        MergeDataMapper mapper(library.db, nullptr);
        // A document without a recorded version reads as 0.
        QCOMPARE(mapper.fetchVersion(5), quint64(0));
        mapper.recordVersion(5, 1700000000123ULL);
        // A second version replaces the first. Both numbers are too large for 32 bits, so a
        // narrower column or conversion would show.
        mapper.recordVersion(5, 1700000000456ULL);
        QCOMPARE(mapper.fetchVersion(5), quint64(1700000000456ULL));

        // The first value after a sync stays the base.
        mapper.recordBaseValue(5, DocumentEnums::TitleField, QStringLiteral("Old title"));
        // Unlike a version, a second base value for the same field is ignored: the title read
        // below is still "Old title".
        mapper.recordBaseValue(5, DocumentEnums::TitleField, QStringLiteral("Newer title"));
        mapper.recordBaseValue(5, DocumentEnums::YearField, 1999);
        // A second document with the same field shows that reading and clearing stay within one
        // document.
        mapper.recordBaseValue(6, DocumentEnums::TitleField, QStringLiteral("Other"));
        const Values base = mapper.fetchBaseValues(5);
        QCOMPARE(base.size(), 2);
        QCOMPARE(valueOf(base, DocumentEnums::TitleField).toString(), QStringLiteral("Old title"));
        QCOMPARE(valueOf(base, DocumentEnums::YearField), QVariant(1999));

        // Conflicts only on fields with a base row.
        mapper.recordConflictValue(5, DocumentEnums::TitleField, QStringLiteral("Server title"));
        // Document 5 has no base row for the abstract, so this value is dropped and one conflict
        // is left for that document.
        mapper.recordConflictValue(5, DocumentEnums::AbstractField, QStringLiteral("none"));
        mapper.recordConflictValue(6, DocumentEnums::TitleField, QStringLiteral("Server other"));
        const Values conflicts = mapper.fetchConflictValues(5);
        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(conflicts.first().first, DocumentEnums::TitleField);
        QCOMPARE(conflicts.first().second.toString(), QStringLiteral("Server title"));
        // The three rows are title and year of document 5 and the title of document 6. The
        // conflict values were stored in these rows and added none.
        QCOMPARE(library.count(QStringLiteral("DocumentDetailsBase")), 3);
        QList<int> withConflicts = mapper.documentsWithConflicts();
        // Sorted because the test does not rely on an order of the result.
        std::sort(withConflicts.begin(), withConflicts.end());
        QCOMPARE(withConflicts, QList<int>({5, 6}));
        QCOMPARE(mapper.countDocumentsWithConflicts(), 2);
        // Takes away the conflict but not the base: the count falls from 2 to 1, while both base
        // values of document 5 remain.
        mapper.clearConflictValues(5);
        QVERIFY(mapper.fetchConflictValues(5).isEmpty());
        QCOMPARE(mapper.countDocumentsWithConflicts(), 1);
        QCOMPARE(mapper.fetchBaseValues(5).size(), 2);

        mapper.clearBaseValue(5, DocumentEnums::YearField);
        QCOMPARE(mapper.fetchBaseValues(5).size(), 1);
    }

    void clearingBaseValues_data()
    {
        // The set travels through the table as int and is cast back in the test.
        QTest::addColumn<int>("set");
        QTest::addColumn<bool>("filesKept");
        QTest::newRow("all fields") << int(MergeDataMapper::AllFields) << false;
        QTest::newRow("all but files") << int(MergeDataMapper::AllFieldsExceptFiles) << true;
    }

    void clearingBaseValues()
    {
        QFETCH(int, set);
        QFETCH(bool, filesKept);
        LibraryTestDatabase library;
        MergeDataMapper mapper(library.db, nullptr);
        mapper.recordBaseValue(3, DocumentEnums::TitleField, QStringLiteral("t"));
        // An empty file list still counts as a recorded value, so there is a row that
        // AllFieldsExceptFiles can leave behind.
        mapper.recordBaseValue(3, DocumentEnums::FilesField,
                               QVariant::fromValue(QList<DocumentFile>()));
        mapper.recordBaseValue(4, DocumentEnums::TitleField, QStringLiteral("kept"));
        mapper.clearBaseValues(3, MergeDataMapper::FieldSet(set));
        const Values left = mapper.fetchBaseValues(3);
        QCOMPARE(left.size(), filesKept ? 1 : 0);
        if (filesKept)
            QCOMPARE(left.first().first, DocumentEnums::FilesField);
        // Document 4 was not named in the call and must keep its value in both rows of the table.
        QCOMPARE(mapper.fetchBaseValues(4).size(), 1);
    }

    void foldersAndDeletion()
    {
        LibraryTestDatabase library;
        MergeDataMapper mapper(library.db, nullptr);
        mapper.recordBaseFolders(1, {10, 11});
        // The second call replaces the whole set and does not add to it: from {10, 11} and then
        // {11, 12}, folder 10 is gone and 12 is new.
        mapper.recordBaseFolders(1, {11, 12});
        mapper.recordBaseFolders(2, {12});
        QList<int> folders = mapper.fetchBaseFolders(1);
        std::sort(folders.begin(), folders.end());
        QCOMPARE(folders, QList<int>({11, 12}));
        // Works across documents. Folder 12 leaves document 1 with {11} and document 2 with
        // nothing.
        mapper.removeBaseFoldersByFolderId(12);
        QCOMPARE(mapper.fetchBaseFolders(1), QList<int>({11}));
        QVERIFY(mapper.fetchBaseFolders(2).isEmpty());

        mapper.recordVersion(1, 77);
        mapper.recordBaseValue(1, DocumentEnums::TitleField, QStringLiteral("t"));
        mapper.recordVersion(2, 78);
        // Removes version, base values and base folders of document 1 together. Document 2 keeps
        // its version 78, which shows that the deletion is limited to one id.
        mapper.deleteMergeData(1);
        QCOMPARE(mapper.fetchVersion(1), quint64(0));
        QVERIFY(mapper.fetchBaseValues(1).isEmpty());
        QVERIFY(mapper.fetchBaseFolders(1).isEmpty());
        QCOMPARE(mapper.fetchVersion(2), quint64(78));
    }

    // The table DocumentFields assigns a number to each field name. This test fills in two rows
    // before the mapper exists, one in lower case and one with a name no field has, and then
    // checks that the mapper uses the numbers it finds and adds a row only where one is needed.
    void fieldNumbering()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO DocumentFields (name) VALUES ('titlefield')")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO DocumentFields (name) VALUES ('NoSuchField')")));
        const int titleId
                = library.one(QStringLiteral("SELECT fieldId FROM DocumentFields WHERE name = "
                                             "'titlefield'"))
                          .toInt();
        const int unknownId
                = library.one(QStringLiteral("SELECT fieldId FROM DocumentFields WHERE name = "
                                             "'NoSuchField'"))
                          .toInt();
        MergeDataMapper mapper(library.db, nullptr);
        // Names match without regard to case; unknown names are ignored.
        QCOMPARE(mapper.idFromField(DocumentEnums::TitleField), titleId);
        QCOMPARE(mapper.fieldFromId(titleId), DocumentEnums::TitleField);
        // An unknown name does not map to a field; its number reads as 0.
        QCOMPARE(int(mapper.fieldFromId(unknownId)), 0);

        // There is no row for the year yet, so asking for its number creates one. It comes after
        // the two existing rows and carries the field's name.
        const int yearId = mapper.idFromField(DocumentEnums::YearField);
        QVERIFY(yearId > unknownId);
        QCOMPARE(library.one(QStringLiteral("SELECT name FROM DocumentFields WHERE fieldId = %1")
                                     .arg(yearId))
                         .toString(),
                 QStringLiteral("YearField"));
        // Asking again finds the new row, so the table stays at three rows: two inserted by hand
        // and one by the mapper.
        QCOMPARE(mapper.idFromField(DocumentEnums::YearField), yearId);
        QCOMPARE(library.count(QStringLiteral("DocumentFields")), 3);

        // A second mapper over the same file reads the same numbering.
        MergeDataMapper again(library.db, nullptr);
        QCOMPARE(again.idFromField(DocumentEnums::YearField), yearId);
        QCOMPARE(library.count(QStringLiteral("DocumentFields")), 3);
    }

    // Values stored as base values read back as they were.
    void valuesRoundTrip_data()
    {
        QTest::addColumn<DocumentEnums::Field>("field");
        QTest::addColumn<QVariant>("value");

        const QList<QStringList> people {{"Ada", "Lovelace"}, {"Charles", "Babbage"}};
        QTest::newRow("people") << DocumentEnums::AuthorsField << QVariant::fromValue(people);
        // Commas and semicolons separate name parts and people in the stored text, so names that
        // contain them survive only if they are escaped. The second person has a single part,
        // which must not gain an empty one.
        QTest::newRow("name holding separators")
                << DocumentEnums::AuthorsField
                << QVariant::fromValue(QList<QStringList> {{"Jr.; Sr.", "Doe, Jane"}, {"X"}});
        QTest::newRow("tags") << DocumentEnums::TagsField
                              << QVariant(QStringList {"alpha", "beta"});
        // The tags hold a comma, a backslash and a semicolon, one each, to show that none of them
        // splits or alters a tag.
        QTest::newRow("tag holding a comma")
                << DocumentEnums::TagsField << QVariant(QStringList {"a,b", "c\\d", "e;f"});
        // An empty list has to come back as a list without entries, not as one holding a single
        // empty tag.
        QTest::newRow("no tags") << DocumentEnums::TagsField << QVariant(QStringList());
        QTest::newRow("urls") << DocumentEnums::UrlsField
                              << QVariant::fromValue(QList<QUrl> {QUrl("https://a.example/x?y=1"),
                                                                  QUrl("http://b.example/")});
        QTest::newRow("type") << DocumentEnums::TypeField
                              << QVariant::fromValue(DocumentEnums::JournalArticle);
        QTest::newRow("importer") << DocumentEnums::ImporterField
                                  << QVariant::fromValue(DocumentEnums::ZoteroApiImporter);
        QTest::newRow("privacy") << DocumentEnums::PrivacyField
                                 << QVariant::fromValue(DocumentEnums::PublishedDocument);
        QTest::newRow("year") << DocumentEnums::YearField << QVariant(2019);
        // Larger than 32 bits can hold, so a detour through int would change it.
        QTest::newRow("pmid") << DocumentEnums::PmidField << QVariant(quint64(98765432101ULL));
        QTest::newRow("favourite") << DocumentEnums::FavouriteField << QVariant(true);
        // Separators mean nothing in a plain text field, and the title must return unchanged.
        QTest::newRow("title") << DocumentEnums::TitleField
                               << QVariant(QStringLiteral("A, b; c\\d"));
        QTest::newRow("added") << DocumentEnums::AddedField
                               << QVariant(QDateTime(QDate(2020, 2, 3), QTime(4, 5, 6), Qt::UTC));
        // The first path contains a space, and the second file has no local URL at all; both must
        // come back the same.
        QTest::newRow("files") << DocumentEnums::FilesField
                               << QVariant::fromValue(QList<DocumentFile> {
                                          DocumentFile(QStringLiteral("h1"),
                                                       QUrl::fromLocalFile("/tmp/a b.pdf")),
                                          DocumentFile(QStringLiteral("h2"), QUrl())});
    }

    void valuesRoundTrip()
    {
        QFETCH(DocumentEnums::Field, field);
        QFETCH(QVariant, value);
        LibraryTestDatabase library;
        MergeDataMapper mapper(library.db, nullptr);
        mapper.recordBaseValue(1, field, value);
        const Values values = mapper.fetchBaseValues(1);
        QCOMPARE(values.size(), 1);
        QCOMPARE(values.first().first, field);
        const QVariant read = values.first().second;
        // File lists are compared by hash and local URL of each entry, in order, because sameValue
        // has no case for them.
        if (field == DocumentEnums::FilesField) {
            const QList<DocumentFile> expected = value.value<QList<DocumentFile>>();
            const QList<DocumentFile> files = read.value<QList<DocumentFile>>();
            QCOMPARE(files.size(), expected.size());
            for (int i = 0; i < files.size(); ++i) {
                QCOMPARE(files.at(i).hash(), expected.at(i).hash());
                QCOMPARE(files.at(i).localFile(), expected.at(i).localFile());
            }
        } else if (field == DocumentEnums::AddedField) {
            // Compares as date and time, whatever type the variant that was read holds.
            QCOMPARE(read.toDateTime(), value.toDateTime());
        } else {
            QVERIFY2(sameValue(read, value), qPrintable(read.toString()));
        }
    }

    // Text as written without escapes, and damaged text, reads as before.
    void storedTextsRead_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariant>("expected");

        // Semicolons separate people and commas the parts of a name, here without any escapes.
        QTest::newRow("plain people") << int(FieldDescriptor::PeopleType)
                                      << QStringLiteral("Ada,Lovelace;Charles,Babbage")
                                      << QVariant::fromValue(QList<QStringList> {
                                                 {"Ada", "Lovelace"}, {"Charles", "Babbage"}});
        // Empty text means no people, not one person with an empty name.
        QTest::newRow("empty people") << int(FieldDescriptor::PeopleType) << QString()
                                      << QVariant::fromValue(QList<QStringList>());
        QTest::newRow("plain tags") << int(FieldDescriptor::StringSetType) << QStringLiteral("a,b")
                                    << QVariant(QStringList {"a", "b"});
        // The text is C:\dir,x. A backslash before an ordinary letter stays as it is, and the
        // comma after it still separates two tags.
        QTest::newRow("backslash before other text")
                << int(FieldDescriptor::StringSetType) << QStringLiteral("C:\\dir,x")
                << QVariant(QStringList {"C:\\dir", "x"});
        // Empty text gives an invalid value, while the malformed text in the next row gives a
        // valid but empty list.
        QTest::newRow("empty files")
                << int(FieldDescriptor::FileListType) << QString() << QVariant();
        QTest::newRow("malformed files")
                << int(FieldDescriptor::FileListType) << QStringLiteral("[{")
                << QVariant::fromValue(QList<DocumentFile>());
        // Names that match no enumerator fall back to a fixed value: Generic for the type,
        // UnknownImporter for the importer and NormalDocument for privacy.
        QTest::newRow("unknown type")
                << int(FieldDescriptor::TypeEnumType) << QStringLiteral("NoSuchType")
                << QVariant::fromValue(DocumentEnums::Generic);
        QTest::newRow("type in other case")
                << int(FieldDescriptor::TypeEnumType) << QStringLiteral("journalarticle")
                << QVariant::fromValue(DocumentEnums::JournalArticle);
        QTest::newRow("unknown importer")
                << int(FieldDescriptor::ImporterEnumType) << QStringLiteral("x")
                << QVariant::fromValue(DocumentEnums::UnknownImporter);
        QTest::newRow("unknown privacy")
                << int(FieldDescriptor::PrivacyEnumType) << QStringLiteral("x")
                << QVariant::fromValue(DocumentEnums::NormalDocument);
        QTest::newRow("bad integer")
                << int(FieldDescriptor::IntType) << QStringLiteral("x") << QVariant(0);
        // Read without regard to case, so the capitals do not turn it into true.
        QTest::newRow("false text")
                << int(FieldDescriptor::BoolType) << QStringLiteral("FALSE") << QVariant(false);
        // A field of NoDataType gives an invalid value even when there is text.
        QTest::newRow("view field")
                << int(FieldDescriptor::NoDataType) << QStringLiteral("x") << QVariant();
    }

    void storedTextsRead()
    {
        QFETCH(int, type);
        QFETCH(QString, text);
        QFETCH(QVariant, expected);
        const QVariant read
                = MergeDataMapper::Serializer().deserialize(FieldDescriptor::DataType(type), text);
        // Validity is compared on its own, as it is what tells the empty file text from the
        // malformed one.
        QCOMPARE(read.isValid(), expected.isValid());
        // Here the number of files is enough, since the one valid expectation in the table is an
        // empty list.
        if (type == FieldDescriptor::FileListType && expected.isValid())
            QCOMPARE(read.value<QList<DocumentFile>>().size(),
                     expected.value<QList<DocumentFile>>().size());
        else
            QVERIFY(sameValue(read, expected));
    }

    // Looks at the stored text itself, which a round trip cannot do: that would still pass if
    // writing and reading changed together.
    void filesAreStoredAsJson()
    {
        const QString text = MergeDataMapper::Serializer().serialize(
                QVariant::fromValue(QList<DocumentFile> {DocumentFile(
                        QStringLiteral("h1"), QUrl::fromLocalFile(QStringLiteral("/a.pdf")))}));
        // The text is a JSON array with one object per file. Its "hash" holds the hash, and its
        // "local" holds the full file URL, not a bare path.
        const QVariantList list = JsonUtils::parse(text).toList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.first().toMap().value(QStringLiteral("hash")).toString(),
                 QStringLiteral("h1"));
        QCOMPARE(list.first().toMap().value(QStringLiteral("local")).toString(),
                 QStringLiteral("file:///a.pdf"));
    }
};

CORVANTA_TEST_CLASS(MergeDataMapperTest)
#include "tst_MergeDataMapper.moc"
