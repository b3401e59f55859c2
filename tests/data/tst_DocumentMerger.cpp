/*
 * Tests a three-way merge of a local and a server document against a recorded base, together with
 * the list helpers mergeSets and removeDuplicates. The merge tests let a MergeDataMapper record
 * the base, then pass two documents with one uuid to DocumentMerger, which leaves the outcome in
 * the local document and reports flags beside it. The mapper is afterwards asked for the
 * conflicts, so it has to be the one the merger worked with. Data functions feed their test bodies
 * row by row, through columns matched by name.
 */
#include "common/TestRegistry.h"

#include "data/LibraryTestDatabase.h"

#include "data/DocumentFile.h"
#include "data/FieldValues.h"
#include "data/MergeDataMapper.h"
#include "data/sync/DocumentMerger.h"

#include <QtTest>

class DocumentMergerTest : public QObject
{
    Q_OBJECT

private slots:
    // One field per row: the base (invalid: no base row, the user never
    // touched it), the local and the server value, and what the merge keeps.
    void mergeTakesKeepsOrConflicts_data()
    {
        using Field = DocumentEnums::Field;
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QVariant>("local");
        QTest::addColumn<QVariant>("server");
        QTest::addColumn<QVariant>("merged");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<bool>("needsUpload");
        QTest::addColumn<bool>("changed");

        // Wraps the list so that tags({}) is a valid QVariant holding an empty list. An invalid
        // QVariant() would mean that no base row exists, which is a different case.
        const auto tags = [](const QStringList &list) { return QVariant(list); };
        QTest::newRow("untouched takes the server's")
                << int(Field::TitleField) << QVariant() << QVariant("Local") << QVariant("Server")
                << QVariant("Server") << false << false << true;
        // An empty string from the server is a value like any other: without a base it replaces
        // "Text" instead of being read as nothing sent.
        QTest::newRow("untouched takes the server's empty value")
                << int(Field::AbstractField) << QVariant() << QVariant("Text") << QVariant("")
                << QVariant("") << false << false << true;
        // The changed flag is true here although the title stays "Local", so documentChanged
        // cannot be read as "the field got another value".
        QTest::newRow("changed here only stays and is sent")
                << int(Field::TitleField) << QVariant("Base") << QVariant("Local")
                << QVariant("Base") << QVariant("Local") << false << true << true;
        QTest::newRow("equal on both sides, base or not")
                << int(Field::TitleField) << QVariant("Base") << QVariant("Same")
                << QVariant("Same") << QVariant("Same") << false << false << false;
        // Tags merge item by item: "b" is in the base but gone from the server, so it is dropped,
        // and "c" is new here, so it stays. The result {a, c} differs from the server's {a}, hence
        // the upload, and there is no conflict.
        QTest::newRow("tags: one removed there, one added here")
                << int(Field::TagsField) << tags({"a", "b"}) << tags({"a", "b", "c"}) << tags({"a"})
                << tags({"a", "c"}) << false << true << true;
        QTest::newRow("tags: added on both sides, sorted")
                << int(Field::TagsField) << tags({}) << tags({"x"}) << tags({"y"})
                << tags({"x", "y"}) << false << true << true;
        // Both sides moved from false to true. Equal values leave nothing to send or store, even
        // though both differ from the base.
        QTest::newRow("boolean changed alike on both sides")
                << int(Field::FavouriteField) << QVariant(false) << QVariant(true) << QVariant(true)
                << QVariant(true) << false << false << false;
        QTest::newRow("boolean changed on the server only")
                << int(Field::ReadField) << QVariant(false) << QVariant(false) << QVariant(true)
                << QVariant(true) << false << false << true;
        // Both sides left "Base" in different directions. The local title wins and is uploaded,
        // while the field is reported as a conflict.
        QTest::newRow("title changed differently")
                << int(Field::TitleField) << QVariant("Base") << QVariant("Local")
                << QVariant("Server") << QVariant("Local") << true << true << true;
        // The service's record of when the document reached the library
        // is the date every machine shows.
        const QDateTime addedHere(QDate(2016, 3, 4), QTime(9, 30), Qt::UTC);
        QTest::newRow("date added takes the server's record")
                << int(Field::AddedField) << QVariant() << QVariant(addedHere)
                << QVariant(addedHere.addDays(400)) << QVariant(addedHere.addDays(400)) << false
                << false << true;
        QTest::newRow("year changed differently")
                << int(Field::YearField) << QVariant(2001) << QVariant(2002) << QVariant(2003)
                << QVariant(2002) << true << true << true;
    }

    void mergeTakesKeepsOrConflicts()
    {
        QFETCH(int, field);
        QFETCH(QVariant, base);
        QFETCH(QVariant, local);
        QFETCH(QVariant, server);
        QFETCH(QVariant, merged);
        QFETCH(bool, conflict);
        QFETCH(bool, needsUpload);
        QFETCH(bool, changed);
        const auto f = DocumentEnums::Field(field);

        LibraryTestDatabase library;
        MergeDataMapper mapper(library.db, nullptr);
        const int documentId = 5;
        // An invalid base records nothing, which is how a row says that the field has no base.
        // Recording it anyway would turn the "untouched" rows into another case.
        if (base.isValid())
            mapper.recordBaseValue(documentId, f, base);
        const QString uuid = QStringLiteral("{6a1e3c1e-0000-4000-8000-000000000001}");
        const Document::Pointer localDocument = Document::create(uuid);
        const Document::Pointer serverDocument = Document::create(uuid);
        localDocument->setFieldValue(f, local);
        serverDocument->setFieldValue(f, server);

        // The merge works in place: the checks below read the merged value from localDocument, not
        // from the result.
        const DocumentMerger::MergeResult result
                = DocumentMerger(&mapper).merge(documentId, localDocument, serverDocument);

        QVERIFY2(Corvanta::valueEquals(localDocument->fields().value(f), merged),
                 qPrintable(localDocument->fields().value(f).toString()));
        QCOMPARE(result.conflicts,
                 conflict ? QList<DocumentEnums::Field> {f} : QList<DocumentEnums::Field> {});
        QCOMPARE(result.needsUpload, needsUpload);
        QCOMPARE(result.documentChanged, changed);
        // The server's side of a conflict is kept for the user.
        const auto conflicts = mapper.fetchConflictValues(documentId);
        // QCOMPARE leaves the function on a mismatch, so first() below is reached only when there
        // is exactly one entry.
        QCOMPARE(conflicts.size(), conflict ? 1 : 0);
        if (conflict) {
            QCOMPARE(conflicts.first().first, f);
            QVERIFY(Corvanta::valueEquals(conflicts.first().second, server));
        }
    }

    // No base is recorded for document 9, and in the rows above the server's value is then taken
    // for an ordinary field such as the title. The three fields set here must be exempt from that:
    // the local stamp stays three days behind, and the importer and the file list do not cross
    // over.
    void mergeLeavesStampFilesAndImporterAlone()
    {
        LibraryTestDatabase library;
        MergeDataMapper mapper(library.db, nullptr);
        const QString uuid = QStringLiteral("{6a1e3c1e-0000-4000-8000-000000000002}");
        const Document::Pointer localDocument = Document::create(uuid);
        const Document::Pointer serverDocument = Document::create(uuid);
        const QDateTime localStamp(QDate(2020, 1, 1), QTime(8, 0), Qt::UTC);
        localDocument->setFieldValue(DocumentEnums::ModifiedField, localStamp);
        serverDocument->setFieldValue(DocumentEnums::ModifiedField, localStamp.addDays(3));
        serverDocument->setFieldValue(DocumentEnums::ImporterField,
                                      QVariant::fromValue(DocumentEnums::PdfImporter));
        serverDocument->setFieldValue(DocumentEnums::FilesField,
                                      QVariant::fromValue(QList<DocumentFile> {DocumentFile()}));
        // A copy taken before the merge. Comparing the whole hash also catches a field that the
        // merge would add, not just one it would alter.
        const QHash<DocumentEnums::Field, QVariant> before = localDocument->fields();

        const DocumentMerger::MergeResult result
                = DocumentMerger(&mapper).merge(9, localDocument, serverDocument);
        QCOMPARE(localDocument->fields(), before);
        QVERIFY(!result.documentChanged);
        QVERIFY(!result.needsUpload);
    }

    void mergeSetsKeepsAdditionsAndDropsRemovals_data()
    {
        QTest::addColumn<QList<int>>("base");
        QTest::addColumn<QList<int>>("local");
        QTest::addColumn<QList<int>>("server");
        QTest::addColumn<QList<int>>("merged");
        // 1 is in the base but missing on the server, so it counts as removed. 3 is in the local
        // list only, so it counts as added. 2 is everywhere and stays, which gives {2, 3}.
        QTest::newRow("added here, removed there") << QList<int>({1, 2}) << QList<int>({1, 2, 3})
                                                   << QList<int>({2}) << QList<int>({2, 3});
        // With an empty base every item is an addition: 7 and 5 come first from the local list,
        // then 4 from the server, whose 5 is already there.
        QTest::newRow("added on both sides, in base-local-server order")
                << QList<int>() << QList<int>({7, 5}) << QList<int>({4, 5})
                << QList<int>({7, 5, 4});
        QTest::newRow("removed on both sides")
                << QList<int>({1, 2}) << QList<int>({2}) << QList<int>({2}) << QList<int>({2});
        // The server's different order is no change; the result follows the base, 3 before 1.
        QTest::newRow("unchanged") << QList<int>({3, 1}) << QList<int>({3, 1}) << QList<int>({1, 3})
                                   << QList<int>({3, 1});
        QTest::newRow("everything removed")
                << QList<int>({1}) << QList<int>() << QList<int>() << QList<int>();
        // 1 stands twice in the base and 2 twice in the local list, yet each comes out once. 2 is
        // missing from the base but present on both sides, so it is an addition.
        QTest::newRow("repeats in the inputs count once")
                << QList<int>({1, 1}) << QList<int>({1, 2, 2}) << QList<int>({2, 1})
                << QList<int>({1, 2});
    }

    void mergeSetsKeepsAdditionsAndDropsRemovals()
    {
        QFETCH(QList<int>, base);
        QFETCH(QList<int>, local);
        QFETCH(QList<int>, server);
        QFETCH(QList<int>, merged);
        QCOMPARE(mergeSets(base, local, server), merged);
    }

    void removeDuplicatesKeepsFirstOccurrences()
    {
        // The list is changed in place: the later 3, 1 and 3 go and the order of the first ones
        // stays. An empty list is valid input and stays empty.
        QList<int> list {3, 1, 3, 2, 1, 3};
        removeDuplicates(list);
        QCOMPARE(list, QList<int>({3, 1, 2}));
        QList<int> empty;
        removeDuplicates(empty);
        QVERIFY(empty.isEmpty());
    }
};

CORVANTA_TEST_CLASS(DocumentMergerTest)
#include "tst_DocumentMerger.moc"
