/*
 * Runs statements through ExceptionSqlQueryToLog against a test library database and checks what
 * reaches the log. Each test prepares its tables through LibraryTestDatabase, opens a LogCapture,
 * executes statements and then searches the captured text line by line. The expected behaviour is
 * one "modified N rows" line for a statement that changed rows, one line for each bound value with
 * secrets masked, and an exception without such a line when the statement fails.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/ExceptionSqlQueryToLog.h"

#include <QtTest>

class ExceptionSqlQueryToLogTest : public QObject
{
    Q_OBJECT

private:
    // Splitting into lines lets a test count log entries as well as find them; matching is by
    // case-sensitive substring, and an empty list means no line matched.
    static QStringList linesWith(const QString &text, const QString &part)
    {
        QStringList found;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            if (line.contains(part))
                found.append(line);
        }
        return found;
    }

private slots:
    void logsOnlyStatementsThatChangedRows()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("CREATE TABLE RunsSinceLastCleanup (time DATETIME NOT NULL)")));
        ExceptionSqlQueryToLog query(library.db);
        {
            // The inner scope ends this capture before the next one starts, so the emptiness check
            // covers just the DELETE on an empty table and the SELECT.
            LogCapture log;
            QVERIFY(query.exec(QStringLiteral("DELETE FROM RunsSinceLastCleanup")));
            QVERIFY(query.exec(QStringLiteral("SELECT * FROM Documents")));
            QVERIFY(log.text().isEmpty());
        }
        // Three inserted rows give the count expected in the message below, "modified 3 rows".
        for (int run = 0; run < 3; ++run)
            QVERIFY(library.exec(
                    QStringLiteral("INSERT INTO RunsSinceLastCleanup VALUES (%1)").arg(run)));
        LogCapture log;
        QVERIFY(query.exec(QStringLiteral("DELETE FROM RunsSinceLastCleanup")));
        const QStringList lines
                = linesWith(log.text(), QStringLiteral("DELETE FROM RunsSinceLastCleanup"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().contains(
                         QStringLiteral("query DELETE FROM RunsSinceLastCleanup modified 3 rows")),
                 qPrintable(lines.first()));
        // The statement had no placeholders, so no bound value lines may follow it.
        QVERIFY(linesWith(log.text(), QStringLiteral("boundValue[")).isEmpty());
    }

    void logsBoundValuesMaskingSecrets()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (7, '{old}')")));
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Settings (key, value) VALUES ('refreshToken', 'old-secret')")));
        ExceptionSqlQueryToLog query(library.db);
        LogCapture log;
        QVERIFY(query.prepare(QStringLiteral("UPDATE %1 SET uuid = :uuid WHERE id = :id")
                                      .arg(QStringLiteral("Documents"))));
        query.bindValue(":uuid", QStringLiteral("{new}"));
        query.bindValue(":id", 7);
        QVERIFY(query.exec());
        // No row has the key 'nothing', so this changes 0 rows. Its literal contains "new-secret",
        // which the search at the end would find if the statement were logged.
        QVERIFY(query.exec(QStringLiteral(
                "UPDATE Settings SET value = 'new-secret-text' WHERE key = 'nothing'")));
        query.prepare(QStringLiteral("UPDATE Settings SET value = :value WHERE key = :key"));
        query.bindValue(":value", QStringLiteral("new-secret"));
        query.bindValue(":key", QStringLiteral("refreshToken"));
        QVERIFY(query.exec());

        const QString text = log.text();
        const QStringList bound = linesWith(text, QStringLiteral("boundValue["));
        // Two prepared updates with two values each give four lines, in placeholder order: uuid,
        // id, value, key.
        QCOMPARE(bound.size(), 4);
        QVERIFY2(bound.at(0).contains(QStringLiteral("boundValue[ 0 ] =  {new}")),
                 qPrintable(bound.at(0)));
        QVERIFY2(bound.at(1).contains(QStringLiteral("boundValue[ 1 ] =  7")),
                 qPrintable(bound.at(1)));
        // The setting's value is masked while its key, checked next, stays readable.
        QVERIFY2(bound.at(2).contains(QStringLiteral("<hidden>")), qPrintable(bound.at(2)));
        QVERIFY(bound.at(3).contains(QStringLiteral("refreshToken")));
        QVERIFY(!text.contains(QStringLiteral("new-secret")));
        // The Documents update and the refreshToken update changed one row each; the update that
        // matched nothing adds no line.
        QCOMPARE(linesWith(text, QStringLiteral("modified 1 rows")).size(), 2);
    }

    void failingStatementThrowsWithoutLogging()
    {
        LibraryTestDatabase library;
        ExceptionSqlQueryToLog query(library.db);
        LogCapture log;
        bool thrown = false;
        try {
            // The NULL uuid breaks a NOT NULL constraint, so control should leave through the
            // exception; the flag catches the case where exec returns normally.
            query.exec(QStringLiteral("INSERT INTO Documents (id, uuid) VALUES (1, NULL)"));
        } catch (const ExceptionSqlQuery::Exception &exception) {
            thrown = true;
            QVERIFY(exception.error().contains(QStringLiteral("NOT NULL")));
            QVERIFY(exception.query.startsWith(QStringLiteral("INSERT INTO Documents")));
        }
        QVERIFY(thrown);
        QVERIFY2(!log.text().contains(QStringLiteral("modified")), qPrintable(log.text()));
    }
};

CORVANTA_TEST_CLASS(ExceptionSqlQueryToLogTest)
#include "tst_ExceptionSqlQueryToLog.moc"
