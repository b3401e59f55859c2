/*
 * Exercises the query layer on top of a SQLite connection: error reports, error classes, the
 * throwing query, the statement cache with its leases, scoped transactions and the index check.
 * Where a test needs a database it makes its own, in memory through libraryDatabase or in a
 * temporary folder, so rows do not carry over between tests. A failing statement shows up as a
 * false return or an exception, as a call to the handler, and as a warning that has to be
 * announced to QtTest before the failing call. The cache tests follow statements by counting those
 * alive on the connection, so the scopes of caches and leases are part of what they check.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlQueryCache.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QtTest>

namespace {

// The database lives in memory, so each call starts with empty tables and nothing is left behind.
// The constraints are there to be broken: a null title, a null setting value and a repeated
// setting key are how the tests provoke errors.
SqliteDatabase::Pointer libraryDatabase()
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                                        SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
    SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Documents (id INTEGER PRIMARY KEY, title TEXT NOT NULL, year INTEGER)"));
    SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Settings (key TEXT PRIMARY KEY, value NOT NULL)"));
    return db;
}

// Collects what a query reports. The two lists grow together, so entry i of both belongs to the
// same failure, and a list of length one proves the handler was called once. The query is only
// borrowed for the call, so its text and error type are taken at once.
class RecordingHandler : public SqlErrorHandler
{
public:
    void handleError(const SqlQuery &query) override
    {
        queries.append(query.currentQuery());
        types.append(query.errorType());
    }
    QStringList queries;
    QList<SqlQuery::ErrorType> types;
};

} // namespace

// Lets QtTest keep the enum in a data table column and fetch it back. It has to stand outside any
// namespace and before the first use in addColumn or QFETCH.
Q_DECLARE_METATYPE(SqlQuery::ErrorType)

class SqlQueryTest : public QObject
{
    Q_OBJECT

private slots:
    // Follows one prepared statement through a refused run and a good one. The refused run must
    // reach the return value, the error type, the handler, the report and the log alike.
    void constraintFailureIsReported()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = libraryDatabase();
        RecordingHandler handler;
        SqlQuery query(db, &handler);
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO Documents (title, year) VALUES (:title, :year)")));
        // An empty QVariant is bound as SQL NULL. Binding it succeeds; the NOT NULL on title
        // refuses it only when the statement runs.
        QVERIFY(query.bindValue(":title", QVariant()));
        QVERIFY(query.bindValue(":year", 2004));
        // The announcement must come before the failing call. QtTest then swallows the warning,
        // and fails the test if it never arrives.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        QVERIFY(!query.exec());
        QVERIFY(query.hadError());
        QCOMPARE(query.errorType(), SqlQuery::ConstraintError);
        QCOMPARE(SqlQuery::errorString(query.errorType()), QStringLiteral("Database constraint problem."));
        QCOMPARE(handler.queries, QStringList{query.currentQuery()});

        const QString report = query.errorReport();
        // The start of the report is fixed: SQLite's own message, then the statement with its
        // placeholders unreplaced, then the heading of the values. The values themselves are
        // looked for one by one below, so their order is left open.
        QVERIFY2(report.startsWith(QStringLiteral("SQL Error:\n\tNOT NULL constraint failed: Documents.title\nQuery executed:\n\t"
                                                  "INSERT INTO Documents (title, year) VALUES (:title, :year)\nBound Values:\n")),
                 qPrintable(report));
        // A null value prints nothing after the colon, while 2004 prints as plain digits. This is
        // how the report shows which binding was null.
        QVERIFY(report.contains(QStringLiteral("\t':title':\n")));
        QVERIFY(report.contains(QStringLiteral("\t':year':2004\n")));
        QVERIFY(log.text().contains(QStringLiteral("Bound Values:")));

        // Success clears the error, whatever the connection's last message.
        QVERIFY(query.bindValue(":title", QStringLiteral("Title")));
        QVERIFY(query.exec());
        QCOMPARE(query.errorType(), SqlQuery::NoError);
    }

    // A value is hidden for either of two reasons: the statement works on the Settings table, or
    // the placeholder's name sounds like a secret. The calls to isSecretBinding at the end take
    // the reasons apart.
    void secretsStayOutOfReports()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = libraryDatabase();
        SqlQuery query(db, nullptr);
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO Settings (key, value) VALUES (:key, :value)")));
        query.bindValue(":key", QStringLiteral("CorvantaWeb/oauth2RefreshToken"));
        // The null makes the insert fail. It must still print as hidden rather than as blank, so
        // the report does not even tell that the value was missing.
        query.bindValue(":value", QVariant());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        QVERIFY(!query.exec());
        const QString report = query.errorReport();
        // The name of the setting stays readable, so a maintainer can tell which setting failed
        // without seeing what it held.
        QVERIFY(report.contains(QStringLiteral("':key':CorvantaWeb/oauth2RefreshToken")));
        QVERIFY(report.contains(QStringLiteral("':value':<hidden>")));

        QVERIFY(SqlQuery::isSecretBinding(QStringLiteral("UPDATE Accounts SET x = :accessToken"), QStringLiteral(":accessToken")));
        // This statement names no table at all, so the placeholder's name alone must decide.
        QVERIFY(SqlQuery::isSecretBinding(QStringLiteral("SELECT 1"), QStringLiteral(":password")));
        QVERIFY(!SqlQuery::isSecretBinding(QStringLiteral("UPDATE Documents SET title = :title"), QStringLiteral(":title")));
        // The table's name only begins with Settings. It must be compared as a whole word, or
        // ordinary values of similarly named tables would vanish from reports.
        QVERIFY(!SqlQuery::isSecretBinding(QStringLiteral("UPDATE SettingsHistory SET a = :a"), QStringLiteral(":a")));
    }

    void errorClassification_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<SqlQuery::ErrorType>("type");
        QTest::newRow("missing column") << "SELECT nothing FROM Documents" << SqlQuery::MissingTableOrColumnError;
        QTest::newRow("missing table") << "SELECT * FROM Nothing" << SqlQuery::MissingTableOrColumnError;
        QTest::newRow("existing table") << "CREATE TABLE Documents (x)" << SqlQuery::AlreadyExistsError;
        QTest::newRow("syntax") << "SELEC 1" << SqlQuery::SyntaxError;
        // The first pair goes in and the second repeats the key 'a', which the primary key
        // refuses. It is the same error type as the NOT NULL failure in
        // constraintFailureIsReported.
        QTest::newRow("unique") << "INSERT INTO Settings VALUES ('a', 1), ('a', 2)" << SqlQuery::ConstraintError;
    }

    // Runs once for each row of the data slot. A syntax error is found while SQLite compiles the
    // text, a duplicate key only while the statement runs; either way the handler must be called
    // exactly once, with the same type the query keeps.
    void errorClassification()
    {
        QFETCH(QString, sql);
        QFETCH(SqlQuery::ErrorType, type);
        LogCapture log;
        SqliteDatabase::Pointer db = libraryDatabase();
        RecordingHandler handler;
        SqlQuery query(db, &handler);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        QVERIFY(!query.exec(sql));
        QCOMPARE(query.errorType(), type);
        QCOMPARE(handler.types, QList<SqlQuery::ErrorType>{type});
    }

    void errorTexts()
    {
        QCOMPARE(SqlQuery::errorString(SqlQuery::NoError), QStringLiteral("No error."));
        QCOMPARE(SqlQuery::errorString(SqlQuery::AlreadyOpenError), QStringLiteral("The database is already open in another program."));
        // A number outside the known values must still give a text, so callers can show the result
        // without checking it first.
        QCOMPARE(SqlQuery::errorString(static_cast<SqlQuery::ErrorType>(42)), QStringLiteral("Unknown error."));
    }

    // Here a failure throws where the plain query returns false. The exception carries SQLite's
    // message and the text the query held before the failing call.
    void exceptionQueryThrows()
    {
        SqliteDatabase::Pointer db = libraryDatabase();
        ExceptionSqlQuery query(db);
        try {
            query.prepare(QStringLiteral("SELEC 1"));
            QFAIL("no exception");
        } catch (const ExceptionSqlQuery::Exception &exception) {
            // Nothing had been prepared before, so the text is empty. In the second half a good
            // prepare comes first, and the exception names SELECT 1 although the statement that
            // failed was another one.
            QCOMPARE(exception.query, QString());
            QVERIFY(exception.error().contains(QStringLiteral("syntax error")));
            QVERIFY(QByteArray(exception.what()).contains("syntax error"));
        }
        QVERIFY(query.prepare(QStringLiteral("SELECT 1")));
        try {
            query.exec(QStringLiteral("SELECT * FROM Nothing"));
            QFAIL("no exception");
        } catch (const ExceptionBase &exception) {
            // The cast is valid because the object thrown is the derived exception, caught here
            // through its base to show that callers may do the same.
            QCOMPARE(static_cast<const ExceptionSqlQuery::Exception &>(exception).query, QStringLiteral("SELECT 1"));
            QCOMPARE(exception.error(), QStringLiteral("no such table: Nothing"));
        }
    }

    // The cache finds statements by their exact text and drops the least recently used beyond a
    // hundred. Pointers from cachedQuery stay owned by the cache and end with the eviction of
    // their text.
    void cacheKeepsAHundredStatements()
    {
        SqliteDatabase::Pointer db = libraryDatabase();
        SqlQueryCache cache(db, nullptr);
        SqlQuery *first = cache.cachedQuery(QStringLiteral("SELECT 0"));
        QCOMPARE(cache.cachedQuery(QStringLiteral("SELECT 0")), first);
        // Texts that differ only in letter case are two entries, although SQLite would treat them
        // alike. That gives the count of 2 below.
        QVERIFY(cache.cachedQuery(QStringLiteral("select 0")) != first);
        QCOMPARE(db->activeQueriesCount(), 2);
        // Two texts are held already, and 100 more make 102. The two oldest, both spellings of
        // SELECT 0, have to go to come back to 100.
        for (int i = 1; i <= 100; ++i)
            cache.cachedQuery(QStringLiteral("SELECT %1").arg(i));
        // 102 texts asked for: the two least recently used are gone.
        QCOMPARE(db->activeQueriesCount(), 100);
        // The pointer in first is no longer valid after the eviction, so the statement is asked
        // for again and must be prepared afresh and run.
        SqlQuery *again = cache.cachedQuery(QStringLiteral("SELECT 0"));
        QVERIFY(again->exec());
        QVERIFY(again->next());
        QCOMPARE(again->value(0).toInt(), 0);

        // A query from newQuery belongs to the caller and stands outside the cache, hence the
        // unique_ptr. The cache must not hand the same object to anyone else.
        std::unique_ptr<SqlQuery> owned(cache.newQuery(QStringLiteral("SELECT 5")));
        QVERIFY(owned.get() != cache.cachedQuery(QStringLiteral("SELECT 5")));
    }

    // A statement lent out is neither shared nor finalised while in use:
    // code that comes back for the same text meanwhile binds a statement of
    // its own, and eviction leaves the lent one alone.
    void leasedStatementsAreNotShared()
    {
        SqliteDatabase::Pointer db = libraryDatabase();
        const QString insert = QStringLiteral("INSERT INTO Documents (title, year) VALUES (:title, :year)");
        {
            // The cache sits in a scope of its own inside the life of the connection, so the count
            // after the closing brace shows that the cache left no statement behind.
            SqlQueryCache cache(db, nullptr);
            {
                SqlQueryCache::Lease outer = cache.lease(insert);
                QVERIFY(outer->bindValue(":title", QStringLiteral("outer")));
                QVERIFY(outer->bindValue(":year", 2001));
                {
                    SqlQueryCache::Lease inner = cache.lease(insert);
                    QVERIFY(inner.get() != outer.get());
                    // A plain request has to keep away from the lent statement too, or its
                    // bindings would overwrite the values waiting in outer.
                    QVERIFY(cache.cachedQuery(insert) != outer.get());
                    QVERIFY(inner->bindValue(":title", QStringLiteral("inner")));
                    QVERIFY(inner->bindValue(":year", 2002));
                    QVERIFY(inner->exec());
                }
                // Asks for twice as many texts as the cache keeps, enough to push out whatever is
                // not lent. Outer must survive with the values bound before the loop.
                for (int i = 0; i < 2 * SqlQueryCache::MaximumSize; ++i)
                    cache.cachedQuery(QStringLiteral("SELECT %1").arg(i));
                QVERIFY(outer->exec());
            }
            // Both back: one statement per text, none left over.
            QCOMPARE(db->activeQueriesCount(), SqlQueryCache::MaximumSize);
            // This lease is declared after the cache and so is given back before the cache is
            // destroyed.
            SqlQueryCache::Lease again = cache.lease(insert);
            QVERIFY(again->bindValue(":title", QStringLiteral("again")));
            QVERIFY(again->bindValue(":year", 2003));
            QVERIFY(again->exec());
        }
        QCOMPARE(db->activeQueriesCount(), 0);

        SqlQuery rows(db, nullptr);
        // Inner ran before outer, so the rows are sorted by year to make the expected order
        // independent of the order of the inserts.
        QVERIFY(rows.exec(QStringLiteral("SELECT title, year FROM Documents ORDER BY year")));
        QStringList read;
        while (rows.next())
            read.append(rows.value(0).toString() + QLatin1Char(' ') + rows.value(1).toString());
        QCOMPARE(read, (QStringList{QStringLiteral("outer 2001"), QStringLiteral("inner 2002"),
                                    QStringLiteral("again 2003")}));
    }

    // A lease after the schema changed runs against the schema of then: a
    // statement that could not be prepared is not kept, and one prepared
    // before a table was made anew writes the new table's column.
    void leasedStatementsFollowTheSchema()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = libraryDatabase();
        SqlQueryCache cache(db, nullptr);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (id, title, year) VALUES (1, 'a', 1990)")));
        const QString setPages = QStringLiteral("UPDATE Documents SET pages = :pages WHERE id = :id");
        {
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
            SqlQueryCache::Lease missing = cache.lease(setPages);
            // A lease is handed out even when the statement could not be prepared. The null
            // statement is how a caller can tell.
            QVERIFY(!missing->preparedStatement());
        }
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("ALTER TABLE Documents ADD COLUMN pages TEXT")));
        {
            // The same text as before, now with the column in place. Had the failed statement been
            // kept, the lease would still hold a null one.
            SqlQueryCache::Lease pages = cache.lease(setPages);
            QVERIFY(pages->bindValue(":pages", QStringLiteral("1-9")));
            QVERIFY(pages->bindValue(":id", 1));
            QVERIFY(pages->exec());
        }

        const QString setYear = QStringLiteral("UPDATE Documents SET year = :year WHERE id = :id");
        {
            SqlQueryCache::Lease year = cache.lease(setYear);
            QVERIFY(year->bindValue(":year", 1991));
            QVERIFY(year->bindValue(":id", 1));
            QVERIFY(year->exec());
        }
        // The same names in another order, in a table made anew.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("DROP TABLE Documents")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Documents (year INTEGER, pages TEXT, "
                                                     "title TEXT NOT NULL, id INTEGER PRIMARY KEY)")));
        // The year is left out and so is null. The 2020 read at the end can only come from the
        // leased update.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (id, title, pages) VALUES (1, 'b', 'x')")));
        {
            // Year was the third column when this text was first prepared and is the first now;
            // the third is title. An update using old positions would write 2020 into the title,
            // which is why pages and title are checked as well.
            SqlQueryCache::Lease year = cache.lease(setYear);
            QVERIFY(year->bindValue(":year", 2020));
            QVERIFY(year->bindValue(":id", 1));
            QVERIFY(year->exec());
        }
        SqlQuery row(db, nullptr);
        QVERIFY(row.exec(QStringLiteral("SELECT year, pages, title FROM Documents WHERE id = 1")));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toInt(), 2020);
        QCOMPARE(row.value(1).toString(), QStringLiteral("x"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("b"));
    }

    // Clearing finalises what the cache holds at once and what is lent out
    // when its lease ends, so the connection can then close.
    void clearedCacheLetsTheConnectionClose()
    {
        QTemporaryDir dir;
        SqliteDatabase::Pointer db = SqliteDatabase::create(dir.filePath(QStringLiteral("db.sqlite")),
                                                            SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE t (v INTEGER)")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO t VALUES (1), (2)")));
        // Ends any gathered write transaction, so only the statements below can stand in the way
        // of closing.
        db->commitAutoTransaction();
        SqlQueryCache cache(db, nullptr);
        QVERIFY(cache.cachedQuery(QStringLiteral("SELECT 1"))->exec());
        {
            SqlQueryCache::Lease rows = cache.lease(QStringLiteral("SELECT v FROM t"));
            // Stepped part way: holds a read of the file.
            QVERIFY(rows->exec());
            QVERIFY(rows->hasActiveQuery());
            cache.clear();
            // Of the two statements, SELECT 1 was idle in the cache and is finalised by the clear.
            // The lent one remains, and must go on delivering its rows.
            QCOMPARE(db->activeQueriesCount(), 1);
            // The exec has already stepped onto the first row, so this next delivers that row and
            // the following one moves on to 2.
            QVERIFY(rows->next());
            QCOMPARE(rows->value(0).toInt(), 1);
            QVERIFY(rows->next());
            QCOMPARE(rows->value(0).toInt(), 2);
        }
        QCOMPARE(db->activeQueriesCount(), 0);
        QVERIFY(db->close());
    }

    // SqlTransaction objects on one connection nest into a single transaction, which ends with the
    // outermost of them. The three blocks try a rollback inside, a plain commit, and an exception.
    void transactionsByScope()
    {
        SqliteDatabase::Pointer db = libraryDatabase();
        {
            SqlTransaction outer(db);
            {
                SqlTransaction inner(db);
                QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('a')")));
                inner.rollback();
            }
            QVERIFY(db->hasActiveTransaction());
            // The rollback asked for by inner applies to the whole transaction, so the outer end
            // must report that nothing was committed.
            QVERIFY(!outer.end());
        }
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 0);
        {
            SqlTransaction transaction(db);
            QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('b')")));
            QVERIFY(transaction.end());
        }
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 1);
        try {
            SqlTransaction transaction(db);
            ExceptionSqlQuery query(db);
            query.exec(QStringLiteral("INSERT INTO Documents (title) VALUES ('c')"));
            transaction.rollback();
            // The failing insert throws, and unwinding destroys the transaction without a call to
            // end. The destructor has to finish it, or the connection would stay in a transaction;
            // 'c' is undone, so the count stays at 1.
            query.exec(QStringLiteral("INSERT INTO Nothing VALUES (1)"));
        } catch (const ExceptionSqlQuery::Exception &) {
        }
        QVERIFY(!db->hasActiveTransaction());
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 1);
    }

    // With the check switched on, lastIndexUsage has three answers: true when an index serves the
    // condition, false when a condition has none, and no value when the statement has no
    // condition.
    void indexUsageCheck()
    {
        SqliteDatabase::Pointer db = libraryDatabase();
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE INDEX DocumentsYear ON Documents (year)")));
        // The flag is static and so shared by all queries of the process. Its value is kept here
        // to be put back at the end.
        const bool saved = SqlQuery::m_checkForIndexUsage;
        SqlQuery::m_checkForIndexUsage = true;
        SqlQuery query(db, nullptr);
        QVERIFY(query.prepare(QStringLiteral("SELECT id FROM Documents WHERE year = :year")));
        query.bindValue(":year", 2000);
        QVERIFY(query.exec());
        QCOMPARE(query.lastIndexUsage(), std::optional<bool>(true));
        // Only year is indexed, so a search by title has to read the whole table.
        QVERIFY(query.exec(QStringLiteral("SELECT id FROM Documents WHERE title = 'x'")));
        QCOMPARE(query.lastIndexUsage(), std::optional<bool>(false));
        QVERIFY(query.exec(QStringLiteral("SELECT id FROM Documents")));
        QVERIFY(!query.lastIndexUsage().has_value());
        SqlQuery::m_checkForIndexUsage = saved;
    }
};

CORVANTA_TEST_CLASS(SqlQueryTest)
#include "tst_SqlQuery.moc"
