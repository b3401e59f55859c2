/*
 * Checks how declared "not duplicates" pairs are saved, looked up and used to thin out a cluster.
 * Each case gets its own SQLite file with five documents and an empty pair table, and a manager
 * reaches it through a mapper. Results are checked through the manager's answers and, where
 * storage matters, by reading the table over a second connection. The mapper holds the test's
 * database connection, so setup opens the database first and teardown releases it last.
 */
#include "common/TestRegistry.h"

#include "data/search/SavedNotDuplicatesManager.h"
#include "localData/NotDuplicatesMapper.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// A library database on disk holding documents a to e.
SqliteDatabase::Pointer notDuplicatesLibrary(const QString &path)
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(
            path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
    // The primary key covers the ordered pair, so (a, b) and (b, a) would be two different rows.
    SqliteUtils::importSql(
            db,
            QStringLiteral("CREATE TABLE Documents (id INTEGER PRIMARY KEY, uuid VARCHAR NOT "
                           "NULL UNIQUE);\n"
                           "CREATE TABLE NotDuplicates (uuid1 CHAR[64] NOT NULL,uuid2 "
                           "CHAR[64] NOT NULL,PRIMARY KEY (uuid1, uuid2));\n"
                           "INSERT INTO Documents (uuid) VALUES ('a'), ('b'), ('c'), ('d'), "
                           "('e');\n"));
    return db;
}

// The stored pairs as another connection sees them.
QStringList notDuplicatesRows(const QString &path)
{
    // A separate connection sees only committed rows, so a pair still held in memory or in an open
    // transaction would be absent here.
    SqliteDatabase::Pointer db = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, nullptr);
    // Each row becomes one word, so (a, b) and (a, c) read as "ab ac"; one-letter uuids keep that
    // unambiguous. An empty table gives NULL, which ends as an empty list.
    return SqliteUtils::queryResultOneData(
                   db,
                   QStringLiteral("SELECT group_concat(uuid1 || uuid2, ' ') FROM (SELECT * "
                                  "FROM NotDuplicates ORDER BY uuid1, uuid2)"))
            .toString()
            .split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

using Relation = QHash<QString, QSet<QString>>;

} // namespace

class SavedNotDuplicatesManagerTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    // A test without data rows has an empty tag, so its file name ends in "-.sqlite".
    QString m_path;
    SqliteDatabase::Pointer m_db;
    std::unique_ptr<NotDuplicatesMapper> m_mapper;

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        // A database of its own for each case and row.
        m_path = m_dir.filePath(QStringLiteral("%1-%2.sqlite")
                                        .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                             QString::fromLatin1(QTest::currentDataTag())));
        m_db = notDuplicatesLibrary(m_path);
        m_mapper = std::make_unique<NotDuplicatesMapper>(m_db, nullptr);
    }

    void cleanup()
    {
        m_mapper.reset();
        m_db.reset();
    }

    void saveAccumulatesAndAnswersBothWays()
    {
        SavedNotDuplicatesManager manager(m_mapper.get());
        QVERIFY(!manager.areNotDuplicates("a", "b"));
        QVERIFY(manager.filterCluster({"a", "b"}) == QStringList({"a", "b"}));

        // The set names the document itself; the expected relation shows that "a" is not stored as
        // distinct from "a".
        manager.save(QStringLiteral("a"), QSet<QString> {"a", "b"});
        QCOMPARE(manager.fetchAll(), (Relation {{"a", {"b"}}}));
        QVERIFY(manager.areNotDuplicates("a", "b"));
        QVERIFY(manager.areNotDuplicates("b", "a"));
        QVERIFY(!manager.areNotDuplicates("a", "c"));

        // Through the list form the deduplication view uses.
        manager.save(QStringLiteral("a"), QStringList {"c"});
        QCOMPARE(manager.fetchAll(), (Relation {{"a", {"b", "c"}}}));
    }

    void everySaveIsStoredAtOnce()
    {
        SavedNotDuplicatesManager manager(m_mapper.get());
        manager.save(QStringLiteral("a"), QSet<QString> {"b"});
        QCOMPARE(notDuplicatesRows(m_path), QStringList {"ab"});
        manager.save(QStringLiteral("a"), QSet<QString> {"c"});
        // The pair is stored in the direction it was given, hence "da" and not "ad" below.
        manager.save(QStringLiteral("d"), QSet<QString> {"a"});
        // Seen by another connection while the manager still lives, as
        // after a crash.
        QCOMPARE(notDuplicatesRows(m_path), (QStringList {"ab", "ac", "da"}));
    }

    void aNewManagerAnswersAsTheOldOneDid()
    {
        {
            SavedNotDuplicatesManager manager(m_mapper.get());
            manager.save(QStringLiteral("a"), QSet<QString> {"b", "c"});
            manager.save(QStringLiteral("e"), QSet<QString> {"d"});
        }
        QCOMPARE(notDuplicatesRows(m_path), (QStringList {"ab", "ac", "ed"}));
        // A new mapper on a new connection means the answers can only come from the file.
        m_mapper = std::make_unique<NotDuplicatesMapper>(
                SqliteDatabase::create(m_path, SqliteDatabase::ReadWrite, nullptr), nullptr);
        SavedNotDuplicatesManager reopened(m_mapper.get());
        QCOMPARE(reopened.fetchAll(), (Relation {{"a", {"b", "c"}}, {"e", {"d"}}}));
        QVERIFY(reopened.areNotDuplicates("c", "a"));
        QVERIFY(reopened.areNotDuplicates("d", "e"));
        // The relation is not transitive: b and c are each distinct from a, but nothing was
        // declared between them.
        QVERIFY(!reopened.areNotDuplicates("b", "c"));
    }

    void filterClusterDropsMembersWithoutAPossibleDuplicate_data()
    {
        QTest::addColumn<Relation>("declared");
        QTest::addColumn<QStringList>("cluster");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("nothing declared")
                << Relation() << QStringList {"a", "b", "c"} << QStringList {"a", "b", "c"};
        // a and b can each still be a duplicate of c, so nobody is dropped.
        QTest::newRow("one pair of three") << Relation {{"a", {"b"}}} << QStringList {"a", "b", "c"}
                                           << QStringList {"a", "b", "c"};
        // a is ruled out against b by its own entry and against c by c's entry, so both directions
        // must count. b and c may still match each other.
        QTest::newRow("one distinct from all")
                << Relation {{"a", {"b"}}, {"c", {"a"}}} << QStringList {"a", "b", "c"}
                << QStringList {"b", "c"};
        // Neither has a partner left, so the cluster becomes empty.
        QTest::newRow("a declared pair")
                << Relation {{"b", {"a"}}} << QStringList {"a", "b"} << QStringList();
        QTest::newRow("one uuid") << Relation() << QStringList {"a"} << QStringList();
        QTest::newRow("one uuid repeated") << Relation() << QStringList {"a", "a"} << QStringList();
        // The order of first appearance is kept, since the lists are compared element by element.
        QTest::newRow("repeats kept once")
                << Relation() << QStringList {"a", "b", "a"} << QStringList {"a", "b"};
    }

    void filterClusterDropsMembersWithoutAPossibleDuplicate()
    {
        QFETCH(Relation, declared);
        QFETCH(QStringList, cluster);
        QFETCH(QStringList, kept);
        SavedNotDuplicatesManager manager(m_mapper.get());
        manager.saveHash(declared);
        QCOMPARE(manager.filterCluster(cluster), kept);
    }
};

CORVANTA_TEST_CLASS(SavedNotDuplicatesManagerTest)

#include "tst_SavedNotDuplicatesManager.moc"
