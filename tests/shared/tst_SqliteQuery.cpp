/*
 * Checks how a query wrapper prepares, binds, executes, steps and reads SQL statements, using
 * in-memory databases. A test usually opens a database, builds a query on it, calls exec() and
 * then next() before it reads columns. Slots ending in _data supply rows that the slot of the same
 * base name fetches and runs once per row. Tests about failures also create a log capture before
 * the database, since a refused call is checked both by its return value and by the message it
 * logs.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

namespace {

// Passes no key. Tests run a plain CREATE TABLE t and require it to succeed, so each database must
// start without that table.
SqliteDatabase::Pointer memoryDatabase()
{
    return SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME,
                                  SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
}

} // namespace

class SqliteQueryTest : public QObject
{
    Q_OBJECT

private slots:
    void stepsOncePerRow()
    {
        // The first next() after exec() must land on row 1. If exec() has already stepped the
        // statement, that row still has to be delivered and not skipped.
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT 1 UNION ALL SELECT 2")));
        QVERIFY(query.next());
        QCOMPARE(query.value(0), QVariant(qlonglong(1)));
        QVERIFY(query.next());
        QCOMPARE(query.value(0), QVariant(qlonglong(2)));
        QVERIFY(!query.next());
        // Running off the end also drops the result, so no row can be read until the query is
        // executed again.
        QVERIFY(!query.hasResult());
        // Executed again without a new prepare.
        QVERIFY(query.exec());
        // Stepping begins again at the first row, not where the previous run ended.
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 1);
    }

    // A step that fails on a later row resets the statement at once: the
    // next exec() starts it afresh without meeting the old error in its
    // reset, and the rows before the failing one read again.
    void aStepFailingOnALaterRowLeavesTheStatementReset()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (v INTEGER)")));
        // The second value is the smallest 64-bit integer. Its absolute value,
        // 9223372036854775808, is one more than the largest, so abs() raises an error on that row.
        // ORDER BY rowid makes the good row come first, which puts the failure in the second step.
        QVERIFY(query.exec(QStringLiteral("INSERT INTO t VALUES (1), (-9223372036854775808)")));
        QVERIFY(query.prepare(QStringLiteral("SELECT abs(v) FROM t ORDER BY rowid")));
        // One run would not be enough: only the second exec() can meet an error left over from the
        // first run.
        for (int run = 0; run < 2; ++run) {
            QVERIFY(query.exec());
            QVERIFY(query.next());
            QCOMPARE(query.value(0), QVariant(qlonglong(1)));
            QVERIFY(!query.next());
            QVERIFY2(log.text().contains(QStringLiteral("integer overflow")), qPrintable(log.text()));
        }
        // sqlite3_reset() returns the error of the last step again, so a reset that reported it
        // would log the same overflow a second time under another heading.
        QVERIFY2(!log.text().contains(QStringLiteral("Error in reset query")),
                 qPrintable(log.text()));
        QVERIFY2(!log.text().contains(QStringLiteral("Error in execute query")),
                 qPrintable(log.text()));
    }

    void writesReturnNoRows()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (v)")));
        QVERIFY(query.exec(QStringLiteral("UPDATE t SET v = 1")));
        // The UPDATE succeeds although the table is empty. Asking a finished write for a row is a
        // plain false and not an error, so the log has to stay empty.
        QVERIFY(!query.next());
        QVERIFY(log.text().isEmpty());
    }

    void binding_data()
    {
        // storedType is what SQLite's typeof() reports for the bound value, and readBack is what
        // value() returns. They are separate columns because a value may come back as another
        // type: a bool is stored as the text "true" or "false".
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("storedType");
        QTest::addColumn<QVariant>("readBack");
        QTest::newRow("true") << QVariant(true) << "text" << QVariant(QStringLiteral("true"));
        QTest::newRow("false") << QVariant(false) << "text" << QVariant(QStringLiteral("false"));
        QTest::newRow("int") << QVariant(-42) << "integer" << QVariant(qlonglong(-42));
        // 3000000000 is above 2147483647, so it has to be bound as a 64-bit integer. Squeezed into
        // a signed 32-bit one it would read back as -1294967296.
        QTest::newRow("uint past 2^31") << QVariant(uint(3000000000u)) << "integer" << QVariant(qlonglong(3000000000LL));
        QTest::newRow("qlonglong") << QVariant(qlonglong(1) << 40) << "integer" << QVariant(qlonglong(1) << 40);
        QTest::newRow("qulonglong") << QVariant(qulonglong(5000000000ULL)) << "integer" << QVariant(qlonglong(5000000000LL));
        QTest::newRow("double") << QVariant(2.5) << "real" << QVariant(2.5);
        QTest::newRow("float") << QVariant(0.5f) << "real" << QVariant(0.5);
        QTest::newRow("string") << QVariant(QStringLiteral("Grüße 🙂")) << "text" << QVariant(QStringLiteral("Grüße 🙂"));
        QTest::newRow("empty string") << QVariant(QString(QLatin1String(""))) << "text" << QVariant(QString(QLatin1String("")));
        // The explicit length of 3 keeps the zero byte and the b after it. Binding by a terminator
        // would store only the first byte.
        QTest::newRow("bytes") << QVariant(QByteArray("a\0b", 3)) << "blob" << QVariant(QByteArray("a\0b", 3));
        QTest::newRow("null") << QVariant() << "null" << QVariant();
        // A fixed UTC time keeps the expected text independent of the machine's time zone:
        // 2018-05-04T10:20:30.000Z.
        const QDateTime when(QDate(2018, 5, 4), QTime(10, 20, 30), Qt::UTC);
        QTest::newRow("date-time") << QVariant(when) << "text" << QVariant(when.toString(Qt::ISODateWithMs));
    }

    void binding()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, storedType);
        QFETCH(QVariant, readBack);
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        // A name used twice is one parameter in SQLite, so a single bind fills both columns and
        // typeof() sees the same value that is read back.
        QVERIFY(query.prepare(QStringLiteral("SELECT :v, typeof(:v)")));
        QVERIFY(query.bindValue(":v", value));
        QCOMPARE(query.boundValue(0), value);
        QVERIFY(query.exec());
        QVERIFY(query.next());
        QCOMPARE(query.value(1).toString(), storedType);
        QCOMPARE(query.value(0), readBack);
    }

    void bindingMistakes()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(!query.bindValue(0, 1));
        QVERIFY(query.prepare(QStringLiteral("SELECT :a")));
        QVERIFY(!query.bindValue(":b", 1));
        QVERIFY(query.bindValue(":a", 7));
        // A type outside the binding table fails and keeps the old value.
        QVERIFY(!query.bindValue(":a", QDate(2020, 1, 1)));
        QCOMPARE(query.boundValue(0), QVariant(7));
        // Only index 0 exists here. An index past the end gives a null value and a log entry.
        QVERIFY(query.boundValue(5).isNull());
        const QString text = log.text();
        QVERIFY(text.contains(QStringLiteral("Error in bind value no statement prepared")));
        QVERIFY(text.contains(QStringLiteral("Error in bind value no such placeholder : placeholder ':b' in query 'SELECT :a'")));
        QVERIFY(text.contains(QStringLiteral("Error in get bound value variable index out of range : SELECT :a")));
    }

    void rebindingInTheMiddleOfRows()
    {
        SqliteDatabase::Pointer db = memoryDatabase();
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE t (v INTEGER)")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO t VALUES (1), (2), (3)")));
        SqliteQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("SELECT v FROM t WHERE v >= :min ORDER BY v")));
        QVERIFY(query.bindValue(":min", 1));
        QVERIFY(query.exec());
        QVERIFY(query.next());
        // The statement still stands on a row here, and SQLite refuses to bind to a statement that
        // has been stepped but not reset. The bind must therefore reset it first. With the minimum
        // now 3, the rows 1 and 2 drop out and a single row is left.
        QVERIFY(query.bindValue(":min", 3));
        QVERIFY(query.exec());
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toInt(), 3);
        QVERIFY(!query.next());
    }

    void values()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT NULL AS empty, 'ab' || char(0) || 'cd' AS zero, 1.5 AS real")));
        QVERIFY(query.value(0).isNull()); // before next(): no row yet
        QVERIFY(query.next());
        QVERIFY(!query.value(0).isValid());
        // The stored text has five characters, but reading it stops at the zero character, leaving
        // "ab".
        QCOMPARE(query.value(1), QVariant(QStringLiteral("ab")));
        QCOMPARE(query.value(2), QVariant(1.5));
        QCOMPARE(query.columnCount(), 3);
        QCOMPARE(query.columnName(1), QStringLiteral("zero"));
        // Column names are matched without regard to case, so "REAL" finds the column named real
        // at index 2. An unknown name gives -1.
        QCOMPARE(SqliteUtils::columnIndex(&query, QStringLiteral("REAL")), 2);
        QCOMPARE(SqliteUtils::columnIndex(&query, QStringLiteral("missing")), -1);
        QVERIFY(log.text().contains(QStringLiteral("Error in read result value no result available")));
    }

    // The typed reads and the row copy give what value() gives, for every
    // kind of stored value.
    void typedReadsMatchValue_data()
    {
        // expression is SQL pasted into a SELECT. ascii tells whether asciiText() must accept the
        // value: that takes stored text made of ASCII characters with no zero among them. Numbers
        // and blobs are refused even where their content would look like ASCII.
        QTest::addColumn<QString>("expression");
        QTest::addColumn<bool>("ascii");

        QTest::newRow("null") << "NULL" << false;
        QTest::newRow("integer") << "42" << false;
        QTest::newRow("negative") << "-7" << false;
        QTest::newRow("past 32 bits") << "12345678901234" << false;
        QTest::newRow("real") << "2.75" << false;
        QTest::newRow("ascii text") << "'DocumentAuthor'" << true;
        QTest::newRow("empty text") << "''" << true;
        QTest::newRow("number as text") << "'17'" << true;
        QTest::newRow("word true") << "'true'" << true;
        QTest::newRow("word false") << "'false'" << true;
        // QVariant::toBool() ignores case for the word false, so boolValue() has to do so too.
        QTest::newRow("word false in capitals") << "'FALSE'" << true;
        QTest::newRow("zero as text") << "'0'" << true;
        QTest::newRow("zero") << "0" << false;
        QTest::newRow("zero real") << "0.0" << false;
        QTest::newRow("non-ASCII text") << "'Überblick 日本'" << false;
        QTest::newRow("text with a NUL") << "'cut' || char(0) || 'off'" << false;
        QTest::newRow("long ASCII text") << "'A study of typical record number 7'" << true;
        // Fifteen ASCII letters come first, so the first byte above 127 is at offset 15. A scan
        // that takes several bytes at a time must still find it there, and the zero at offset 10
        // in the next row.
        QTest::newRow("non-ASCII past a word") << "'abcdefghijklmnoü'" << false;
        QTest::newRow("NUL past a word") << "'abcdefghij' || char(0) || 'klmnop'" << false;
        QTest::newRow("high byte in a word") << "'abcdefgh' || char(255) || 'ijklmnop'" << false;
        QTest::newRow("blob") << "x'6162ff'" << false;
        QTest::newRow("empty blob") << "x''" << false;
    }

    void typedReadsMatchValue()
    {
        QFETCH(QString, expression);
        QFETCH(bool, ascii);

        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        // The constant in column 0 puts the tested value at index 1, so a read that ignored its
        // column index would show up.
        QVERIFY(query.exec(QStringLiteral("SELECT 1, %1").arg(expression)));
        QVERIFY(query.next());
        const QVariant value = query.value(1);
        // All reads are repeated on the same row, first without and then with a RowLock held until
        // the end of the pass. The results must not depend on the lock.
        for (const bool locked : {false, true}) {
            std::unique_ptr<SqliteQuery::RowLock> lock(locked ? new SqliteQuery::RowLock(query)
                                                              : nullptr);
            QCOMPARE(query.intValue(1), value.toInt());
            QCOMPARE(query.boolValue(1), value.toBool());
            const QString text = query.stringValue(1);
            QCOMPARE(text, value.toString());
            // QString treats a null and an empty string as equal, so nullness needs its own
            // comparison.
            QCOMPARE(text.isNull(), value.toString().isNull());
            const char *bytes = nullptr;
            int size = -1;
            QCOMPARE(query.asciiText(1, &bytes, &size), ascii);
            if (ascii)
                QCOMPARE(QString::fromLatin1(bytes, size), value.toString());

            SqliteStoredValues stored;
            query.copyValues(0, 2, &stored);
            QCOMPARE(stored.size(), 2);
            // Null for an SQL NULL only, not for an empty blob.
            QCOMPARE(stored.isNull(1), !value.isValid());
            SqliteStoredValues::Reader reader(stored);
            QCOMPARE(reader.value(), query.value(0));
            reader.next();
            QCOMPARE(reader.isNull(), !value.isValid());
            // QVariant may compare two numbers of different types as equal, so the type is checked
            // separately from the value.
            QCOMPARE(reader.value().userType(), value.userType());
            QCOMPARE(reader.value(), value);
            reader.next();
            QVERIFY(reader.atEnd());
        }
    }

    // Rows of mixed columns copied one after the other read back in their
    // order: the NULLs and empty blobs between them (which keep no entry of
    // their own) shift no later value.
    void storedRowsReadBackInOrder()
    {
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.exec(QStringLiteral(
                "SELECT NULL, 1, 'a', x'', 2.5 UNION ALL SELECT 'b', NULL, NULL, x'ff', NULL "
                "UNION ALL SELECT x'', x'', 'Überblick', -3, NULL UNION ALL "
                "SELECT NULL, NULL, NULL, NULL, 'last'")));
        // Declared outside the loop because copyValues() appends: four rows of five columns end up
        // as 20 values in one sequence.
        SqliteStoredValues stored;
        QVariantList expected;
        while (query.next()) {
            query.copyValues(0, 5, &stored);
            for (int column = 0; column < 5; ++column)
                expected.append(query.value(column));
        }
        QCOMPARE(stored.size(), expected.size());
        SqliteStoredValues::Reader reader(stored);
        // The reader moves forward one value at a time, while stored.isNull() looks up a position
        // directly. Both must agree at every index. In the first row, for example, the NULL at
        // position 0 must not stop position 1 from reading as 1.
        for (int at = 0; at < expected.size(); ++at, reader.next()) {
            QVERIFY(!reader.atEnd());
            QCOMPARE(stored.isNull(at), !expected.at(at).isValid());
            QCOMPARE(reader.isNull(), !expected.at(at).isValid());
            QCOMPARE(reader.value().userType(), expected.at(at).userType());
            QCOMPARE(reader.value(), expected.at(at));
        }
        QVERIFY(reader.atEnd());
    }

    void typedReadsOutsideARow()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        // Prepared but not executed, so there is no row. Typed reads then fall back to 0, false or
        // a null string.
        QVERIFY(query.prepare(QStringLiteral("SELECT 'a'")));
        const char *bytes = nullptr;
        int size = 0;
        QVERIFY(!query.asciiText(0, &bytes, &size));
        QCOMPARE(query.intValue(0), 0);
        QVERIFY(!query.boolValue(0));
        QVERIFY(query.stringValue(0).isNull());
        SqliteStoredValues stored;
        query.copyValues(0, 1, &stored);
        // The copy still adds one entry for the requested column, a null, so positions stay
        // aligned with the column count asked for.
        QCOMPARE(stored.size(), 1);
        QVERIFY(stored.isNull(0));
        QVERIFY(log.text().contains(QStringLiteral("no result available")));
    }

    void failedPrepareKeepsThePreviousText()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.prepare(QStringLiteral("SELECT 1")));
        QVERIFY(!query.prepare(QStringLiteral("SELEC 2")));
        // The failed prepare leaves the old text but no usable statement. currentQuery() returning
        // a query therefore does not mean that exec() will run it, and the execute error names the
        // old text.
        QCOMPARE(query.currentQuery(), QStringLiteral("SELECT 1"));
        QVERIFY(!query.exec());
        const QString text = log.text();
        QVERIFY(text.contains(QStringLiteral("Error in prepare query near \"SELEC\": syntax error : SELEC 2")));
        QVERIFY(text.contains(QStringLiteral("Error in execute query query not prepared : SELECT 1")));
    }

    void autoTransactionStatements_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("automatic");
        QTest::newRow("insert") << "INSERT INTO t VALUES (1)" << true;
        QTest::newRow("lower case") << "delete from t" << true;
        QTest::newRow("update") << "Update t SET v = 1" << true;
        // The keyword is matched at the very start of the text, in any case, so one leading space
        // is enough to make the answer false.
        QTest::newRow("leading space") << " INSERT INTO t VALUES (1)" << false;
        QTest::newRow("select") << "SELECT 1" << false;
    }

    void autoTransactionStatements()
    {
        QFETCH(QString, sql);
        QFETCH(bool, automatic);
        QCOMPARE(SqliteQuery::isAutoTransactionQuery(sql), automatic);
    }

    void lastInsertAndChanges()
    {
        SqliteDatabase::Pointer db = memoryDatabase();
        SqliteQuery query(db);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, v)")));
        QVERIFY(query.exec(QStringLiteral("INSERT INTO t (v) VALUES (1), (2)")));
        // One INSERT adds two rows with ids 1 and 2, and the id reported is that of the last.
        QCOMPARE(db->lastInsertRowId(), qint64(2));
        QVERIFY(query.exec(QStringLiteral("UPDATE t SET v = 3")));
        QCOMPARE(db->lastQueryRowsModified(), 2);
        QVERIFY(query.exec(QStringLiteral("SELECT * FROM t")));
        // SQLite's own change counter is left untouched by a SELECT and would still say 2, so the
        // 0 has to come from the wrapper.
        QCOMPARE(db->lastQueryRowsModified(), 0);
    }
};

// The generated moc code is included after this because a Q_OBJECT class defined in a .cpp file
// needs it compiled where the class is visible.
CORVANTA_TEST_CLASS(SqliteQueryTest)
#include "tst_SqliteQuery.moc"
