/*
 * Saves pairs through NotDuplicatesMapper into a small in-memory database and compares the whole
 * table after the writes. A pair has a direction: the first uuid is the document being saved and
 * the second is one of its partners. One test follows successive saves and reads, the other the
 * cleanup that happens when the mapper is destroyed.
 */
#include "common/TestRegistry.h"

#include "localData/NotDuplicatesMapper.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QtTest>

namespace {

// Creates documents A to D and an empty pair table. The one-letter uuids let a pair be read as two
// letters in the expected lists.
SqliteDatabase::Pointer libraryWithDocuments()
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                                        SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
    SqliteUtils::importSql(db, QStringLiteral(
        "CREATE TABLE Documents (id INTEGER PRIMARY KEY, uuid VARCHAR NOT NULL UNIQUE);\n"
        "CREATE TABLE NotDuplicates (uuid1 CHAR[64] NOT NULL, uuid2 CHAR[64] NOT NULL, PRIMARY KEY (uuid1, uuid2));\n"
        "INSERT INTO Documents (uuid) VALUES ('A'), ('B'), ('C'), ('D');\n"));
    return db;
}

// Writes each pair as one word in sorted order, so the rows (A, B) and (A, C) become "AB AC" and
// then a list of two. Skipping empty parts makes an empty table give an empty list instead of a
// list with one empty string.
QStringList rows(SqliteDatabase::Pointer db)
{
    return SqliteUtils::queryResultOneData(
               db, QStringLiteral("SELECT group_concat(uuid1 || uuid2, ' ') FROM (SELECT * FROM NotDuplicates ORDER BY uuid1, uuid2)"))
        .toString()
        .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

class NotDuplicatesMapperTest : public QObject
{
    Q_OBJECT

private slots:
    void saveReplacesThePartnersOfOneDocument()
    {
        SqliteDatabase::Pointer db = libraryWithDocuments();
        NotDuplicatesMapper mapper(db, nullptr);
        mapper.save(QStringLiteral("A"), QSet<QString>{QStringLiteral("B"), QStringLiteral("C")});
        QCOMPARE(rows(db), (QStringList{"AB", "AC"}));
        // AB goes because B is no longer among the partners. The repeated C must end up as one
        // row, since the two uuids together are the primary key.
        mapper.save(QStringLiteral("A"), QStringList{QStringLiteral("C"), QStringLiteral("C")});
        QCOMPARE(rows(db), QStringList{"AC"});

        // Only rows whose first uuid is B are replaced.
        mapper.save(QStringLiteral("B"), QSet<QString>{QStringLiteral("A")});
        // An empty set removes BA and puts nothing in its place.
        mapper.save(QStringLiteral("B"), QSet<QString>());
        QCOMPARE(rows(db), QStringList{"AC"});

        mapper.save(QHash<QString, QStringList>{{QStringLiteral("D"), {QStringLiteral("A"), QStringLiteral("B")}}});
        // The result is grouped by first uuid. B occurs just as a partner of D, so it has no key
        // of its own.
        const QHash<QString, QSet<QString>> all = mapper.fetchAll();
        QCOMPARE(all.value(QStringLiteral("A")), QSet<QString>{QStringLiteral("C")});
        QCOMPARE(all.value(QStringLiteral("D")), (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
        QVERIFY(!all.contains(QStringLiteral("B")));

        // The mapper stores; it does not answer.
        QVERIFY(mapper.areNotDuplicates(QStringLiteral("X"), QStringLiteral("Y")));
        // A and C are a stored pair and still nothing comes back, just as the unknown X and Y
        // above are reported as not duplicates.
        QVERIFY(mapper.filterCluster({QStringLiteral("A"), QStringLiteral("C")}).isEmpty());
    }

    void closingRemovesPairsOfDeletedDocuments()
    {
        SqliteDatabase::Pointer db = libraryWithDocuments();
        {
            // The inner block ends the mapper before the rows are read, because the cleanup runs
            // on its destruction. Of AB, CA and CD, the first two name the deleted A, one on each
            // side, and CD stays.
            NotDuplicatesMapper mapper(db, nullptr);
            mapper.saveHash({{QStringLiteral("A"), {QStringLiteral("B")}},
                             {QStringLiteral("C"), {QStringLiteral("D"), QStringLiteral("A")}}});
            QVERIFY(SqliteUtils::exec(db, QStringLiteral("DELETE FROM Documents WHERE uuid = 'A'")));
        }
        QCOMPARE(rows(db), QStringList{"CD"});
    }
};

CORVANTA_TEST_CLASS(NotDuplicatesMapperTest)
#include "tst_NotDuplicatesMapper.moc"
