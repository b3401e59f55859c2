/*
 * Checks the upgrade steps of schema versions 66 and later on SQL fixtures of versions 65 and 80.
 * Tests take one of two paths: library.upgrade() or a DatabaseUpgradeMethods function works
 * straight on the fixture, while runUpgradeDriver() sends a DataCleaner through a whole run, with
 * the stored version, the backup and the undoing of a failure. CountingBackupService stands in for
 * the real backup service and records how it was asked. init() and cleanup() reset the
 * process-wide setting and the backup override around each test. Results are compared as text,
 * with ':' between columns and ',' between rows.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/UpgradeDriverRun.h"
#include "data/UpgradeFixture.h"

#include "data/DataCleaner.h"
#include "data/DatabaseUpgradeMethods.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "services/backup/BackupService.h"
#include "shared/settings/GlobalSettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/text/DateUtils.h"

#include <QThreadPool>
#include <QtTest>

namespace {

// Counts the backups asked for and notes whether the library had an open
// transaction at that moment, and which library was to be copied.
class CountingBackupService : public BackupService
{
public:
    // Keeps the database whose transaction state is looked at when a request comes in. The library
    // to be copied arrives separately with the call, so a test can check that both are the same.
    explicit CountingBackupService(SqliteDatabase::Pointer database)
        : m_database(database)
    { }

    // Makes no copy. The transaction state is read during the call, because it may have changed by
    // the time the test looks at it. Returning true reports success to the caller. A further call
    // overwrites what was recorded, except for the count.
    bool createInternalBackupNow(bool wait, const SqliteDatabase::Pointer &library) override
    {
        ++calls;
        waited = wait;
        insideTransaction = m_database->hasActiveTransaction();
        copied = library;
        return true;
    }

    int calls = 0;
    bool waited = false;
    // Starts as true, the value the test rejects, so that a service that was never asked cannot
    // pass for one asked outside a transaction. For the same reason waited starts as false.
    bool insideTransaction = true;
    SqliteDatabase::Pointer copied;

private:
    SqliteDatabase::Pointer m_database;
};

struct DriverRun
{
    DataCleaner::Error error;
    // Versions in the order their replaced steps ran. A step that keeps its real work leaves no
    // entry here.
    QList<int> steps;
};

// The driver on the global thread pool over the fixture, with the standard
// steps of the versions given replaced by ones that record their version.
DriverRun runDriver(const UpgradeFixture &fixture, const QList<int> &recorded)
{
    DataCleaner cleaner;
    DriverRun run;
    for (const int version : recorded) {
        // The lambdas write into run through a reference, so run has to live until
        // runUpgradeDriver() has returned. A version not listed in recorded keeps its real step,
        // which is how the backup test leaves step 66 in place.
        cleaner.upgrader().addReplaceUpgradeStep(
                version, [&run, version](SqliteDatabase::Pointer) { run.steps.append(version); });
    }
    run.error = runUpgradeDriver(cleaner, fixture.db);
    return run;
}

// Includes the versions far below those of the fixtures. Recording them too lets the driver test
// show that the driver leaves them out.
QList<int> standardVersions()
{
    return DatabaseUpgrader::standardSteps().keys();
}

} // namespace

class UpgradeStepsFrom66Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Document::initClass(); }

    // Runs before each test. The setting is kept in persistent storage, so a true left by a failed
    // upgrade, even one of an earlier process, could otherwise reach the next test.
    void init()
    {
        Settings::global()->setValue(Settings::General_RepairDatabaseFailed, false,
                                     Settings::PersistentStorage, Settings::SyncNow);
    }

    // Qt Test calls this after a failed test as well, so a counting service tied to the database
    // of a finished test does not stay in use. The empty pointer takes the override away.
    void cleanup() { BackupService::setOverwritten(BackupService::Pointer()); }

    // The numbers 72, 77 and 78 are absent because they have no standard step. Starting from 80,
    // the list begins with 81: a step equal to the stored version does not run again.
    void driverRunsTheStepsAboveTheStoredVersionInOrder_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("from 65") << "library-v65.sql"
                                 << QList<int> {66, 67, 68, 69, 70, 71, 73, 74, 75, 76,
                                                79, 80, 81, 82, 83, 84, 85, 86, 87};
        QTest::newRow("from 80") << "library-v80.sql" << QList<int> {81, 82, 83, 84, 85, 86, 87};
    }

    void driverRunsTheStepsAboveTheStoredVersionInOrder()
    {
        QFETCH(QString, fixture);
        QFETCH(QList<int>, expected);
        const UpgradeFixture library(fixture);
        QVERIFY(library.isValid());
        // With each standard step replaced by a recorder, the fixture of version 65 can be taken
        // up to 87 without any schema change, and the order is the one thing under test.
        const DriverRun run = runDriver(library, standardVersions());
        QCOMPARE(run.error.code, int(DataCleaner::Error::NoError));
        QCOMPARE(run.steps, expected);
        // The replaced steps did nothing but record, so the 87 was written by the driver and not
        // by a step.
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT value FROM SchemaVersion WHERE key='schemaVersion'")),
                 QStringLiteral("87"));
    }

    // The backup of step 66 is read before the transaction of the run begins,
    // once, and only for a library below 66.
    void backupIsTakenOnceBeforeTheTransaction_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("calls");
        QTest::newRow("from 65") << "library-v65.sql" << 1;
        QTest::newRow("from 80") << "library-v80.sql" << 0;
    }

    void backupIsTakenOnceBeforeTheTransaction()
    {
        QFETCH(QString, fixture);
        QFETCH(int, calls);
        const UpgradeFixture library(fixture);
        QVERIFY(library.isValid());
        // The plain pointer is kept to read the counters after the service has been handed over.
        // It is meant for use inside the test body, as cleanup() takes the override away.
        auto *backups = new CountingBackupService(library.db);
        BackupService::setOverwritten(BackupService::Pointer(backups));
        QList<int> recorded = standardVersions();
        // Step 66 must keep its real implementation here, while the others are replaced and have
        // no work of their own to do.
        recorded.removeAll(66);
        const DriverRun run = runDriver(library, recorded);
        QCOMPARE(run.error.code, int(DataCleaner::Error::NoError));
        QCOMPARE(backups->calls, calls);
        // For the library of version 80 no call is expected. The fields then still hold their
        // starting values, and these checks would fail.
        if (calls) {
            QVERIFY(backups->waited);
            QVERIFY(!backups->insideTransaction);
            QVERIFY(backups->copied == library.db);
        }
    }

    void backupStepInsideATransactionAsksForNothing()
    {
        const UpgradeFixture library(QStringLiteral("library-v65.sql"));
        QVERIFY(library.isValid());
        auto *backups = new CountingBackupService(library.db);
        BackupService::setOverwritten(BackupService::Pointer(backups));
        // On this path the step must ask for nothing. The direct call below then raises the count
        // to 1, which shows that the counting service was in place and that the 0 is not due to a
        // missing override.
        library.upgrade(65, 66);
        QCOMPARE(backups->calls, 0);
        DatabaseUpgradeMethods::backupDatabase(library.db);
        QCOMPARE(backups->calls, 1);
    }

    void syncTokensAreSeededFromTheLastSync()
    {
        const UpgradeFixture library(QStringLiteral("library-v65.sql"));
        QVERIFY(library.isValid());
        library.upgrade(65, 67);
        const QString token = QStringLiteral("2016-03-09T12:00:00.000Z");
        QStringList expected;
        // The groups are the local ids 1 and 2, not the remote ids 201 and 202. Two groups times
        // three types make six rows, built in the order of the query's ORDER BY and starting with
        // 1:AnnotationsDeleted:2016-03-09T12:00:00.000Z.
        for (const char *group : {"1", "2"}) {
            for (const char *type : {"AnnotationsDeleted", "DocumentsDeleted", "FilesDeleted"})
                expected << QStringLiteral("%1:%2:%3")
                                    .arg(QLatin1String(group), QLatin1String(type), token);
        }
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT groupId, type, token FROM SyncTokens ORDER BY groupId, type")),
                 expected.join(QLatin1Char(',')));
        QVERIFY(library.hasColumn(QStringLiteral("RemoteDocuments"), QStringLiteral("remoteUuid")));
        QVERIFY(library.hasColumn(QStringLiteral("Groups"), QStringLiteral("remoteUuid")));
        QVERIFY(library.hasColumn(QStringLiteral("DocumentFiles"),
                                  QStringLiteral("remoteFileUuid")));
        // The new column must not disturb the existing rows: SyncTokens names groups by their
        // local id, so a renumbered group would end up with the tokens of another.
        QCOMPARE(library.rows(QStringLiteral("SELECT id, remoteId, name FROM Groups ORDER BY id")),
                 QStringLiteral("1:201:Reading group,2:202:Lab"));
    }

    void syncTokensWithoutAUsableLastSync_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("tokens");
        QTest::newRow("no old table") << "DROP TABLE SynchronisationToken"
                                      << "";
        QTest::newRow("empty old table") << "DELETE FROM SynchronisationToken"
                                         << "";
        // A time that cannot be parsed must not end the upgrade; the test goes on to look for the
        // columns added in the same range.
        QTest::newRow("unparsable time")
                << "UPDATE SynchronisationToken SET lastSync = 'last Tuesday'"
                << "";
        // The old table keeps its usable time in this case, and still no seeded tokens join the
        // row marked 'kept'. A SyncTokens table that already exists is left as it is.
        QTest::newRow("existing token table")
                << "CREATE TABLE SyncTokens (groupId INTEGER NOT NULL DEFAULT 0,type VARCHAR NOT "
                   "NULL,token VARCHAR NOT NULL,PRIMARY KEY (groupId, type));"
                   "INSERT INTO SyncTokens VALUES (1, 'DocumentsModified', 'kept')"
                << "1:DocumentsModified:kept";
    }

    void syncTokensWithoutAUsableLastSync()
    {
        QFETCH(QString, setup);
        QFETCH(QString, tokens);
        const UpgradeFixture library(QStringLiteral("library-v65.sql"));
        QVERIFY(library.isValid());
        QVERIFY(library.exec(setup));
        library.upgrade(65, 67);
        QCOMPARE(library.rows(QStringLiteral("SELECT groupId, type, token FROM SyncTokens")),
                 tokens);
        // The new columns are expected in each of the cases, so a problem with the old sync time
        // does not hold back the rest of the upgrade.
        QVERIFY(library.hasColumn(QStringLiteral("RemoteDocuments"), QStringLiteral("remoteUuid")));
        QVERIFY(library.hasColumn(QStringLiteral("DocumentFiles"),
                                  QStringLiteral("remoteFileUuid")));
    }

    // Each row: the chain from 65 up to a version, then the rows a query
    // reads.
    void stepsFrom68To75_data()
    {
        // The rows read the state after the last step named, not the effect of one step alone, so
        // a change to an earlier step can alter a later row.
        QTest::addColumn<int>("upTo");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");

        // The flag is stored as a word, and of the three documents just the first meets both
        // conditions. The other two get false and not NULL.
        QTest::newRow("68: in the trash only when synced and deletion pending")
                << 68 << "SELECT documentId, inTrash FROM RemoteDocuments ORDER BY documentId"
                << "1:true,2:false,3:false";
        // Folder 2 has no server uuid to take over and keeps NULL. The others are stored as 36
        // characters, without the braces around them.
        QTest::newRow("68: server folder uuid of synced folders, without braces")
                << 68
                << "SELECT folderId, IFNULL(remoteUuid, 'NULL') FROM RemoteFolders ORDER BY "
                   "folderId"
                << "1:f1111111-1111-4111-8111-111111111111,2:NULL,"
                   "3:f3333333-3333-4333-8333-333333333333";
        QTest::newRow("68: the token table of OAuth 1 is gone")
                << 68 << "SELECT count(*) FROM sqlite_master WHERE name = 'OAuth1AccessTokens'"
                << "0";
        QTest::newRow("69: existing links count as new")
                << 69 << "SELECT documentId, folderId, status FROM DocumentFolders"
                << "1:1:ObjectCreated";
        // The same three uuids appear twice, first in the annotation tables and then in their sync
        // tables. Both sides must lose the braces together, because the uuid is what joins an
        // annotation to its sync row.
        QTest::newRow("70: annotation uuids lose their braces")
                << 70
                << "SELECT uuid FROM FileNotes UNION ALL SELECT uuid FROM FileHighlights UNION "
                   "ALL SELECT uuid FROM RemoteFileNotes UNION ALL SELECT uuid FROM "
                   "RemoteFileHighlights"
                << "c1111111-1111-4111-8111-111111111111,c2222222-2222-4222-8222-222222222222,"
                   "b1111111-1111-4111-8111-111111111111,c1111111-1111-4111-8111-111111111111,"
                   "c2222222-2222-4222-8222-222222222222,b1111111-1111-4111-8111-111111111111";
        // The migrated note gets a uuid that starts with 0000. That prefix is the mark by which
        // resetStatusForMigratedDocumentNotes() recognises such notes later, as
        // duplicatedAndMigratedNotes() shows.
        QTest::newRow("71: only a note with text is migrated, as a new note")
                << 71
                << "SELECT n.documentId, substr(n.uuid, 1, 4), n.text, n.unlinked, r.status, "
                   "r.revision FROM DocumentNotes n JOIN RemoteDocumentNotes r ON n.uuid = r.uuid"
                << "1:0000:<p>First note</p>:false:ObjectCreated:0";
        // Seconds are multiplied by 1000, so 1400000000 becomes 1400000000000. A NULL stays NULL;
        // turned into 0 it would read as a date in 1970.
        QTest::newRow("71: document times in milliseconds, NULL kept")
                << 71
                << "SELECT id, IFNULL(added, 'NULL'), IFNULL(modified, 'NULL') FROM "
                   "Documents ORDER BY id"
                << "1:1400000000000:1400000100000,2:NULL:NULL,3:1400000200000:1400000300000";
        QTest::newRow("71: versions and Zotero times in milliseconds")
                << 71
                << "SELECT documentId, IFNULL(version, 'NULL') FROM DocumentVersion UNION ALL "
                   "SELECT documentId, lastSyncTime FROM DocumentZotero"
                << "1:1400000500000,2:NULL,1:1400000400000";
        // Folder 3 still has a sync row at version 68, as the folder row for that step shows. By
        // 71 the row is gone, and the two that remain start again at version 0.
        QTest::newRow("71: removed folders lose their sync rows, versions restart")
                << 71 << "SELECT folderId, version FROM RemoteFolders ORDER BY folderId"
                << "1:0,2:0";
        // SQLite cannot add a foreign key to the definition of an existing table, so the tables
        // have to be rebuilt. The CREATE text shows whether that happened.
        QTest::newRow("71: annotation tables get their foreign keys")
                << 71
                << "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN "
                   "('FileNotes', 'FileHighlights', 'FileHighlightRects') AND sql LIKE "
                   "'%FOREIGN KEY%' ORDER BY name"
                << "FileHighlightRects,FileHighlights,FileNotes";
        // Guards the copying that a rebuild needs. The two notes and one highlight agree with the
        // uuids listed for step 70.
        QTest::newRow("71: annotations keep their rows through the rebuilds")
                << 71
                << "SELECT (SELECT count(*) FROM FileNotes), (SELECT count(*) FROM "
                   "FileHighlights), (SELECT count(*) FROM FileHighlightRects)"
                << "2:1:1";
        // The base text is what later edits are compared with, so it makes sense only for a note
        // the server knows. Note 1 is synced and gets its own text; note 2 and the document note
        // created by step 71 get NULL.
        QTest::newRow("73: synced notes take their text as base text")
                << 73
                << "SELECT id, IFNULL(baseNote, 'NULL') FROM FileNotes UNION ALL SELECT "
                   "documentId, IFNULL(baseNote, 'NULL') FROM DocumentNotes"
                << "1:Synced sticky note,2:NULL,1:NULL";
    }

    void stepsFrom68To75()
    {
        QFETCH(int, upTo);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        const UpgradeFixture library(QStringLiteral("library-v65.sql"));
        QVERIFY(library.isValid());
        // The chain passes through step 66 as well. It asks for no backup on this path, as
        // backupStepInsideATransactionAsksForNothing() shows, so no counting service is needed.
        library.upgrade(65, upTo);
        QCOMPARE(library.rows(query), expected);
    }

    void highlightRectanglesGetAnIndex()
    {
        const UpgradeFixture library(QStringLiteral("library-v80.sql"));
        QVERIFY(library.isValid());
        // The fixture of version 80 already has the index. It is dropped first, so that finding it
        // afterwards can be due to nothing but the call below.
        QVERIFY(library.exec(QStringLiteral("DROP INDEX FileHighlightRects_highlightId")));
        DatabaseUpgradeMethods::addFileAnnotationsIndexes(library.db);
        QCOMPARE(library.rows(QStringLiteral("SELECT tbl_name FROM sqlite_master WHERE name = "
                                             "'FileHighlightRects_highlightId'")),
                 QStringLiteral("FileHighlightRects"));
    }

    void filesTableWithoutRemoteUrlIsLeftAlone()
    {
        const UpgradeFixture library(QStringLiteral("library-v80.sql"));
        QVERIFY(library.isValid());
        // tbl_name matches the table and its indexes, so the comparison would also notice an index
        // lost in a needless rebuild.
        const QString before = library.rows(
                QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = 'DocumentFiles'"));
        DatabaseUpgradeMethods::dropFilesTableRemoteUrlColumn(library.db);
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT sql FROM sqlite_master WHERE tbl_name = 'DocumentFiles'")),
                 before);
    }

    // Notes of one document: uuid, remote status, in this order; then the
    // notes and remote rows that remain.
    void duplicatedAndMigratedNotes_data()
    {
        // The list alternates between uuid and status and so must have an even length. The
        // expected text is sorted by uuid.
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("remaining");

        // Replacing the first four digits leaves the version digit, which opens the third group,
        // untouched, so the result is still a uuid of version 4. It differs from run to run, and
        // the expected text is therefore built from the same variable.
        const QString migrated = QStringLiteral("0000") + randomV4Uuid().mid(4);
        QTest::newRow("a new and a synced note: the synced one stays")
                << QStringList {"n1", "ObjectCreated", "n2", "ObjectUnchanged"}
                << "n2:ObjectUnchanged";
        // With no synced note among the duplicates there is none to prefer, and both are removed
        // along with their sync rows.
        QTest::newRow("two new notes: none stays")
                << QStringList {"n1", "ObjectCreated", "n2", "ObjectCreated"} << "";
        QTest::newRow("a single new note stays")
                << QStringList {"n1", "ObjectCreated"} << "n1:ObjectCreated";
        QTest::newRow("a migrated note becomes new again")
                << QStringList {migrated, "ObjectModified"} << migrated + ":ObjectCreated";
        QTest::newRow("a 0000 note that is no uuid keeps its status")
                << QStringList {"0000-not-a-uuid", "ObjectModified"}
                << "0000-not-a-uuid:ObjectModified";
        // The third group starts with 1, so this is a valid uuid of version 1. The 0000 prefix
        // alone does not make a migrated note; the version has to be 4 as well.
        const QString timeBased = QStringLiteral("0000abcd-1234-1abc-8abc-123456789abc");
        QTest::newRow("a 0000 uuid of another version keeps its status")
                << QStringList {timeBased, "ObjectUnchanged"} << timeBased + ":ObjectUnchanged";
    }

    void duplicatedAndMigratedNotes()
    {
        QFETCH(QStringList, notes);
        QFETCH(QString, remaining);
        const UpgradeFixture library(QStringLiteral("library-v80.sql"));
        QVERIFY(library.isValid());
        // Older tables let a document have several notes.
        QVERIFY(library.exec(QStringLiteral(
                "DELETE FROM RemoteDocumentNotes; DROP TABLE DocumentNotes;"
                "CREATE TABLE DocumentNotes (id INTEGER PRIMARY KEY AUTOINCREMENT, uuid CHAR[38] "
                "NOT NULL UNIQUE, text VARCHAR NOT NULL, documentId INTEGER NOT NULL, unlinked "
                "BOOLEAN NOT NULL, baseNote VARCHAR)")));
        // Each pass takes one pair, the uuid at i and the status at i + 1. All notes go to
        // document 2, which is what makes them duplicates of one another.
        for (int i = 0; i < notes.size(); i += 2) {
            QVERIFY(library.exec(
                    QStringLiteral("INSERT INTO DocumentNotes (uuid, text, documentId, unlinked) "
                                   "VALUES ('%1', 'text', 2, 'false');"
                                   "INSERT INTO RemoteDocumentNotes VALUES ('%1', '%2', 1)")
                            .arg(notes.at(i), notes.at(i + 1))));
        }
        {
            // The order of the two calls matters. If the status were reset first, a migrated note
            // already known to the server would count as new, and beside another new note both
            // would be removed as in the case of two new notes.
            SqlTransaction transaction(library.db);
            DatabaseUpgradeMethods::removeDuplicatedDocumentNotes(library.db);
            DatabaseUpgradeMethods::resetStatusForMigratedDocumentNotes(library.db);
        }
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT n.uuid, r.status FROM DocumentNotes n JOIN RemoteDocumentNotes r "
                         "ON n.uuid = r.uuid ORDER BY n.uuid")),
                 remaining);
        // The join above cannot show a sync row whose note is gone, so the sync rows are counted
        // on their own. The expected number is the commas plus one: "n2:ObjectUnchanged" has no
        // comma and gives 1.
        QCOMPARE(library.rows(QStringLiteral("SELECT count(*) FROM RemoteDocumentNotes")),
                 QString::number(remaining.isEmpty() ? 0 : remaining.count(QLatin1Char(',')) + 1));
    }

    void onlyThePasswordHashIsRemovedFromTheSettings()
    {
        // The raw keys are written through the store itself, and the cast gives access to it as a
        // GlobalSettingStore. A null result means another kind of store is in use, and the test
        // stops there.
        auto *store = dynamic_cast<GlobalSettingStore *>(Settings::global()->store());
        QVERIFY(store);
        store->setValue(QStringLiteral("CorvantaWeb/passwordHash"), QStringLiteral("5f4dcc3b"));
        store->setValue(QStringLiteral("CorvantaWeb/userName"), QStringLiteral("ada"));
        // The database pointer is empty because this step works on the settings. The user name
        // next to the hash shows that it does not clear the whole CorvantaWeb group.
        DatabaseUpgradeMethods::removePasswordHashSetting(SqliteDatabase::Pointer());
        QVERIFY(!store->value(QStringLiteral("CorvantaWeb/passwordHash"), QVariant()).isValid());
        QCOMPARE(store->value(QStringLiteral("CorvantaWeb/userName"), QVariant()).toString(),
                 QStringLiteral("ada"));
        // The store is shared by the whole process, so the test's own key is taken out again.
        store->remove(QStringLiteral("CorvantaWeb/userName"));
    }

    // From 80 up to 82: colours, annotation authors, and annotations to be
    // fetched again from the start.
    void annotationStepsFrom81()
    {
        const UpgradeFixture library(QStringLiteral("library-v80.sql"));
        QVERIFY(library.isValid());
        library.upgrade(80, 82);
        for (const QString &table :
             {QStringLiteral("FileHighlights"), QStringLiteral("FileNotes")}) {
            QVERIFY(library.hasColumn(table, QStringLiteral("color")));
            QVERIFY(library.hasColumn(table, QStringLiteral("profileUuid")));
        }
        // The token for changed documents is the one that survives. Clearing the whole table would
        // make the next sync fetch the documents again too.
        QCOMPARE(library.rows(QStringLiteral("SELECT type FROM SyncTokens")),
                 QStringLiteral("DocumentsModified"));
        QCOMPARE(library.rows(QStringLiteral("SELECT revision FROM RemoteFileHighlights UNION ALL "
                                             "SELECT revision FROM RemoteFileNotes")),
                 QStringLiteral("1,1"));
    }

    void notesMoveBackIntoDocuments()
    {
        const UpgradeFixture library(QStringLiteral("library-v80.sql"));
        QVERIFY(library.isValid());
        // The step stamps rows with the current time, which cannot be known in advance. Taking the
        // clock before and after gives a window that the stamps have to fall into.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        library.upgrade(80, 83);
        const qint64 after = QDateTime::currentMSecsSinceEpoch();

        // The note field is reused, the modified field added.
        QCOMPARE(library.rows(QStringLiteral("SELECT fieldId, name FROM DocumentFields ORDER BY "
                                             "fieldId")),
                 QStringLiteral("7:NoteField,8:ModifiedField"));
        // Document 1 had a changed note and now counts as modified itself. Document 2 had a synced
        // note and document 3 none, so both stay unchanged. Document 4 is still new.
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT documentId, status FROM RemoteDocuments ORDER BY documentId")),
                 QStringLiteral("1:ObjectModified,2:ObjectUnchanged,3:ObjectUnchanged,"
                                "4:ObjectCreated"));
        // The last synced text of a note becomes the original value of the note field. Document 4
        // was never synced and has NULL. Document 2 has no row, since nothing in it differs from
        // the server.
        QCOMPARE(library.rows(QStringLiteral("SELECT documentId, fieldId, IFNULL(originalValue, "
                                             "'NULL') FROM DocumentDetailsBase WHERE fieldId = 7 "
                                             "ORDER BY documentId")),
                 QStringLiteral("1:7:base text,4:7:NULL"));
        QCOMPARE(library.rows(QStringLiteral("SELECT documentId FROM DocumentDetailsBase WHERE "
                                             "fieldId = 8 ORDER BY documentId")),
                 QStringLiteral("1,4"));
        // Document 2 keeps its old version, as it has nothing to send.
        QCOMPARE(library.rows(QStringLiteral("SELECT version FROM DocumentVersion WHERE "
                                             "documentId = 2")),
                 QStringLiteral("1400000200000"));

        SqliteQuery query(library.db);
        QVERIFY(query.exec(QStringLiteral(
                "SELECT id, IFNULL(note, 'NULL'), modified, (SELECT version FROM DocumentVersion "
                "v WHERE v.documentId = Documents.id) FROM Documents ORDER BY id")));
        const QStringList notes {"changed text", "synced text", "kept note", "brand new"};
        // The row index is the document id minus one, so row 2 is document 3. Documents 1, 2 and 4
        // get a new modification time, but a new version goes only to 1 and 4.
        for (int row = 0; row < notes.size(); ++row) {
            QVERIFY(query.next());
            QCOMPARE(query.value(1).toString(), notes.at(row));
            const qint64 modified = query.value(2).toLongLong();
            if (row == 2) {
                // No note row: note and modification time stay as they were.
                QCOMPARE(modified, Q_INT64_C(1400000300000));
                continue;
            }
            QVERIFY(modified >= before && modified <= after);
            // Row 1 is document 2, whose version was checked above to be the old one, so it cannot
            // lie in the window.
            if (row != 1) {
                const qint64 version = query.value(3).toLongLong();
                QVERIFY(version >= before && version <= after);
            }
        }
    }

    void lastStepsAddTheirColumnsAndTables()
    {
        const UpgradeFixture library(QStringLiteral("library-v80.sql"));
        QVERIFY(library.isValid());
        // Runs step 84 alone on a library that is still at 80, and below step 86 without 85. The
        // start version is taken from the argument, and both steps get by with the tables that
        // version 80 has.
        library.upgrade(83, 84);
        QCOMPARE(library.rows(QStringLiteral("SELECT syncPolicyExtended FROM Folders UNION ALL "
                                             "SELECT syncPolicyExtended FROM Groups")),
                 QStringLiteral("SyncAllFiles,SyncNoFiles"));
        library.upgrade(85, 86);
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE "
                         "'Zotero%Api' ORDER BY name")),
                 QStringLiteral("ZoteroDocumentsApi,ZoteroFilesApi,ZoteroFoldersApi,"
                                "ZoteroInformationApi,ZoteroNotesApi"));
    }

    void failingStepLeavesTheLibraryAsItWas()
    {
        const UpgradeFixture library(QStringLiteral("library-v65.sql"));
        QVERIFY(library.isValid());
        // The CREATE text of every table and index, taken before the run, is what the rollback has
        // to bring back.
        const QString before = library.rows(QStringLiteral("SELECT sql FROM sqlite_master"));
        DataCleaner cleaner;
        // Step 66 is the backup, and with no counting service installed here the real one would be
        // asked, so an empty step takes its place.
        cleaner.upgrader().addReplaceUpgradeStep(66, [](SqliteDatabase::Pointer) {});
        // Version 72 has no standard step, so this adds one. It comes after the real steps 67 to
        // 71, which have changed the schema by then and give the rollback something to undo.
        cleaner.upgrader().addReplaceUpgradeStep(72, [](SqliteDatabase::Pointer db) {
            ExceptionSqlQueryToLog(db).exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
        });
        const DataCleaner::Error error = runUpgradeDriver(cleaner, library.db);
        QCOMPARE(error.code, int(DataCleaner::Error::UpgradeError));
        QCOMPARE(library.rows(QStringLiteral("SELECT sql FROM sqlite_master")), before);
        QCOMPARE(library.rows(QStringLiteral(
                         "SELECT value FROM SchemaVersion WHERE key='schemaVersion'")),
                 QStringLiteral("65"));
    }

private:
    // Without the braces the version digit stands at index 14 and mid(4) cuts off the first four
    // hex digits. With braces, the cut would take the opening brace and three digits.
    static QString randomV4Uuid()
    {
        return Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
    }
};

// As the class is defined in this source file, its moc output is included right after it.
CORVANTA_TEST_CLASS(UpgradeStepsFrom66Test)
#include "tst_UpgradeStepsFrom66.moc"
