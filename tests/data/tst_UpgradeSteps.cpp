/*
 * Runs the upgrade steps of a library on SQLite databases made from a version 4 fixture and checks
 * the rows, columns and indexes they leave. Most tests follow one path: a fresh
 * UpgradeFixtureDatabase is brought to the version before the step under test, changed with plain
 * SQL, upgraded further and read back as strings. standardVersions() tells which steps a run
 * should use, and execAll() applies a case's list of statements. Where a LogCapture is used, it is
 * created after the preparation, so the messages searched come from the upgrade under test.
 * Settings are shared by the whole process, so tests that touch them tidy up at their end.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/UpgradeDriverRun.h"
#include "data/UpgradeFixtureDatabase.h"

#include "data/DataCleaner.h"
#include "data/DatabaseUpgradeMethods.h"
#include "data/DatabaseUpgrader.h"
#include "data/Document.h"
#include "data/DocumentMapper.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/ExceptionSqlQuery.h"

#include <QThreadPool>
#include <QtTest>

namespace {

// Lists the standard steps in the range above < version <= upTo, the range an upgrade from above
// to upTo has to run, in the order of the map's keys. With above = 4 and upTo = 8 the result is 5,
// 6, 7, 8. With above equal to upTo it is empty.
QList<int> standardVersions(int above, int upTo)
{
    QList<int> versions;
    for (const int version : DatabaseUpgrader::standardSteps().keys()) {
        if (version > above && version <= upTo)
            versions.append(version);
    }
    return versions;
}

// Runs the statements in the order given and stops at the first that fails. The failed text goes
// to the log, because the QVERIFY around the call can report no more than that false came back. An
// empty list counts as success, which the cases without preparation rely on.
bool execAll(const UpgradeFixtureDatabase &library, const QStringList &statements)
{
    for (const QString &sql : statements) {
        if (!library.exec(sql)) {
            qWarning() << "Statement failed:" << sql;
            return false;
        }
    }
    return true;
}

} // namespace

// The upgrade steps of schema versions 5 to 65, on databases built from the
// committed fixture of version 4 and brought by the real steps to the
// version before the step under test.
class UpgradeStepsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs none of the other test functions when this one fails, so a fixture that cannot
    // be found is reported once and not again by each test.
    void initTestCase()
    {
        Document::initClass();
        QVERIFY(QFile::exists(UpgradeFixtureDatabase::fixturePath("library-v4")));
    }

    // The lists are written by hand, so a step added to or removed from the old range shows up as
    // a difference. The numbers 9, 10 and 15 to 18 have no step. Version 10 still works as a
    // start, because a start is a lower bound and need not be a step. From 29 the range up to 29
    // is empty.
    void oldestStepsRunInVersionOrder_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QList<int>>("oldest");

        QTest::newRow("from 4") << 4 << QList<int> {5,  6,  7,  8,  11, 12, 13, 14, 19, 20,
                                                    21, 22, 23, 24, 25, 26, 27, 28, 29};
        QTest::newRow("from 10") << 10 << QList<int> {11, 12, 13, 14, 19, 20, 21, 22,
                                                      23, 24, 25, 26, 27, 28, 29};
        QTest::newRow("from 29") << 29 << QList<int>();
    }

    // Every standard step above the start runs once, in order; those up to
    // 65 are the real ones and succeed on the database they meet.
    void oldestStepsRunInVersionOrder()
    {
        QFETCH(int, from);
        QFETCH(QList<int>, oldest);

        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        library.upgrade(4, from);

        QList<int> ran;
        DatabaseUpgrader upgrader;
        const DatabaseUpgrader::UpgradeSteps steps = DatabaseUpgrader::standardSteps();
        for (auto it = steps.constBegin(); it != steps.constEnd(); ++it) {
            // Version and step are copied into locals and captured by value, since the lambda runs
            // after this loop has moved on. The list ran is captured by reference and has to live
            // until upgradeSchema() returns.
            const int version = it.key();
            const DatabaseUpgrader::UpgradeStep step = it.value();
            upgrader.addReplaceUpgradeStep(version,
                                           [&ran, version, step](SqliteDatabase::Pointer db) {
                                               ran.append(version);
                                               // Steps above 65 are recorded but not carried out,
                                               // so the order can be followed up to 86 without this
                                               // test depending on what the newer steps need.
                                               if (version <= 65)
                                                   step(db);
                                           });
        }
        upgrader.upgradeSchema(library.db, from, 86);

        // The step of version 87 has been replaced by a recorder too, but the run ends at 86, so
        // 87 must not appear. Comparing whole lists catches a step that is skipped, repeated or
        // out of order.
        QCOMPARE(ran, standardVersions(from, 86));
        // Holds the step map against the hand-written list. Both sides of the comparison above
        // come from the map, so a step lost from it would go unnoticed there.
        QCOMPARE(standardVersions(from, 29), oldest);
    }

    // What a library of version 4 looks like at version 65.
    void version4LibraryAt65()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        // Created before the upgrade so that the search at the end of the test covers the whole
        // chain of steps.
        LogCapture log;
        library.upgrade(4, 65);

        // Folders: autoincrement, web service columns, renamed Zotero folder.
        QCOMPARE(library.columns("Folders"),
                 QStringList({"id", "uuid", "name", "parentId", "access", "syncPolicy",
                              "downloadFilesPolicy", "uploadFilesPolicy", "publicUrl",
                              "description", "creatorName", "creatorProfileUrl"}));
        // In SQL a NULL operand makes the whole || expression NULL. A row that matches its
        // expected text therefore also shows that none of the joined columns is NULL. The same
        // holds for the other joined queries of these tests.
        QCOMPARE(library.strings("SELECT id || '|' || name || '|' || access || '|' || syncPolicy "
                                 "|| '|' || uploadFilesPolicy FROM Folders ORDER BY id"),
                 QStringList({"1|Reading|PrivateAccess|SyncFilesInSelectedCollections|false",
                              "2|Proteins|PrivateAccess|SyncFilesInSelectedCollections|false",
                              "3|Zotero - Zotero Library|PrivateAccess|"
                              "SyncFilesInSelectedCollections|false"}));
        // One more than the highest folder id, 3. AUTOINCREMENT hands out the stored number plus
        // one, so the next folder gets 5 and the id 4 is passed over.
        QCOMPARE(library.one("SELECT seq FROM SQLITE_SEQUENCE WHERE name = 'Folders'").toInt(), 4);
        QCOMPARE(library.columns("RemoteFolders"),
                 QStringList({"folderId", "remoteId", "parentRemoteId", "groupId", "status",
                              "version"}));
        // The personal library's synced folders are sent again.
        QCOMPARE(library.strings("SELECT status FROM RemoteFolders ORDER BY folderId"),
                 QStringList({"ObjectModified", "ObjectModified", "ObjectCreated"}));

        // Attachments: one row per document and hash, local URLs encoded.
        QCOMPARE(
                library.columns("DocumentFiles"),
                QStringList({"documentId", "hash", "remoteUrl", "unlinked", "downloadRestricted"}));
        QCOMPARE(library.strings("SELECT documentId || '|' || hash || '|' || remoteUrl || '|' || "
                                 "unlinked FROM DocumentFiles ORDER BY documentId"),
                 QStringList({"1|a94a8fe5ccb19ba61c4c0873d391e987982fbbd3||false",
                              "2|7c4a8d09ca3762af61e59520943dc26494f8941b||false"}));
        // A blank becomes %20. The '#' of a file name becomes %23, because a bare '#' would start
        // the fragment of the URL and cut the path short.
        QCOMPARE(library.strings("SELECT localUrl FROM Files ORDER BY localUrl"),
                 QStringList({"file:///home/user/Papers/Gene%20notes%20%232.pdf",
                              "file:///home/user/Papers/Protein%20folding.pdf"}));

        // Documents: contributions by name, read from confirmed, Unix times,
        // a uuid that is unique and not null.
        QCOMPARE(library.strings("SELECT contribution FROM DocumentContributors ORDER BY id"),
                 QStringList({"DocumentAuthor", "DocumentAuthor", "DocumentAuthor",
                              "DocumentEditor", "DocumentTranslator", "DocumentAuthor"}));
        // The flag is stored as the words true and false and not as 1 and 0, so SQL that filters
        // on it has to compare with text.
        QCOMPARE(library.strings("SELECT read FROM Documents ORDER BY id"),
                 QStringList({"true", "true", "false"}));
        // typeof() reports how SQLite stored each value, which the declared type of a column does
        // not settle: a date left as text would show up here as text.
        QCOMPARE(library.strings("SELECT typeof(added) || typeof(modified) FROM Documents"),
                 QStringList({"integerinteger", "integerinteger", "integerinteger"}));
        // 1267437600 is 2010-03-01 10:00:00 in UTC. The 14 hours allowed on either side cover the
        // largest offset of a time zone, so the check holds in whichever zone the old text was
        // read.
        const qint64 added = library.one("SELECT added FROM Documents WHERE id = 1").toLongLong();
        QVERIFY2(qAbs(added - 1267437600) <= 14 * 3600, qPrintable(QString::number(added)));
        // The insert has to be refused. It gives both times and a uuid, so that the clash of uuids
        // is what stops it; this means something only as long as a document of the fixture carries
        // the same uuid.
        QVERIFY(!library.exec("INSERT INTO Documents (uuid, added, modified) VALUES "
                              "('{3f2b8c1e-5a4d-4e8f-9b7a-1c2d3e4f5a6b}', 0, 0)"));
        QCOMPARE(library.strings("SELECT documentId || '|' || position || '|' || url FROM "
                                 "DocumentUrls ORDER BY documentId, position"),
                 QStringList({"1|0|http://www.example.com/folding",
                              "1|1|http://dx.doi.org/10.1038/nature08009",
                              "2|0|http://www.example.com/gene%20book"}));

        // Sync rows and groups.
        QCOMPARE(library.strings("SELECT documentId || '|' || remoteId || '|' || status FROM "
                                 "RemoteDocuments ORDER BY documentId"),
                 QStringList({"1|9001|ObjectUnchanged", "2|9002|ObjectModified",
                              "3|9003|ObjectUnchanged"}));
        // isOwner is stored as the word false, while isReadOnly and isPrivate are stored as
        // numbers. The joined text keeps these forms apart, and code that reads the table has to
        // expect both.
        QCOMPARE(library.strings("SELECT id || '|' || syncPolicy || '|' || status || '|' || "
                                 "isOwner || '|' || isReadOnly || '|' || isPrivate FROM Groups "
                                 "ORDER BY id"),
                 QStringList({"0|SyncFilesInSelectedCollections|ObjectModified|false|0|1",
                              "1|SyncAllFiles|ObjectUnchanged|false|0|1"}));
        QVERIFY(!library.hasTable("Members"));
        QVERIFY(!library.hasTable("GroupMembers"));
        QVERIFY(!library.hasTable("WebSettings"));

        // Annotations: a sync row each, counters past the highest ids.
        QCOMPARE(library.strings("SELECT status || '|' || revision FROM RemoteFileHighlights"),
                 QStringList({"ObjectCreated|0", "ObjectCreated|0"}));
        QCOMPARE(library.strings("SELECT uuid || '|' || status FROM RemoteFileNotes"),
                 QStringList({"{7d3a4b5c-6e7f-4a8b-8c9d-2e3f4a5b6c7d}|ObjectCreated"}));
        QCOMPARE(library.strings("SELECT createdTime FROM FileNotes"),
                 QStringList({"2010-03-02T11:00:00Z"}));
        // The counters follow the highest ids and not the number of rows: there are two highlights
        // and one note, but the counters stand at 5 and 3. The case for step 37 in
        // stepCases_data() shows the rule with ids 1, 5 and 9.
        QCOMPARE(library.one("SELECT seq FROM SQLITE_SEQUENCE WHERE name = 'FileHighlights'")
                         .toInt(),
                 5);
        QCOMPARE(library.one("SELECT seq FROM SQLITE_SEQUENCE WHERE name = 'FileNotes'").toInt(),
                 3);
        QCOMPARE(library.count("FileHighlightRects"), 3);

        // Settings, Zotero times and the tables of the later steps.
        QCOMPARE(library.count("Settings"), 2);
        QCOMPARE(library.columns("DocumentZotero"),
                 QStringList({"documentId", "zoteroID", "lastSyncTime"}));
        for (const char *table :
             {"Stats", "EventLog", "EventAttributes", "Resources", "CanonicalDocuments",
              "DocumentCanonicalIds", "DocumentFoldersBase", "DocumentDetailsBase",
              "DocumentFields", "DocumentVersion", "FileViewStates", "NotDuplicates",
              "HtmlLocalStorage", "ImportHistory", "OAuth1AccessTokens", "ZoteroLastSync"})
            QVERIFY2(library.hasTable(table), table);
        // A lost index changes no query result, just its speed, so the indexes are looked up by
        // name in sqlite_master.
        for (const char *index :
             {"DocumentFiles_DocumentIdIndex", "DocumentFiles_HashIndex",
              "RemoteDocuments_DocumentIdIndex", "RemoteDocuments_RemoteIdIndex",
              "DocumentReferences_DocumentIdIndex", "DocumentReferences_ReferencedDocumentIdIndex",
              "FileHighlights_DocumentIdIndex", "FileNotes_DocumentIdIndex",
              "FileHighlights_FileHashIndex", "FileNotes_FileHashIndex",
              "DocumentCanonicalIds_CanonicalIdIndex"})
            QCOMPARE(library.one(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = "
                                                "'index' AND name = '%1'")
                                         .arg(QLatin1String(index)))
                             .toInt(),
                     1);
        // A step can log a failed statement and carry on, as
        // existingAnnotationIndexIsLoggedAndSkipped() shows, so correct tables alone do not prove
        // that each statement worked.
        QVERIFY(!log.text().contains(QStringLiteral("SQL Error")));
    }

    // One step on the database as the steps before it left it.
    void stepCases_data()
    {
        // The statements in before run on the schema of version - 1, those in after on the schema
        // of version. An INSERT without a column list must fit the table as it is at that moment:
        // DocumentUrls takes two values ahead of step 25 and three ahead of step 32.
        QTest::addColumn<int>("version");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");

        // Emptying both tables leaves folderId 40 as the one source of a highest id. The step sets
        // the counter one past it, to 41, and AUTOINCREMENT adds one more, which gives 42. If the
        // step ignored the sync table, a new folder could take an id that a sync row still uses.
        QTest::newRow("5: the next folder passes the sync table's ids")
                << 5
                << QStringList(
                           {"DELETE FROM Folders", "DELETE FROM RemoteFolders",
                            "INSERT INTO RemoteFolders VALUES (40, 1, 0, 0, 'ObjectUnchanged')"})
                << QStringList({"INSERT INTO Folders (name, parentId) VALUES ('New', 0)"})
                << "SELECT id FROM Folders" << QStringList({"42"});
        // Here the folders alone decide: highest id 3, counter 4, next id 5. The absent sync table
        // must not make the step fail.
        QTest::newRow("5: without a sync table")
                << 5 << QStringList({"DROP TABLE RemoteFolders"})
                << QStringList({"INSERT INTO Folders (name, parentId) VALUES ('New', 0)"})
                << "SELECT id FROM Folders WHERE name = 'New'" << QStringList({"5"});
        // The web row added for document 0 must leave nothing behind in either table. The file
        // URLs still hold plain blanks and a plain '#', because encoding comes with step 32.
        QTest::newRow("6: local and web row of a hash; a web row of no document")
                << 6
                << QStringList({"INSERT INTO DocumentFiles VALUES "
                                "('3333333333333333333333333333333333333333', "
                                "'http://files.example.com/3', 0)",
                                "INSERT INTO DocumentFiles VALUES ('', 'file:///x.pdf', 2)"})
                << QStringList()
                << "SELECT documentId || '|' || hash || '|' || remoteUrl FROM DocumentFiles "
                   "UNION ALL SELECT hash || '|' || localUrl FROM Files"
                << QStringList({"1|a94a8fe5ccb19ba61c4c0873d391e987982fbbd3|",
                                "2|7c4a8d09ca3762af61e59520943dc26494f8941b|",
                                "a94a8fe5ccb19ba61c4c0873d391e987982fbbd3|"
                                "file:///home/user/Papers/Protein folding.pdf",
                                "7c4a8d09ca3762af61e59520943dc26494f8941b|"
                                "file:///home/user/Papers/Gene notes #2.pdf"});
        // The table's own CREATE text is compared, including the column extra. A table dropped and
        // created again by the step would not have that column, so the match shows that a table
        // with a message column is left as it is.
        QTest::newRow("11: a member table with messages stays")
                << 11
                << QStringList({"DROP TABLE GroupMembers",
                                "CREATE TABLE GroupMembers (groupId INTEGER, memberId INTEGER, "
                                "memberType VARCHAR, message VARCHAR, extra VARCHAR)"})
                << QStringList() << "SELECT sql FROM sqlite_master WHERE name = 'GroupMembers'"
                << QStringList({"CREATE TABLE GroupMembers (groupId INTEGER, memberId INTEGER, "
                                "memberType VARCHAR, message VARCHAR, extra VARCHAR)"});
        // The number 1 becomes DocumentTranslator, 2 DocumentEditor and 0 DocumentAuthor. The
        // number 7 stands for no role and falls back to DocumentAuthor. Words are not touched, not
        // even 'Author', which is none of the new names.
        QTest::newRow("19: numbers become names, words stay")
                << 19
                << QStringList({"DELETE FROM DocumentContributors",
                                "INSERT INTO DocumentContributors VALUES (1, 1, '1', 'A', 'One')",
                                "INSERT INTO DocumentContributors VALUES (2, 1, '7', 'B', 'Two')",
                                "INSERT INTO DocumentContributors VALUES (3, 1, '2', 'C', 'Three')",
                                "INSERT INTO DocumentContributors VALUES (4, 1, '0', 'D', 'Four')",
                                "INSERT INTO DocumentContributors VALUES (5, 1, 'Author', 'E', "
                                "'Five')",
                                "INSERT INTO DocumentContributors VALUES (6, 1, 'DocumentEditor', "
                                "'F', 'Six')"})
                << QStringList() << "SELECT contribution FROM DocumentContributors ORDER BY id"
                << QStringList({"DocumentTranslator", "DocumentAuthor", "DocumentEditor",
                                "DocumentAuthor", "Author", "DocumentEditor"});
        // DELETE empties the table, but SQLite keeps the AUTOINCREMENT counter at 7, so the next
        // group gets 8. Dropping and creating the table would lose the counter, and ids once used
        // would be handed out again from 1.
        QTest::newRow("21: groups with a description keep their counter")
                << 21
                << QStringList({"DROP TABLE Groups",
                                "CREATE TABLE Groups (id INTEGER PRIMARY KEY AUTOINCREMENT, name "
                                "VARCHAR, description VARCHAR)",
                                "INSERT INTO Groups VALUES (7, 'G', 'd')", "DELETE FROM Groups"})
                << QStringList({"INSERT INTO Groups (name) VALUES ('H')"})
                << "SELECT id FROM Groups" << QStringList({"8"});
        // SyncMetadata, set on group 0, turns into the policy for selected collections with both
        // file policies false. SyncMetadataAndFiles, set on group 1 and folder 2, turns into
        // SyncAllFiles with both true. Folder 1 is not changed beforehand and shows the result for
        // a folder without an old policy name.
        QTest::newRow("22: old sync policies")
                << 22
                << QStringList(
                           {"UPDATE Groups SET syncPolicy = 'SyncMetadata' WHERE id = 0",
                            "UPDATE Groups SET syncPolicy = 'SyncMetadataAndFiles' WHERE id = 1",
                            "UPDATE Folders SET syncPolicy = 'SyncMetadataAndFiles' WHERE id = 2"})
                << QStringList()
                << "SELECT syncPolicy || '|' || downloadFilesPolicy || '|' || uploadFilesPolicy "
                   "FROM Groups UNION ALL SELECT syncPolicy || '|' || downloadFilesPolicy || '|' "
                   "|| uploadFilesPolicy FROM Folders WHERE id IN (1, 2)"
                << QStringList({"SyncFilesInSelectedCollections|false|false",
                                "SyncAllFiles|true|true",
                                "SyncFilesInSelectedCollections|false|false",
                                "SyncAllFiles|true|true"});
        // The row of document 2 is inserted first, ahead of the three of document 1. Both
        // documents still start at position 0, where one running count over the table would give 0
        // to 3.
        QTest::newRow("25: positions per document")
                << 25
                << QStringList({"DELETE FROM DocumentUrls",
                                "INSERT INTO DocumentUrls VALUES (2, 'http://b/0')",
                                "INSERT INTO DocumentUrls VALUES (1, 'http://a/0')",
                                "INSERT INTO DocumentUrls VALUES (1, 'http://a/1')",
                                "INSERT INTO DocumentUrls VALUES (1, 'http://a/2')"})
                << QStringList()
                << "SELECT documentId || '|' || position FROM DocumentUrls ORDER BY documentId, "
                   "position"
                << QStringList({"1|0", "1|1", "1|2", "2|0"});
        // The '#' is treated by kind of URL. In a file URL it belongs to the name and becomes %23;
        // in a web URL it starts the fragment and stays, so 'p#sec 2' becomes 'p#sec%202'.
        // Documents 2 and 3 share one URL to show that each of their rows is converted.
        QTest::newRow("32: file names keep '#', blanks are encoded, fragments of web URLs stay")
                << 32
                << QStringList(
                           {"DELETE FROM DocumentUrls",
                            "INSERT INTO DocumentUrls VALUES (1, 0, 'http://a.example/p#sec 2')",
                            "INSERT INTO DocumentUrls VALUES (2, 0, 'http://b.example/a b')",
                            "INSERT INTO DocumentUrls VALUES (3, 0, 'http://b.example/a b')"})
                << QStringList()
                << "SELECT localUrl FROM Files UNION ALL SELECT url FROM DocumentUrls"
                << QStringList({"file:///home/user/Papers/Protein%20folding.pdf",
                                "file:///home/user/Papers/Gene%20notes%20%232.pdf",
                                "http://a.example/p#sec%202", "http://b.example/a%20b",
                                "http://b.example/a%20b"});
        // 'someday' becomes NULL and not 0, which would read as a date in 1970. The UNION ALL also
        // covers the two Zotero tables, whose times are converted by the same step.
        QTest::newRow("33: times that are not times become NULL")
                << 33
                << QStringList({"UPDATE Documents SET added = 'someday' WHERE id = 2",
                                "INSERT INTO ZoteroLastSync VALUES ('2010-03-01 10:00:00')",
                                "INSERT INTO DocumentZotero VALUES (1, 17, '2010-03-01 10:00:00')"})
                << QStringList()
                << "SELECT typeof(added) FROM Documents UNION ALL SELECT typeof(time) FROM "
                   "ZoteroLastSync UNION ALL SELECT zoteroID || '|' || typeof(lastSyncTime) FROM "
                   "DocumentZotero"
                << QStringList({"integer", "null", "integer", "integer", "17|integer"});
        // The old counters are set to 100 on purpose: the step works from the highest id, 9, and
        // stores 10. The last value of each note insert, such as 'm1', comes back as createdTime,
        // and unlinked is filled with false. The join by uuid lists a note only if a sync row was
        // made for it.
        QTest::newRow("37: counters past the highest id, a created sync row each")
                << 37
                << QStringList({"DELETE FROM FileHighlightRects", "DELETE FROM FileHighlights",
                                "DELETE FROM FileNotes",
                                "INSERT INTO FileHighlights VALUES (1, 'a', 'h1', 1, 'f')",
                                "INSERT INTO FileHighlights VALUES (5, 'a', 'h5', 1, 'f')",
                                "INSERT INTO FileHighlights VALUES (9, 'a', 'h9', 1, 'f')",
                                "INSERT INTO FileNotes VALUES (1, 'a', 'n1', 1, 'f', 1, 0, 0, 't', "
                                "'m1')",
                                "INSERT INTO FileNotes VALUES (5, 'a', 'n5', 1, 'f', 1, 0, 0, 't', "
                                "'m5')",
                                "INSERT INTO FileNotes VALUES (9, 'a', 'n9', 1, 'f', 1, 0, 0, 't', "
                                "'m9')",
                                "UPDATE SQLITE_SEQUENCE SET seq = 100 WHERE name IN "
                                "('FileHighlights', 'FileNotes')"})
                << QStringList()
                << "SELECT name || '|' || seq FROM SQLITE_SEQUENCE WHERE name IN "
                   "('FileHighlights', 'FileNotes') UNION ALL SELECT uuid || '|' || status || "
                   "'|' || revision FROM RemoteFileHighlights UNION ALL SELECT uuid || '|' || "
                   "status || '|' || revision || '|' || createdTime || '|' || unlinked FROM "
                   "RemoteFileNotes JOIN FileNotes USING (uuid)"
                << QStringList({"FileHighlights|10", "FileNotes|10", "h1|ObjectCreated|0",
                                "h5|ObjectCreated|0", "h9|ObjectCreated|0",
                                "n1|ObjectCreated|0|m1|false", "n5|ObjectCreated|0|m5|false",
                                "n9|ObjectCreated|0|m9|false"});
        // Document 1 has a negative remote id and is not removed, so its id goes to 0 and it
        // counts as newly created. Document 2 is marked ObjectRemoved and keeps -4. The positive
        // id 9003 of document 3 is left alone.
        QTest::newRow("38: negative remote ids of synced documents")
                << 38
                << QStringList({"UPDATE RemoteDocuments SET remoteId = -3 WHERE documentId = 1",
                                "UPDATE RemoteDocuments SET remoteId = -4, status = "
                                "'ObjectRemoved' WHERE documentId = 2"})
                << QStringList()
                << "SELECT remoteId || '|' || status FROM RemoteDocuments ORDER BY documentId"
                << QStringList({"0|ObjectCreated", "-4|ObjectRemoved", "9003|ObjectUnchanged"});
        // The pattern matches any name that ends in Groups, so it would also find a helper table
        // the step had created under a longer name.
        QTest::newRow("40: without groups nothing happens")
                << 40 << QStringList({"DROP TABLE Groups"}) << QStringList()
                << "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%Groups'"
                << QStringList({"0"});
        // Group 0 keeps SyncMetadata and ends as ObjectModified, while group 1 gets SyncAllFiles
        // and ends as ObjectUnchanged. Of the folders, number 2 has the upload policy true and
        // becomes SyncAllFiles and ObjectModified. Folder 1 belongs to group 1 and ends as
        // ObjectUnchanged, and folder 3 ends as ObjectCreated.
        QTest::newRow("42: shared groups sync files, folders by their upload policy")
                << 42
                << QStringList({"UPDATE Groups SET syncPolicy = 'SyncMetadata'",
                                "UPDATE Folders SET uploadFilesPolicy = 'true' WHERE id = 2",
                                "UPDATE RemoteFolders SET groupId = 1 WHERE folderId = 1"})
                << QStringList()
                << "SELECT syncPolicy || '|' || status FROM Groups UNION ALL SELECT "
                   "f.syncPolicy || '|' || r.status FROM Folders f JOIN RemoteFolders r ON "
                   "f.id = r.folderId"
                << QStringList({"SyncMetadata|ObjectModified", "SyncAllFiles|ObjectUnchanged",
                                "SyncFilesInSelectedCollections|ObjectUnchanged",
                                "SyncAllFiles|ObjectModified",
                                "SyncFilesInSelectedCollections|ObjectCreated"});
        // SQLite drops the indexes of a table together with the table, so a rebuild without the
        // column has to create them again; both must be found. instr() gives 0 when the column
        // name does not occur in the CREATE text.
        QTest::newRow("44: the synced flag goes, the indexes stay")
                << 44 << QStringList() << QStringList()
                << "SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'DocumentFiles' AND "
                   "type = 'index' UNION ALL SELECT instr(sql, 'syncedWithWeb') FROM "
                   "sqlite_master WHERE name = 'DocumentFiles'"
                << QStringList({"2", "0"});
        // COALESCE is needed because a NULL uuid would turn the whole joined text into NULL. The
        // step adds the columns with no uuid and version 0 and makes up no uuids for existing
        // folders.
        QTest::newRow("54: folder uuids and sync versions")
                << 54 << QStringList() << QStringList()
                << "SELECT COALESCE(uuid, 'null') || '|' || version FROM Folders JOIN "
                   "RemoteFolders ON id = folderId"
                << QStringList({"null|0", "null|0", "null|0"});
        // The stored pair is there to be lost: the new table starts with no rows, and the old one
        // is gone.
        QTest::newRow("61: web settings are not kept")
                << 61 << QStringList({"INSERT INTO WebSettings VALUES ('k', 'v')"}) << QStringList()
                << "SELECT COUNT(*) FROM HtmlLocalStorage UNION ALL SELECT COUNT(*) FROM "
                   "sqlite_master WHERE name = 'WebSettings'"
                << QStringList({"0", "0"});
    }

    void stepCases()
    {
        QFETCH(int, version);
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        QFETCH(QString, query);
        QFETCH(QStringList, expected);

        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        // The real steps build the schema of version - 1, so a change to an early step can alter
        // what the later cases meet here.
        library.upgrade(4, version - 1);
        QVERIFY(execAll(library, before));
        LogCapture log;
        library.upgrade(version - 1, version);
        // Some effects, such as the counter of a table, become visible only in the id of a row
        // added later, so these statements run between the step and the query.
        QVERIFY(execAll(library, after));
        QCOMPARE(library.strings(query), expected);
        QVERIFY(!log.text().contains(QStringLiteral("SQL Error")));
    }

    // Step 43 reads the global settings while it runs, so both have to be arranged before that
    // upgrade. Upload is set to true, and download is removed to show that a setting without a
    // value arrives in the table as false and is not left out.
    void settingsTableTakesThePublicationSettings()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        library.upgrade(4, 42);
        Settings *settings = Settings::global();
        settings->setValue(Settings::CorvantaWeb_MyPublicationsUpload, true);
        settings->remove(Settings::CorvantaWeb_MyPublicationsDownload);
        library.upgrade(42, 43);
        QCOMPARE(library.strings("SELECT key || '=' || value FROM Settings ORDER BY key DESC"),
                 QStringList({"CorvantaWeb/myPublicationsUpload=true",
                              "CorvantaWeb/myPublicationsDownload=false"}));
        // The global settings outlive this test. Download was already removed above, so upload is
        // the one value left to take back.
        settings->remove(Settings::CorvantaWeb_MyPublicationsUpload);
    }

    // Documents sharing a uuid keep the old table; the upgrade goes on.
    void duplicateDocumentUuidsKeepTheOldTable()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        library.upgrade(4, 50);
        // The case needs another document of the fixture to carry this uuid already; otherwise the
        // unique constraint would go through and the test would check nothing.
        QVERIFY(library.exec("UPDATE Documents SET uuid = '{8a7b6c5d-4e3f-4a2b-8c1d-0e9f8a7b6c5d}' "
                             "WHERE id = 3"));
        // The CREATE text tells whether the table was replaced, which the row count alone could
        // not show.
        const QString before
                = library.one("SELECT sql FROM sqlite_master WHERE name = 'Documents'").toString();

        LogCapture log;
        library.upgrade(50, 52);
        QVERIFY(log.text().contains(
                QStringLiteral("Failed to apply unique constraint to Documents.uuid column")));
        QCOMPARE(library.one("SELECT sql FROM sqlite_master WHERE name = 'Documents'").toString(),
                 before);
        QCOMPARE(library.count("Documents"), 3);
        // If the new table were left behind, its rows would take up space and a later CREATE TABLE
        // of that name would fail. EventAttributes must exist all the same, which shows that the
        // run did not end at the refused constraint.
        QVERIFY(!library.hasTable("NewDocuments"));
        QVERIFY(library.hasTable("EventAttributes"));
        QVERIFY(!log.text().contains(QStringLiteral("destroyed before changes were saved")));
    }

    // A failing index of step 55 is logged, the other is still made.
    void existingAnnotationIndexIsLoggedAndSkipped()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        library.upgrade(4, 54);
        // Takes the name that the step wants to use, so that the step's own CREATE INDEX fails.
        QVERIFY(library.exec(
                "CREATE INDEX FileHighlights_DocumentIdIndex ON FileHighlights(documentId)"));
        LogCapture log;
        library.upgrade(54, 56);
        QVERIFY(log.text().contains(QStringLiteral("SQL Error")));
        QVERIFY(log.text().contains(QStringLiteral("FileHighlights_DocumentIdIndex")));
        // One of the four indexes was made by hand above, the other three by the upgrade, so the
        // run went on after the logged error.
        QCOMPARE(library.strings("SELECT name FROM sqlite_master WHERE type = 'index' AND name "
                                 "LIKE 'File%Index' ORDER BY name"),
                 QStringList({"FileHighlights_DocumentIdIndex", "FileHighlights_FileHashIndex",
                              "FileNotes_DocumentIdIndex", "FileNotes_FileHashIndex"}));
    }

    // A statement of a step that fails throws with its text; later steps
    // do not run.
    void failingStepThrowsWithItsStatement()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        library.upgrade(4, 28);
        // The one-column table makes the step's CREATE TABLE EventLog fail.
        QVERIFY(library.exec("CREATE TABLE EventLog (id INTEGER)"));
        // Both strings stay empty if nothing is thrown, so the startsWith() check below also fails
        // when the expected exception does not come.
        QString query;
        QString error;
        try {
            library.upgrade(28, 32);
        } catch (const ExceptionSqlQuery::Exception &exception) {
            query = exception.query;
            error = exception.error();
        }
        QVERIFY2(query.startsWith(QStringLiteral("CREATE TABLE EventLog (id INTEGER PRIMARY KEY "
                                                 "AUTOINCREMENT,type VARCHAR")),
                 qPrintable(query));
        QVERIFY2(error.contains(QStringLiteral("already exists")), qPrintable(error));
        QCOMPARE(library.columns("Files"), QStringList({"hash", "localUrl"}));
        // The plain blanks and '#' show that step 32, the last of the range, did not run. After it
        // the name would contain %20 and %23.
        QCOMPARE(library.strings("SELECT localUrl FROM Files ORDER BY localUrl").first(),
                 QStringLiteral("file:///home/user/Papers/Gene notes #2.pdf"));
    }

    // Through the driver, a failing step undoes the whole run: the repair
    // passes before it and the steps that succeeded.
    void failingStepLeavesTheDatabaseAsItWas()
    {
        UpgradeFixtureDatabase library;
        QVERIFY(library.isValid());
        library.upgrade(4, 28);
        // runUpgradeDriver() is given no start version, so the number stored in the database has
        // to agree with the schema that the steps have built.
        QVERIFY(library.exec("UPDATE DataCleaner SET version = 28"));
        QVERIFY(library.exec("CREATE TABLE EventLog (id INTEGER)"));
        DocumentMapper::populateDocumentsTable(library.db);
        // Commits the preparation, so that the driver's rollback cannot take it back together with
        // the driver's own changes.
        library.db->commitAutoTransaction();
        const QString note = library.one("SELECT note FROM Documents WHERE id = 1").toString();
        // An unchanged note proves a rollback only if the run had something to change in it, so
        // the test insists on the &nbsp; being there first.
        QVERIFY(note.contains(QStringLiteral("&nbsp;")));

        LogCapture log;
        DataCleaner cleaner;
        const DataCleaner::Error error = runUpgradeDriver(cleaner, library.db);

        QCOMPARE(error.code, int(DataCleaner::Error::UpgradeError));
        QVERIFY2(error.message.contains(QStringLiteral("EventLog")), qPrintable(error.message));
        QVERIFY(log.text().contains(
                QStringLiteral("CREATE TABLE EventLog (id INTEGER PRIMARY KEY AUTOINCREMENT")));
        // From here on the test looks for traces of the run: the note, the stored version 28, the
        // hand-made EventLog with its single column, and the Stats table, which a completed
        // upgrade to 65 would have.
        QCOMPARE(library.one("SELECT note FROM Documents WHERE id = 1").toString(), note);
        QCOMPARE(library.one("SELECT MAX(version) FROM DataCleaner").toInt(), 28);
        QCOMPARE(library.columns("EventLog"), QStringList({"id"}));
        QVERIFY(!library.hasTable("Stats"));
        // The setting lives in persistent storage, beyond this test and this process, so it is put
        // back to false after the run that failed on purpose.
        Settings::global()->setValue(Settings::General_RepairDatabaseFailed, false,
                                     Settings::PersistentStorage, Settings::SyncNow);
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, so the moc output has
// to be included below it; without that the meta-object code would be missing when linking.
CORVANTA_TEST_CLASS(UpgradeStepsTest)
#include "tst_UpgradeSteps.moc"
