/*
 * Alters tables through SqliteTableSchemaModifier and reads the outcome back from SQLite itself. A
 * modifier works in sessions: begin() loads one table, the edits change only the modifier's
 * picture of it, and then finish() writes the new table or abort() drops the edits. Each test
 * opens its own LibraryTestDatabase, so schema changes stay within it. Many checks compare the
 * stored CREATE TABLE text, since it shows column order, flags and keys at once; others query the
 * rows to see that the data came along.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/SqliteTableSchemaModifier.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QtTest>

using Modifier = SqliteTableSchemaModifier;

namespace {

// Returns the statement as SQLite stores it. The type filter matters because sqlite_master also
// has rows for indexes. The table name is pasted in unescaped, so it must not contain a single
// quote.
QString createText(const LibraryTestDatabase &library, const QString &table)
{
    return library
            .one(QStringLiteral(
                         "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = '%1'")
                         .arg(table))
            .toString();
}

} // namespace

class SqliteTableSchemaModifierTest : public QObject
{
    Q_OBJECT

private slots:
    // An AUTOINCREMENT table keeps its highest id ever used in sqlite_sequence, apart from its
    // rows. Rebuilding the table must carry over that counter as well as the ids and the index.
    void insertedColumnKeepsIdsAndCounter()
    {
        LibraryTestDatabase library;
        // Groups as it was before it had isOwner.
        QVERIFY(library.exec(QStringLiteral("DROP TABLE Groups")));
        QVERIFY(library.exec(QStringLiteral(
                "CREATE TABLE Groups (id INTEGER PRIMARY KEY AUTOINCREMENT, remoteId INTEGER, "
                "remoteUuid VARCHAR UNIQUE NULL, name VARCHAR, groupType VARCHAR NOT NULL, status "
                "VARCHAR NOT NULL, access VARCHAR NOT NULL, syncPolicy VARCHAR NOT NULL, "
                "downloadFilesPolicy INTEGER NOT NULL, uploadFilesPolicy INTEGER NOT NULL, "
                "publicUrl VARCHAR, isReadOnly BOOLEAN NOT NULL, isPrivate BOOLEAN NOT NULL)")));
        QVERIFY(library.exec(QStringLiteral("CREATE INDEX Groups_NameIndex ON Groups(name)")));
        // The ids leave a gap on purpose. Once 7 and 8 are deleted the largest id is 3 while the
        // counter stays at 8, so a counter worked out afresh from the rows would be noticed.
        for (int id : {1, 2, 3, 7, 8})
            QVERIFY(library.exec(
                    QStringLiteral(
                            "INSERT INTO Groups (id, name, groupType, status, access, syncPolicy, "
                            "downloadFilesPolicy, uploadFilesPolicy, isReadOnly, isPrivate) VALUES "
                            "(%1, 'g', 'SharedGroupType', 'ObjectUnchanged', 'PrivateAccess', "
                            "'SyncAllFiles', 'true', 'true', 'false', 'true')")
                            .arg(id)));
        QVERIFY(library.exec(QStringLiteral("DELETE FROM Groups WHERE id >= 7")));
        QCOMPARE(
                library.one(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Groups'"))
                        .toInt(),
                8);

        Modifier modifier;
        modifier.begin(library.db, QStringLiteral("Groups"));
        QVERIFY(!modifier.hasColumn(QStringLiteral("isOwner")));
        QCOMPARE(modifier.columnFlags(QStringLiteral("id")),
                 Modifier::ColumnFlags(Modifier::PrimaryKey | Modifier::AutoIncrement));
        // The column is declared "UNIQUE NULL"; the explicit NULL adds no flag.
        QCOMPARE(modifier.columnFlags(QStringLiteral("remoteUuid")),
                 Modifier::ColumnFlags(Modifier::Unique));
        // The last argument is an SQL expression, hence the inner quotes. It supplies the value
        // for rows that already exist.
        modifier.insertColumnAfter(QStringLiteral("publicUrl"), QStringLiteral("isOwner"),
                                   QStringLiteral("BOOL"), Modifier::NotNull,
                                   QStringLiteral("'false'"));
        modifier.finish();

        const QString sql = createText(library, QStringLiteral("Groups"));
        QVERIFY2(sql.contains(QStringLiteral("id INTEGER PRIMARY KEY AUTOINCREMENT, ")),
                 qPrintable(sql));
        // The new column stands right after publicUrl and has no DEFAULT clause: the given value
        // fills old rows only, so later inserts must name isOwner, as the one below does.
        QVERIFY2(sql.contains(QStringLiteral(
                         "publicUrl VARCHAR, isOwner BOOL NOT NULL, isReadOnly BOOLEAN NOT NULL")),
                 qPrintable(sql));
        QVERIFY(sql.contains(QStringLiteral("remoteUuid VARCHAR UNIQUE")));
        QCOMPARE(library.one(QStringLiteral("SELECT group_concat(id) FROM Groups")).toString(),
                 QStringLiteral("1,2,3"));
        QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM Groups WHERE isOwner = 'false'"))
                         .toInt(),
                 3);
        QCOMPARE(
                library.one(QStringLiteral("SELECT seq FROM sqlite_sequence WHERE name = 'Groups'"))
                        .toInt(),
                8);
        // SQLite drops a table's indexes together with the table, so a rebuild has to create them
        // again, under the same name and on the final table.
        QVERIFY(!library.one(QStringLiteral("SELECT name FROM sqlite_master WHERE name = "
                                            "'Groups_NameIndex' AND tbl_name = 'Groups'"))
                         .isNull());
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Groups (name, groupType, status, access, syncPolicy, "
                "downloadFilesPolicy, uploadFilesPolicy, isOwner, isReadOnly, isPrivate) VALUES "
                "('new', 'SharedGroupType', 'ObjectUnchanged', 'PrivateAccess', 'SyncAllFiles', "
                "'true', 'true', 'true', 'false', 'true')")));
        // The next id is the counter plus one, 8 + 1 = 9. With a lost counter it would be 4 and
        // ids once used would return.
        QCOMPARE(library.one(QStringLiteral("SELECT MAX(id) FROM Groups")).toInt(), 9);
    }

    // SQLite accepts only one PRIMARY KEY per table, so a key over two columns can't be written as
    // a flag on each of them. It has to come back as a clause of the table.
    void compoundKeyComesBackAsTableKey()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(
                QStringLiteral("CREATE TABLE OldRemote (documentId INTEGER, remoteId INTEGER, "
                               "groupId INTEGER NOT NULL, PRIMARY KEY(documentId,remoteId))")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO OldRemote VALUES (1, 10, 0), (2, 20, 0)")));
        Modifier modifier;
        modifier.begin(library.db, QStringLiteral("OldRemote"));
        // groupId is the last column, so the new one must go between it and the key clause; SQLite
        // wants table constraints after all columns.
        modifier.insertColumnAfter(QStringLiteral("groupId"), QStringLiteral("status"),
                                   QStringLiteral("VARCHAR"), Modifier::NotNull,
                                   QStringLiteral("'ObjectUnchanged'"));
        modifier.finish();
        // Compares the whole statement, so a key repeated on a column would show. The quoted table
        // name is the form SQLite stores after a table is renamed.
        QCOMPARE(createText(library, QStringLiteral("OldRemote")),
                 QStringLiteral("CREATE TABLE \"OldRemote\" (documentId INTEGER, remoteId INTEGER, "
                                "groupId INTEGER NOT NULL, status VARCHAR NOT NULL, PRIMARY "
                                "KEY(documentId,remoteId))"));
        QCOMPARE(library.count(QStringLiteral("OldRemote")), 2);
    }

    void readsTheTableRowNotAnIndexRow()
    {
        LibraryTestDatabase library;
        // The compound key and the UNIQUE column each make SQLite add an automatic index. With
        // Pairs_C that gives several rows in sqlite_master whose tbl_name is Pairs.
        QVERIFY(library.exec(QStringLiteral("CREATE TABLE Pairs (a INTEGER NOT NULL, b INTEGER NOT "
                                            "NULL, c VARCHAR UNIQUE, PRIMARY KEY(a,b))")));
        QVERIFY(library.exec(QStringLiteral("CREATE INDEX Pairs_C ON Pairs(c)")));
        QVERIFY(library.exec(QStringLiteral("INSERT INTO Pairs VALUES (1, 2, 'x')")));
        // The table's row behind its index rows: a lookup by tbl_name alone
        // would then read an index row.
        QVERIFY(library.exec(QStringLiteral("PRAGMA writable_schema = ON")));
        // SQLite refuses direct writes to sqlite_master unless writable_schema is on. The high
        // rowid moves the table's row behind those of its indexes.
        QVERIFY(library.exec(
                QStringLiteral("UPDATE sqlite_master SET rowid = 1000 WHERE name = 'Pairs'")));
        QVERIFY(library.exec(QStringLiteral("PRAGMA writable_schema = OFF")));
        // Makes sure the setup worked: if this lookup still met the table's row first, the rest of
        // the test would prove nothing.
        QVERIFY(library.one(QStringLiteral(
                                    "SELECT type FROM sqlite_master WHERE tbl_name = 'Pairs'"))
                        .toString()
                != QLatin1String("table"));

        // Created before the modifier, so it records everything logged from begin() to finish().
        LogCapture log;
        Modifier modifier;
        modifier.begin(library.db, QStringLiteral("Pairs"));
        // Unique alone is expected: the key belongs to a and b and must not rub off on c.
        QCOMPARE(modifier.columnFlags(QStringLiteral("c")),
                 Modifier::ColumnFlags(Modifier::Unique));
        modifier.removeColumn(QStringLiteral("c"));
        // Positions count from zero. After the removal a is 0 and b is 1, so 2 puts c back at the
        // end.
        modifier.insertColumn(2, QStringLiteral("c"), QStringLiteral("VARCHAR"), Modifier::Unique,
                              QStringLiteral("'y'"));
        modifier.finish();
        QVERIFY(!log.text().contains(QStringLiteral("Could not find extra attributes")));
        // Joins the three values of the single row: 1, 2 and the fill value. A result of "12x"
        // would mean that the removed column's old data had been copied into the new one.
        QCOMPARE(library.one(QStringLiteral("SELECT a || b || c FROM Pairs")).toString(),
                 QStringLiteral("12y"));
        QCOMPARE(createText(library, QStringLiteral("Pairs")),
                 QStringLiteral("CREATE TABLE \"Pairs\" (a INTEGER NOT NULL, b INTEGER NOT NULL, c "
                                "VARCHAR UNIQUE, PRIMARY KEY(a,b))"));
    }

    // Covers both ways to leave a session without saving: abort(), which must be silent, and plain
    // destruction, which must log a message. Neither may touch the table.
    void abortLeavesTheDatabaseAlone()
    {
        LibraryTestDatabase library;
        const QString before = createText(library, QStringLiteral("Folders"));
        {
            LogCapture log;
            Modifier modifier;
            modifier.begin(library.db, QStringLiteral("Folders"));
            modifier.removeColumn(QStringLiteral("description"));
            modifier.renameColumn(QStringLiteral("name"), QStringLiteral("title"));
            modifier.abort();
            QCOMPARE(createText(library, QStringLiteral("Folders")), before);
            // The edits are gone from the modifier too, not just kept out of the database.
            QVERIFY(!modifier.hasColumn(QStringLiteral("title")));
            QVERIFY(log.text().isEmpty());
        }
        // Declared outside the inner block so that it outlives the modifier and can catch what the
        // destructor logs.
        LogCapture log;
        {
            Modifier modifier;
            // Neither finish() nor abort() follows, so the session is still open when the block
            // ends.
            modifier.begin(library.db, QStringLiteral("Folders"));
        }
        QVERIFY(log.text().contains(
                QStringLiteral("SQLiteTableSchemaModifier destroyed before changes were saved")));
        QCOMPARE(createText(library, QStringLiteral("Folders")), before);
    }

    void editsOfMissingColumnsThrow()
    {
        LibraryTestDatabase library;
        Modifier modifier;
        modifier.begin(library.db, QStringLiteral("Files"));
        QVERIFY_EXCEPTION_THROWN(modifier.removeColumn(QStringLiteral("nothing")),
                                 Modifier::ModifyException);
        QVERIFY_EXCEPTION_THROWN(
                modifier.insertColumnAfter(QStringLiteral("nothing"), QStringLiteral("x"),
                                           QStringLiteral("INT"), Modifier::ColumnFlags(),
                                           QStringLiteral("0")),
                Modifier::ModifyException);
        // QVERIFY_EXCEPTION_THROWN checks the type only. Catching by hand gives access to the
        // message, and QFAIL covers the case where nothing is thrown.
        try {
            modifier.changeColumnFlags(QStringLiteral("nothing"), Modifier::NotNull);
            QFAIL("no exception");
        } catch (const Modifier::ModifyException &exception) {
            QCOMPARE(exception.error(),
                     QStringLiteral(
                             "Could not change column flags for non-existent column nothing"));
        }
        // The failed edits left the column list as it was: localUrl is still the second column, at
        // index 1.
        QCOMPARE(modifier.indexOf(QStringLiteral("localUrl")), 1);
        // Closes the session, since destroying a modifier with one open logs a message.
        modifier.abort();
    }

    void renameAndUniqueConstraint()
    {
        LibraryTestDatabase library;
        QVERIFY(library.exec(QStringLiteral(
                "CREATE TABLE Plain (id INTEGER PRIMARY KEY, uuid VARCHAR, a VARCHAR)")));
        // Both rows may share 'u1' for now because uuid has no constraint yet.
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Plain VALUES (1, 'u1', 'x'), (2, 'u1', 'y')")));
        Modifier modifier;
        modifier.begin(library.db, QStringLiteral("Plain"));
        modifier.renameColumn(QStringLiteral("a"), QStringLiteral("b"));
        modifier.changeColumnFlags(QStringLiteral("uuid"), Modifier::NotNull | Modifier::Unique);
        // The duplicate uuid breaks the new constraint: the copy fails.
        QVERIFY_EXCEPTION_THROWN(modifier.finish(), ExceptionSqlQuery::Exception);
        // Ends the failed session so that the same modifier can begin again.
        modifier.abort();

        // finish() copies into a table named with the prefix New, and after the failed copy that
        // table is still there. It is dropped here to free the name for the second attempt.
        QVERIFY(library.exec(QStringLiteral("DROP TABLE NewPlain")));
        // Plain itself survived the failure with its rows. Changing one uuid removes the
        // duplicate, and the same edits can then succeed.
        QVERIFY(library.exec(QStringLiteral("UPDATE Plain SET uuid = 'u2' WHERE id = 2")));
        modifier.begin(library.db, QStringLiteral("Plain"));
        // The column is still called a, since the first rename was never saved; the edits have to
        // be made again.
        modifier.renameColumn(QStringLiteral("a"), QStringLiteral("b"));
        modifier.changeColumnFlags(QStringLiteral("uuid"), Modifier::NotNull | Modifier::Unique);
        modifier.finish();
        QCOMPARE(createText(library, QStringLiteral("Plain")),
                 QStringLiteral("CREATE TABLE \"Plain\" (id INTEGER PRIMARY KEY, uuid VARCHAR NOT "
                                "NULL UNIQUE, b VARCHAR)"));
        // The values of a must arrive under the new name b, in the same rows.
        QCOMPARE(library.one(QStringLiteral("SELECT group_concat(b) FROM Plain")).toString(),
                 QStringLiteral("x,y"));
    }

    void definitionText()
    {
        // The text follows a fixed order, whatever the order in which the flags are combined here.
        QCOMPARE(Modifier::attributesToString(Modifier::AutoIncrement | Modifier::Unique
                                              | Modifier::NotNull | Modifier::PrimaryKey),
                 QStringLiteral("PRIMARY KEY NOT NULL UNIQUE AUTOINCREMENT"));
        QCOMPARE(Modifier::stringToAttributes(QStringLiteral("NOT NULL UNIQUE")),
                 Modifier::ColumnFlags(Modifier::NotNull | Modifier::Unique));
        QCOMPARE(Modifier::getCompoundPrimaryKeyColumns(
                         QStringLiteral("CREATE TABLE t (a, b, PRIMARY KEY(a,b))")),
                 (QStringList {"a", "b"}));
        // Inner pairs are skipped: the brace at index 4 closes the one at 2, so the match for
        // index 0 is at 6.
        QCOMPARE(Modifier::findMatchingBrace(QStringLiteral("(a(b)c)"), 0, QLatin1Char('('),
                                             QLatin1Char(')')),
                 6);
        // An opening brace that is never closed gives -1, which callers must check before using
        // the result as a position.
        QCOMPARE(Modifier::findMatchingBrace(QStringLiteral("(a"), 0, QLatin1Char('('),
                                             QLatin1Char(')')),
                 -1);
    }
};

CORVANTA_TEST_CLASS(SqliteTableSchemaModifierTest)
#include "tst_SqliteTableSchemaModifier.moc"
