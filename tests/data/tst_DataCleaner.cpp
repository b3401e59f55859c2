/*
 * Exercises the archive copy of an open library, the single repair passes and the reading of
 * schema versions. The passes are driven by a table: each row gives SQL to set up, a pass by name
 * and a query for the outcome, and runPass() maps the name to the DataCleaner call. The version
 * tests build a library in a given state and look at what getVersionAndNeedsRepair() reports about
 * it. Each test function or row works on a database of its own.
 */
#include "common/LibraryLockProbe.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/DataCleaner.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The fixed ids 1 and 2 matter: the rows set up in the passes refer to these documents by number.
const char *const documentA = "INSERT INTO Documents (id, uuid, title) VALUES (1, 'a', 'A')";
const char *const documentB = "INSERT INTO Documents (id, uuid, title) VALUES (2, 'b', 'B')";

QSet<QString> tableSet(SqliteDatabase::Pointer database)
{
    const QStringList tables = SqliteUtils::tableList(database);
    return QSet<QString>(tables.begin(), tables.end());
}

// The table can carry just a name, and the passes take different arguments: a query, a database,
// or a database with its set of tables. A new pass needs a branch here before a row can name it.
// QFAIL returns from this function alone, so the calling test still goes on to its check.
void runPass(const QString &pass, SqliteDatabase::Pointer database)
{
    ExceptionSqlQueryToLog query(database);
    // Read after the setup has run, so the set includes tables which the row itself has created or
    // changed.
    const QSet<QString> tables = tableSet(database);
    if (pass == QLatin1String("cleanControlCharacters"))
        DataCleaner::cleanControlCharacters(&query);
    else if (pass == QLatin1String("cleanOrphanedFiles"))
        DataCleaner::cleanOrphanedFiles(&query);
    else if (pass == QLatin1String("cleanNotesEntities"))
        DataCleaner::cleanNotesEntities(&query);
    else if (pass == QLatin1String("removeDocumentsWithMissingRemoteDocumentEntry"))
        DataCleaner::removeDocumentsWithMissingRemoteDocumentEntry(database, tables);
    else if (pass == QLatin1String("removeAnnotationsWithoutFileHash"))
        DataCleaner::removeAnnotationsWithoutFileHash(database);
    else if (pass == QLatin1String("cleanDocumentForeignKeys"))
        DataCleaner::cleanDocumentForeignKeys(database, tables);
    else if (pass == QLatin1String("removeHighlightsWithNoRegions"))
        DataCleaner::removeHighlightsWithNoRegions(database, tables);
    else if (pass == QLatin1String("removeFoldersWithMissingRemoteFolderEntry"))
        DataCleaner::removeFoldersWithMissingRemoteFolderEntry(database, tables);
    else if (pass == QLatin1String("fixDifferentDocumentFolderGroupIds"))
        DataCleaner::fixDifferentDocumentFolderGroupIds(database, tables);
    else if (pass == QLatin1String("removeInvalidFiles"))
        DataCleaner::removeInvalidFiles(database);
    else if (pass == QLatin1String("removeOrFixDateAccessed"))
        DataCleaner::removeOrFixDateAccessed(database);
    else if (pass == QLatin1String("removeReferenceDocuments"))
        DataCleaner::removeReferenceDocuments(database);
    else if (pass == QLatin1String("removeEmptyHighlights"))
        DataCleaner::removeEmptyHighlights(database);
    else
        QFAIL(qPrintable(QStringLiteral("unknown pass ") + pass));
}

} // namespace

class DataCleanerTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // The archive before an incompatible upgrade copies the library while it
    // is open: its locks stay, and another process's write is refused.
    void archiveKeepsTheLocksOfTheOpenLibrary()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        // Kept as text because the probe in the other process is given the user and not the key
        // object.
        const QString user = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(user));
        const SqliteDatabase::Pointer database = SqliteDatabase::create(
                path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key);
        QVERIFY(database->isReallyOpen());
        QVERIFY(SqliteUtils::exec(database, QStringLiteral("CREATE TABLE Documents (title)")));
        QVERIFY(SqliteUtils::exec(database, QStringLiteral("INSERT INTO Documents VALUES ('a')")));
        // A second connection to the same file. Its open transaction with an uncommitted insert
        // holds the write lock that the archive must not disturb.
        const SqliteDatabase::Pointer writer = database->createUnderSameKey(path, SqliteDatabase::ReadWrite);
        QVERIFY(writer->isReallyOpen());
        writer->startTransaction();
        QVERIFY(SqliteUtils::exec(writer, QStringLiteral("INSERT INTO Documents VALUES ('b')")));

        // Its checkpoint waits for the writer no longer than this.
        database->setBusyTimeout(100);
        DataCleaner cleaner;
        QVERIFY(cleaner.archiveDatabase(database));
        // POSIX file locks belong to the process, and closing any descriptor of a file drops all
        // of the process's locks on it. A plain copy made in this process could therefore release
        // the writer's lock unnoticed. Another process has to ask, as such locks do not conflict
        // within one process; "begin=busy" shows that its write is still refused.
        QCOMPARE(probeDatabaseLocksFromAnotherProcess(path, user),
                 QByteArray("shared=1 write=1 begin=busy"));
        // The writer must also be able to commit after the copy, so its own connection has not
        // suffered either.
        QVERIFY(writer->endTransaction());
        QCOMPARE(QFileInfo(Locations::dataLocation() + QStringLiteral("/archive/library.sqlite")).size(),
                 QFileInfo(path).size());
    }

    // Each case: rows to set up, the pass, and a query whose one value
    // shows the outcome.
    void passes_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("check");
        // The check yields a single value, so rows that look at several tables join their results
        // with '|'. The outcome is compared as text, and QVariant(1) therefore matches a count of
        // 1.
        QTest::addColumn<QVariant>("expected");

        // The tab between the two names becomes one blank; merely deleting it would run them
        // together as "AnnMarie".
        QTest::newRow("tab in first names")
                << QStringList {documentA,
                                "INSERT INTO DocumentContributors (documentId, contribution, "
                                "firstNames, lastName) VALUES (1, 'DocumentAuthor', 'Ann' || "
                                "char(9) || 'Marie', 'Lee')"}
                << "cleanControlCharacters"
                << "SELECT firstNames FROM DocumentContributors" << QVariant("Ann Marie");
        // The control character in the title turns into a blank, but the line feed in the abstract
        // has to survive.
        QTest::newRow("control character in a title")
                << QStringList {"INSERT INTO Documents (id, uuid, title, abstract) VALUES (1, 'a', "
                                "'T' || char(1) || 'x', 'keep' || char(10) || 'lines')"}
                << "cleanControlCharacters"
                << "SELECT title || '|' || abstract FROM Documents" << QVariant("T x|keep\nlines");
        // Id 0 means no document here, not a missing one. The pass sets it to NULL before rows
        // with dangling ids go, so the removed object keeps its remote uuid.
        QTest::newRow("sync row with document id 0 survives")
                << QStringList {"INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                "status, inTrash) VALUES (0, 'r', 0, 'ObjectRemoved', 'false')"}
                << "cleanDocumentForeignKeys"
                << "SELECT COUNT(*) FROM RemoteDocuments WHERE documentId IS NULL AND remoteUuid = "
                   "'r'"
                << QVariant(1);
        // Document 9 does not exist, so its tag and its sync row are deleted. The tag of document
        // 1 stays, which gives "kept|0".
        QTest::newRow("rows of a missing document go")
                << QStringList {documentA,
                                "INSERT INTO DocumentTags VALUES (1, 'kept'), (9, 'dangling')",
                                "INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                "status, inTrash) VALUES (9, 'r9', 0, 'ObjectUnchanged', 'false')"}
                << "cleanDocumentForeignKeys"
                << "SELECT group_concat(tag) || '|' || (SELECT COUNT(*) FROM RemoteDocuments) FROM "
                   "DocumentTags"
                << QVariant("kept|0");
        // The first rectangle runs from x 0 to x 0: its height of 5 does not help, with no width
        // it is empty. The second is 3 by 5 and keeps its highlight. The sync rows are matched by
        // the highlight's uuid, not its number.
        QTest::newRow("highlight with only an empty rectangle goes with its sync row")
                << QStringList {documentA,
                                "INSERT INTO FileHighlights (id, uuid, documentId, fileHash, "
                                "createdTime, unlinked) VALUES (1, 'empty', 1, 'f', 't', 'false'), "
                                "(2, 'full', 1, 'f', 't', 'false')",
                                "INSERT INTO FileHighlightRects (highlightId, page, x1, y1, x2, "
                                "y2) VALUES (1, 1, 0, 0, 0, 5), (2, 1, 0, 0, 3, 5)",
                                "INSERT INTO RemoteFileHighlights VALUES ('empty', "
                                "'ObjectUnchanged', 1), ('full', 'ObjectUnchanged', 1)"}
                << "removeEmptyHighlights"
                << "SELECT group_concat(uuid) || '|' || (SELECT group_concat(uuid) FROM "
                   "RemoteFileHighlights) || '|' || (SELECT COUNT(*) FROM FileHighlightRects) FROM "
                   "FileHighlights"
                << QVariant("full|full|1");
        // The bad date is replaced by empty text and not by NULL. With NULL the joined result
        // would itself be NULL, so "text:" tells the two apart.
        QTest::newRow("unreadable date accessed")
                << QStringList {"INSERT INTO Documents (id, uuid, title, dateAccessed) VALUES (1, "
                                "'a', 'A', 'not a date at all')"}
                << "removeOrFixDateAccessed"
                << "SELECT typeof(dateAccessed) || ':' || dateAccessed FROM Documents"
                << QVariant("text:");
        // The counterpart to the row above: a date that can be read must come through unchanged.
        QTest::newRow("readable date accessed")
                << QStringList {"INSERT INTO Documents (id, uuid, title, dateAccessed) VALUES (1, "
                                "'a', 'A', '2019-03-04')"}
                << "removeOrFixDateAccessed"
                << "SELECT dateAccessed FROM Documents" << QVariant("2019-03-04");
        // The document and folder 10 belong to group 5, folder 11 to group 6. The pass drops the
        // membership in 11 alone and leaves the document, hence "10|1".
        QTest::newRow("folder of another group")
                << QStringList {documentA,
                                "INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                "status, inTrash) VALUES (1, 'r', 5, 'ObjectUnchanged', 'false')",
                                "INSERT INTO RemoteFolders (folderId, groupId, status, version) "
                                "VALUES (10, 5, 'ObjectUnchanged', 0), (11, 6, 'ObjectUnchanged', "
                                "0)",
                                "INSERT INTO DocumentFolders VALUES (1, 10, 'ObjectUnchanged'), "
                                "(1, 11, 'ObjectUnchanged')"}
                << "fixDifferentDocumentFolderGroupIds"
                << "SELECT group_concat(folderId) || '|' || (SELECT COUNT(*) FROM Documents) FROM "
                   "DocumentFolders"
                << QVariant("10|1");
        // Without the onlyReference column the pass cannot tell which documents are mere
        // references, so it keeps both and clears the links between them.
        QTest::newRow("reference pass without onlyReference")
                << QStringList {documentA, documentB,
                                "INSERT INTO DocumentReferences VALUES (1, 2)"}
                << "removeReferenceDocuments"
                << "SELECT COUNT(*) || '|' || (SELECT COUNT(*) FROM DocumentReferences) FROM "
                   "Documents"
                << QVariant("2|0");
        // The column has to be added before the second document names it. Document 1 is inserted
        // without a value for it and so does not count as a reference. Document 2 goes, and its
        // tag with it.
        QTest::newRow("reference documents go with their rows")
                << QStringList {"ALTER TABLE Documents ADD onlyReference VARCHAR", documentA,
                                "INSERT INTO Documents (id, uuid, title, onlyReference) VALUES (2, "
                                "'b', 'B', 'true')",
                                "INSERT INTO DocumentTags VALUES (1, 'x'), (2, 'y')"}
                << "removeReferenceDocuments"
                << "SELECT group_concat(id) || '|' || (SELECT group_concat(tag) FROM DocumentTags) "
                   "FROM Documents"
                << QVariant("1|x");
        // Document 2 has no row in RemoteDocuments, so it is removed together with its note.
        // Document 1 has one and stays: "1|0".
        QTest::newRow("document without sync row")
                << QStringList {documentA, documentB,
                                "INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                                "status, inTrash) VALUES (1, 'r', 0, 'ObjectUnchanged', 'false')",
                                "INSERT INTO DocumentNotes (uuid, text, documentId, unlinked) "
                                "VALUES ('n', 'x', 2, 'false')"}
                << "removeDocumentsWithMissingRemoteDocumentEntry"
                << "SELECT group_concat(id) || '|' || (SELECT COUNT(*) FROM DocumentNotes) FROM "
                   "Documents"
                << QVariant("1|0");
        // An annotation with an empty file hash belongs to no file. Note n1 and highlight h1 go,
        // and the rectangle of h1 must go as well, or it would be left without its highlight. Note
        // n2 names a file and stays.
        QTest::newRow("annotations without file hash")
                << QStringList {documentA,
                                "INSERT INTO FileNotes (uuid, documentId, fileHash, page, x, y, "
                                "note, modifiedTime, createdTime, unlinked) VALUES ('n1', 1, '', "
                                "1, 0, 0, '', 't', 't', 'false'), ('n2', 1, 'f', 1, 0, 0, '', 't', "
                                "'t', 'false')",
                                "INSERT INTO FileHighlights (id, uuid, documentId, fileHash, "
                                "createdTime, unlinked) VALUES (1, 'h1', 1, '', 't', 'false')",
                                "INSERT INTO FileHighlightRects (highlightId, page, x1, y1, x2, "
                                "y2) VALUES (1, 1, 0, 0, 1, 1)"}
                << "removeAnnotationsWithoutFileHash"
                << "SELECT group_concat(uuid) || '|' || (SELECT COUNT(*) FROM FileHighlights) || "
                   "'|' || (SELECT COUNT(*) FROM FileHighlightRects) FROM FileNotes"
                << QVariant("n2|0|0");
        // Here the highlight has no rectangle rows at all. One whose rectangles exist but are
        // empty is the case of removeEmptyHighlights above.
        QTest::newRow("highlight without rectangles")
                << QStringList {documentA,
                                "INSERT INTO FileHighlights (id, uuid, documentId, fileHash, "
                                "createdTime, unlinked) VALUES (1, 'h1', 1, 'f', 't', 'false')"}
                << "removeHighlightsWithNoRegions"
                << "SELECT COUNT(*) FROM FileHighlights" << QVariant(0);
        // Folder 2 has no sync row and goes with its membership. Document 7 does not exist either,
        // which the setup can store because foreign keys are off; the pass looks at the folders
        // only, so the membership in folder 1 remains.
        QTest::newRow("folder without sync row")
                << QStringList {"INSERT INTO Folders (id, name, access, syncPolicy, "
                                "downloadFilesPolicy, uploadFilesPolicy) VALUES (1, 'kept', "
                                "'PrivateAccess', 'SyncAllFiles', 0, 0), (2, 'gone', "
                                "'PrivateAccess', 'SyncAllFiles', 0, 0)",
                                "INSERT INTO RemoteFolders (folderId, groupId, status, version) "
                                "VALUES (1, 0, 'ObjectUnchanged', 0)",
                                "INSERT INTO DocumentFolders VALUES (7, 1, 'ObjectUnchanged'), (7, "
                                "2, 'ObjectUnchanged')"}
                << "removeFoldersWithMissingRemoteFolderEntry"
                << "SELECT group_concat(name) || '|' || (SELECT group_concat(folderId) FROM "
                   "DocumentFolders) FROM Folders"
                << QVariant("kept|1");
        // The pass removes the entries with an empty hash from both tables. It leaves the file
        // that no document uses, which is the work of cleanOrphanedFiles in the next row. The
        // inner ORDER BY gives the joined hashes a fixed order.
        QTest::newRow("files without hash and orphaned files")
                << QStringList {documentA,
                                "INSERT INTO Files VALUES ('', 'x'), ('used', 'y'), ('orphan', "
                                "'z')",
                                "INSERT INTO DocumentFiles (documentId, hash, unlinked) VALUES (1, "
                                "'', 'false'), (1, 'used', 'false')"}
                << "removeInvalidFiles"
                << "SELECT group_concat(hash) || '|' || (SELECT COUNT(*) FROM DocumentFiles) FROM "
                   "(SELECT hash FROM Files ORDER BY hash)"
                << QVariant("orphan,used|1");
        QTest::newRow("orphaned files")
                << QStringList {documentA,
                                "INSERT INTO Files VALUES ('used', 'y'), ('orphan', 'z')",
                                "INSERT INTO DocumentFiles (documentId, hash, unlinked) VALUES (1, "
                                "'used', 'false')"}
                << "cleanOrphanedFiles"
                << "SELECT group_concat(hash) FROM Files" << QVariant("used");
        // Two entities in one note show that the replacement does not stop after the first.
        QTest::newRow("non-breaking space entities")
                << QStringList {"INSERT INTO Documents (id, uuid, title, note) VALUES (1, 'a', "
                                "'A', 'a&nbsp;b&nbsp;c')"}
                << "cleanNotesEntities"
                << "SELECT note FROM Documents" << QVariant("a b c");
    }

    void passes()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, pass);
        QFETCH(QString, check);
        QFETCH(QVariant, expected);

        LibraryTestDatabase library;
        // The passes repair what the foreign keys would refuse to hold.
        QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = OFF")));
        for (const QString &sql : setup)
            QVERIFY2(library.exec(sql), qPrintable(sql));
        // Enforcement is back before the pass runs, so a pass must delete rows in an order that
        // the foreign keys accept.
        QVERIFY(library.exec(QStringLiteral("PRAGMA foreign_keys = ON")));
        runPass(pass, library.db);
        QCOMPARE(library.one(check).toString(), expected.toString());
    }

    void repairIsDueAfterMoreThanHundredLoads_data()
    {
        QTest::addColumn<int>("loads");
        QTest::addColumn<bool>("repair");
        // The limit is strict: a hundred recorded loads are still fine, and the next one makes a
        // repair due.
        QTest::newRow("100") << 100 << false;
        QTest::newRow("101") << 101 << true;
    }

    void repairIsDueAfterMoreThanHundredLoads()
    {
        QFETCH(int, loads);
        QFETCH(bool, repair);
        LibraryTestDatabase library;
        DataCleaner cleaner;
        cleaner.createSchemaVersionTable(library.db);
        // Each load is recorded as one row. Many of these rows share the same second, so the
        // number of rows decides and not their times.
        for (int load = 0; load < loads; ++load)
            QVERIFY(library.exec(
                    QStringLiteral("INSERT INTO RunsSinceLastCleanup VALUES (datetime('now'))")));
        DataCleaner::SchemaVersion version;
        bool needsRepair = false;
        // Starts with the opposite of the expected answer, so the check below fails if the call
        // leaves the flag unwritten.
        bool needsUpgrade = true;
        cleaner.getVersionAndNeedsRepair(library.db, &version, &needsRepair, &needsUpgrade,
                                         DataCleaner::RepairIfNeeded);
        QCOMPARE(needsRepair, repair);
        QVERIFY(!needsUpgrade);
        // The library reads as schema 87 and was last run at 87, so no upgrade is due. The
        // compatible version is a number of its own, unlike in the untracked databases below,
        // where it equals the schema version.
        QCOMPARE(version.schemaVersion, 87);
        QCOMPARE(version.compatibleSchemaVersion, 75);
        QCOMPARE(version.lastRunSchemaVersion, 87);
    }

    void untrackedDatabaseVersion_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("repair");
        QTest::addColumn<bool>("upgrade");

        // Each row creates this table first, so the version has to come from its entries or, when
        // it is empty, from the shape of the other tables.
        const QString untracked = QStringLiteral("CREATE TABLE DataCleaner (version INT NOT NULL)");
        // No version is recorded, but a DocumentUrls table with just these two columns is
        // recognised as version 24, and an upgrade is due.
        QTest::newRow("shape of 24")
                << QStringList {untracked, "DROP TABLE DocumentUrls",
                                "CREATE TABLE DocumentUrls (documentId INTEGER, url VARCHAR)"}
                << 24 << false << true;
        // With neither an entry nor a known shape the version is 0, which asks for no upgrade
        // although it is lower than 87.
        QTest::newRow("unknown shape") << QStringList {untracked} << 0 << false << false;
        // Several entries may be present; the largest counts, so 40 and 61 give 61.
        QTest::newRow("largest recorded version")
                << QStringList {untracked, "INSERT INTO DataCleaner VALUES (40), (61)"} << 61
                << false << true;
        // The entry -1 is a request for repair and not a version. The largest entry is still 87,
        // so no upgrade is due.
        QTest::newRow("negative version asks for repair")
                << QStringList {untracked, "INSERT INTO DataCleaner VALUES (87), (-1)"} << 87
                << true << false;
    }

    void untrackedDatabaseVersion()
    {
        QFETCH(QStringList, setup);
        QFETCH(int, version);
        QFETCH(bool, repair);
        QFETCH(bool, upgrade);

        LibraryTestDatabase library;
        for (const QString &sql : setup)
            QVERIFY2(library.exec(sql), qPrintable(sql));
        DataCleaner cleaner;
        // Called after the setup, so the DataCleaner table is already there when the tracking
        // table is made.
        cleaner.createSchemaVersionTable(library.db);
        DataCleaner::SchemaVersion read;
        bool needsRepair = false;
        bool needsUpgrade = false;
        cleaner.getVersionAndNeedsRepair(library.db, &read, &needsRepair, &needsUpgrade,
                                         DataCleaner::RepairIfNeeded);
        QCOMPARE(read.schemaVersion, version);
        // An untracked database has one number for both versions, and 0 as its last run because
        // none was recorded.
        QCOMPARE(read.compatibleSchemaVersion, version);
        QCOMPARE(read.lastRunSchemaVersion, 0);
        QCOMPARE(needsRepair, repair);
        QCOMPARE(needsUpgrade, upgrade);
    }

    void schemaVersionKeys()
    {
        LibraryTestDatabase library;
        // A key that was never set reads as 0 instead of failing, even before
        // createSchemaVersionTable() has been called on this library.
        QCOMPARE(DataCleaner::getSchemaVersion(library.db, "onlineDataVersion"), 0);
        DataCleaner cleaner;
        cleaner.createSchemaVersionTable(library.db);
        DataCleaner::setSchemaVersion(library.db, QStringLiteral("onlineDataVersion"), 2);
        QCOMPARE(DataCleaner::getSchemaVersion(library.db, "onlineDataVersion"), 2);
        // Setting another key must leave the schema version alone: the keys are stored
        // independently of each other.
        QCOMPARE(DataCleaner::getSchemaVersion(library.db, DataCleaner::SCHEMA_VERSION_KEY), 87);
    }
};

CORVANTA_TEST_CLASS(DataCleanerTest)
#include "tst_DataCleaner.moc"
