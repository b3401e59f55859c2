/*
 * Exercises the SQL helpers against in-memory SQLite databases, and the removal of database files
 * against a temporary directory. Cases that need rows build their own database with
 * annotationDatabase(), so none of them sees what another one changed. The two SqlForeignKey
 * constants tell the helpers how its tables refer to each other, as the schema itself does not say
 * so. Where a case provokes an error or reads a message, it creates a LogCapture before the call,
 * so that the message is caught.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The rows cover the kinds of reference the helpers must tell apart: highlights 10 and 20 point at
// existing documents, 30 at nothing (NULL), 40 at the missing document 99, and rect 300 at the
// missing highlight 77. The row counts expected below follow from these values, so a changed row
// changes several cases.
SqliteDatabase::Pointer annotationDatabase()
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                                        SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
    // No declared foreign keys: the cascade and the repair do the work here.
    SqliteUtils::importSql(db, QStringLiteral(
        "CREATE TABLE Documents (id INTEGER PRIMARY KEY);\n"
        "CREATE TABLE FileHighlights (id INTEGER PRIMARY KEY, documentId INTEGER);\n"
        "CREATE TABLE FileHighlightRects (id INTEGER PRIMARY KEY, highlightId INTEGER);\n"
        "INSERT INTO Documents VALUES (1), (2);\n"
        "INSERT INTO FileHighlights VALUES (10, 1), (20, 2), (30, NULL), (40, 99);\n"
        "INSERT INTO FileHighlightRects VALUES (100, 10), (200, 20), (300, 77);\n"));
    return db;
}

// The fields are the referring table and column, then the table and column referred to.
const SqlForeignKey highlightDocument{QStringLiteral("FileHighlights"), QStringLiteral("documentId"),
                                      QStringLiteral("Documents"), QStringLiteral("id")};
const SqlForeignKey rectHighlight{QStringLiteral("FileHighlightRects"), QStringLiteral("highlightId"),
                                  QStringLiteral("FileHighlights"), QStringLiteral("id")};

} // namespace

class SqliteUtilsTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizeSql_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("normalized");
        // The quotes around the table name go, the two spaces after INTEGER become one, the
        // comment disappears, and so do the spaces beside parentheses and commas.
        QTest::newRow("create table")
            << "CREATE TABLE \"Documents\" (id INTEGER  PRIMARY KEY, /* the title */ title TEXT)"
            << "CREATE TABLE Documents(id INTEGER PRIMARY KEY,title TEXT)";
        QTest::newRow("quoted spaces kept, quoted comment removed")
            << "SELECT 'a  b' , '/* x */c'" << "SELECT 'a  b', 'c'";
        QTest::newRow("leading white space") << "  \t SELECT 1" << "SELECT 1";
        // This row and the next pin down the end of the text: one trailing space is dropped, while
        // two leave one behind.
        QTest::newRow("one trailing space") << "SELECT 1 " << "SELECT 1";
        QTest::newRow("two trailing spaces") << "SELECT 1  " << "SELECT 1 ";
        QTest::newRow("only white space") << " \n\t " << "";
        // The space before an opening quote survives because a word precedes it; the one between
        // the closing quote and the parenthesis does not.
        QTest::newRow("space around quotes") << "DEFAULT 'x' )" << "DEFAULT 'x')";
        // An underscore is not treated as a word character, so the space in front of it goes and
        // "a _b" compares equal to "a_b".
        QTest::newRow("underscore") << "a _b" << "a_b";
        // Letters outside ASCII do count as word characters; otherwise the space between TABLE and
        // the name would be lost.
        QTest::newRow("non-ascii words") << "CREATE TABLE é (ü INTEGER)" << "CREATE TABLE é(ü INTEGER)";
    }

    void normalizeSql()
    {
        QFETCH(QString, sql);
        QFETCH(QString, normalized);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::normalizeSql(sql), normalized);
    }

    void schemaAndTables()
    {
        SqliteDatabase::Pointer db = annotationDatabase();
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE INDEX HighlightsByDocument ON FileHighlights (documentId)")));
        // The result covers the table and what hangs on it, here the index just created, with the
        // table first.
        const QVector<SqliteUtils::SchemaEntry> entries = SqliteUtils::schema(db, QStringLiteral("FileHighlights"));
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).name, QStringLiteral("FileHighlights"));
        QCOMPARE(entries.at(1).name, QStringLiteral("HighlightsByDocument"));
        QCOMPARE(entries.at(1).type, QStringLiteral("index"));
        // The stored SQL comes back normalized: the space before the parenthesis and the one after
        // the comma are gone.
        QCOMPARE(entries.at(0).sql, QStringLiteral("CREATE TABLE FileHighlights(id INTEGER PRIMARY KEY,documentId INTEGER)"));

        QVERIFY(SqliteUtils::containsTable(db, QStringLiteral("Documents")));
        // The lookup is case-sensitive, although SQLite itself ignores case in table names.
        QVERIFY(!SqliteUtils::containsTable(db, QStringLiteral("documents")));
        // The list is sorted by name, not by creation: FileHighlights was created before
        // FileHighlightRects, but 'R' sorts before 's'.
        QCOMPARE(SqliteUtils::tableList(db), (QStringList{"Documents", "FileHighlightRects", "FileHighlights"}));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("FileHighlights")), 4);

        LogCapture log;
        // A missing table yields 0, just like an empty one, so the log message is what tells the
        // two apart.
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Missing")), 0);
        QVERIFY(log.text().contains(QStringLiteral("Error in prepare query no such table: Missing")));
    }

    void deleteAndCascade()
    {
        SqliteDatabase::Pointer db = annotationDatabase();
        // The delete has to travel two levels: document 1 takes highlight 10 with it, which takes
        // rect 100. Highlights 20, 30 and 40 and rects 200 and 300 stay, including those whose
        // reference was already broken.
        QVERIFY(SqliteUtils::deleteAndCascade(db, {highlightDocument, rectHighlight},
                                              QStringLiteral("DELETE FROM Documents WHERE id = 1")));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("FileHighlights")), 3);
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("FileHighlightRects")), 2);
        QVERIFY(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT COUNT(*) FROM FileHighlightRects WHERE highlightId = 10")).toInt() == 0);
        // The temporary triggers are gone again.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT COUNT(*) FROM sqlite_temp_master")).toInt(), 0);

        LogCapture log;
        // Passing the same relation twice makes the call fail, and the failed call must leave the
        // data alone: document 2, the one left after the delete above, is still there.
        QVERIFY(!SqliteUtils::deleteAndCascade(db, {highlightDocument, highlightDocument},
                                               QStringLiteral("DELETE FROM Documents")));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 1);
    }

    void deleteRowsWithInvalidForeignKeys()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = annotationDatabase();
        QVERIFY(SqliteUtils::deleteRowsWithInvalidForeignKeys(db, {highlightDocument, rectHighlight}));
        // Highlight 40 is removed because document 99 does not exist. Highlight 30 stays, since a
        // NULL reference points at nothing and is not invalid.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT group_concat(id) FROM FileHighlights")).toString(),
                 QStringLiteral("10,20,30"));
        // Rect 300 goes for its missing highlight 77; 100 and 200 remain.
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("FileHighlightRects")), 2);
        QVERIFY(log.text().contains(QStringLiteral("Removed 1 entries from FileHighlights where documentId did not exist in Documents")));
        // An empty list of relations is a success, whereas a relation on a table that does not
        // exist is a failure.
        QVERIFY(SqliteUtils::deleteRowsWithInvalidForeignKeys(db, {}));
        QVERIFY(!SqliteUtils::deleteRowsWithInvalidForeignKeys(db, {{QStringLiteral("Nothing"), QStringLiteral("x"), QStringLiteral("Documents"), QStringLiteral("id")}}));
    }

    void scriptsRunWholeStatements()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                                            SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        const QString script = QStringLiteral(
            "-- the library schema\n"
            "CREATE TABLE Documents (id INTEGER PRIMARY KEY, modified INTEGER);\n"
            "CREATE TABLE Log (text TEXT);\n"
            "CREATE TRIGGER DocumentsModified AFTER UPDATE ON Documents\n"
            "BEGIN\n"
            "    INSERT INTO Log VALUES ('one');\n"
            "    INSERT INTO Log VALUES ('two; still inside');\n"
            "END;\n"
            "INSERT INTO Documents VALUES (1, 0);\n"
            "\n");
        // The trigger must stay one piece although lines inside its body end in semicolons. The
        // script has four statements, so the expected 5 includes one piece that is not a statement
        // of its own.
        QCOMPARE(SqliteUtils::splitSqlScript(script).size(), 5);
        QVERIFY(SqliteUtils::importSql(db, script));
        // The update touches one row and fires the trigger once; two log rows prove that the whole
        // body was stored.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("UPDATE Documents SET modified = 1")));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Log")), 2);

        // Two statements on one line are one piece: only its first runs.
        QVERIFY(SqliteUtils::importSql(db, QStringLiteral("INSERT INTO Log VALUES ('a'); INSERT INTO Log VALUES ('b');\n")));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Log")), 3);
        QVERIFY(SqliteUtils::importSql(db, QString()));

        LogCapture log;
        // The import stops at the first failing statement and does not undo the earlier ones: 'c'
        // raises the count from 3 to 4, and 'd' is never reached.
        QVERIFY(!SqliteUtils::importSql(db, QStringLiteral("INSERT INTO Log VALUES ('c');\nBROKEN;\nINSERT INTO Log VALUES ('d');\n")));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Log")), 4);
    }

    void transactionsAndValues()
    {
        SqliteDatabase::Pointer db = annotationDatabase();
        QVERIFY(SqliteUtils::beginTransaction(db));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("DELETE FROM Documents")));
        QVERIFY(SqliteUtils::rollbackTransaction(db));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 2);
        // A query without a result row gives an invalid value, which callers can tell from a real
        // 0.
        QVERIFY(!SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT id FROM Documents WHERE id = 5")).isValid());
        SqliteUtils::disableFSync(db);
        // SQLite reports synchronous OFF as 0.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("PRAGMA synchronous")).toInt(), 0);
    }

    void removeDatabaseFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        // Nothing exists at this path yet, and removing a missing database still counts as
        // success.
        QVERIFY(SqliteUtils::removeDatabaseFile(path));
        // SQLite keeps its write-ahead log beside the database under the suffix "-wal". It has to
        // go too, or it could be taken for the log of a new database at the same path.
        for (const QString &file : {path, path + QStringLiteral("-wal")}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(SqliteUtils::removeDatabaseFile(path));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
    }
};

CORVANTA_TEST_CLASS(SqliteUtilsTest)
#include "tst_SqliteUtils.moc"
