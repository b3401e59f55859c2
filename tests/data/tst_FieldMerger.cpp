/*
 * Pins down a three-way merge of document fields, in which a base value and the local and remote
 * values are reduced to one result and an integer outcome. The tag list tests call the list merge
 * directly and check both its return value and the list written through the output pointer. The
 * mergeField tests go through a Document: the plain values must leave it unchanged, while tags and
 * keywords must arrive in it already merged. Functions ending in _data supply the rows, and the
 * test of the same name fetches them by column name.
 */
#include "common/TestRegistry.h"

#include "data/DocumentFile.h"
#include "data/FieldMerger.h"

#include <QtTest>

class FieldMergerTest : public QObject
{
    Q_OBJECT

private slots:
    void mergeTagList_data()
    {
        QTest::addColumn<QStringList>("base");
        QTest::addColumn<QStringList>("local");
        QTest::addColumn<QStringList>("remote");
        QTest::addColumn<QStringList>("merged");

        // Local dropped b and added c, remote added d. A deletion on one side wins over the
        // unchanged copy on the other, so b goes although remote still lists it.
        QTest::newRow("deleted locally, added on both sides")
                << QStringList {"a", "b"} << QStringList {"a", "c"} << QStringList {"a", "b", "d"}
                << QStringList {"a", "c", "d"};
        QTest::newRow("deleted remotely") << QStringList {"a", "b"} << QStringList {"a", "b"}
                                          << QStringList {"b"} << QStringList {"b"};
        QTest::newRow("deleted on both sides") << QStringList {"a", "b"} << QStringList {"b"}
                                               << QStringList {"b"} << QStringList {"b"};
        QTest::newRow("added alike on both sides")
                << QStringList() << QStringList {"x"} << QStringList {"x"} << QStringList {"x"};
        // Tag and tag are separate entries. The expected order follows character codes, T (84)
        // before b (98) before t (116); a locale-aware sort could put b first.
        QTest::newRow("case-sensitive, sorted")
                << QStringList {"tag"} << QStringList {"tag", "Tag"} << QStringList {"tag", "b"}
                << QStringList {"Tag", "b", "tag"};
        // With an empty base both lists count as additions, and the z that local holds twice comes
        // out once.
        QTest::newRow("duplicates once") << QStringList() << QStringList {"z", "z"}
                                         << QStringList {"a"} << QStringList {"a", "z"};
        QTest::newRow("all empty")
                << QStringList() << QStringList() << QStringList() << QStringList();
    }

    void mergeTagList()
    {
        QFETCH(QStringList, base);
        QFETCH(QStringList, local);
        QFETCH(QStringList, remote);
        QFETCH(QStringList, merged);

        FieldMerger merger;
        // The stale entry proves that the merge replaces what the output list held instead of
        // appending to it.
        QStringList result {"stale"};
        // Rows with equal or empty lists expect 3 as well, so the return value does not tell
        // whether the list changed.
        QCOMPARE(merger.mergeTagList(base, local, remote, &result), 3);
        QCOMPARE(result, merged);
    }

    void mergeField_data()
    {
        QTest::addColumn<int>("field");
        QTest::addColumn<QVariant>("base");
        QTest::addColumn<QVariant>("local");
        QTest::addColumn<QVariant>("remote");
        QTest::addColumn<int>("outcome");

        QTest::newRow("boolean only the server changed")
                << int(DocumentEnums::FavouriteField) << QVariant(false) << QVariant(false)
                << QVariant(true) << 2;
        QTest::newRow("boolean both changed alike")
                << int(DocumentEnums::FavouriteField) << QVariant(false) << QVariant(true)
                << QVariant(true) << 0;
        QTest::newRow("title changed everywhere")
                << int(DocumentEnums::TitleField) << QVariant("base") << QVariant("local")
                << QVariant("remote") << 4;
        QTest::newRow("server left it alone") << int(DocumentEnums::TitleField) << QVariant("base")
                                              << QVariant("local") << QVariant("base") << 3;
        // An invalid base and an empty remote string count as the same value. The server is
        // therefore taken to have changed nothing, and the outcome is 3 as in the row above.
        QTest::newRow("unset and empty are one value")
                << int(DocumentEnums::AbstractField) << QVariant() << QVariant("local")
                << QVariant(QString()) << 3;
        QTest::newRow("year changed everywhere") << int(DocumentEnums::YearField) << QVariant(2000)
                                                 << QVariant(2001) << QVariant(2002) << 4;
        // Remote holds a file that base and local lack, yet the outcome is 0 and not the 2 of a
        // change made by the server alone.
        QTest::newRow("file lists are merged elsewhere")
                << int(DocumentEnums::FilesField) << QVariant() << QVariant()
                << QVariant::fromValue(QList<DocumentFile> {DocumentFile(
                           QStringLiteral("a94a8fe5ccb19ba61c4c0873d391e987982fbbd3"))})
                << 0;
    }

    void mergeField()
    {
        QFETCH(int, field);
        QFETCH(QVariant, base);
        QFETCH(QVariant, local);
        QFETCH(QVariant, remote);
        QFETCH(int, outcome);
        const Document::Pointer document = Document::create();
        document->setFieldValue(DocumentEnums::TitleField, QStringLiteral("kept"));
        // Held by value, so a later write to the document cannot alter this snapshot. The title
        // differs from the values in the rows, so writing one of them by accident would show in
        // the comparison.
        const QHash<DocumentEnums::Field, QVariant> before = document->fields();
        FieldMerger merger;
        QCOMPARE(merger.mergeField(document, DocumentEnums::Field(field), base, local, remote),
                 outcome);
        QCOMPARE(document->fields(), before);
    }

    void mergeFieldMergesTagsAndKeywordsIntoTheDocument_data()
    {
        QTest::addColumn<int>("field");
        QTest::newRow("tags") << int(DocumentEnums::TagsField);
        QTest::newRow("keywords") << int(DocumentEnums::KeywordsField);
    }

    // Uses the lists of the first mergeTagList() row, but here the result has to be stored in the
    // document under the field that was passed in.
    void mergeFieldMergesTagsAndKeywordsIntoTheDocument()
    {
        QFETCH(int, field);
        const Document::Pointer document = Document::create();
        FieldMerger merger;
        QCOMPARE(merger.mergeField(document, DocumentEnums::Field(field), QStringList {"a", "b"},
                                   QStringList {"a", "c"}, QStringList {"a", "b", "d"}),
                 3);
        QCOMPARE(document->fieldValue<QStringList>(DocumentEnums::Field(field)),
                 (QStringList {"a", "c", "d"}));
    }

    void mergeTagListReadsNullAsEmpty()
    {
        FieldMerger merger;
        QStringList result;
        QCOMPARE(merger.mergeTagList(QVariant(), QVariant(QStringList {"a"}), QVariant(), &result),
                 3);
        QCOMPARE(result, QStringList {"a"});
    }
};

// The moc include has to stay below the class, because the generated code for a Q_OBJECT class in
// a .cpp file needs its full definition.
CORVANTA_TEST_CLASS(FieldMergerTest)
#include "tst_FieldMerger.moc"
