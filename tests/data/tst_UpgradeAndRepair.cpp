/*
 * Runs the upgrade and repair driver on a library database whose stored versions, load count and
 * earlier failure are chosen by the test. The real upgrade steps are replaced by recorders, so
 * what is tested is the driver's own work: which steps it picks, when the repair passes run, when
 * an archive is written and what a failure leaves behind. runDriver() stores the versions,
 * commits, installs the recorders, starts a statement trace and runs the driver; the tests then
 * compare the returned Run with the state of the database. Settings and the archive file outlast a
 * single test, so init() resets both.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/UpgradeDriverRun.h"
#include "data/LibraryTestDatabase.h"
#include "shared/SqliteTestSupport.h"

#include "data/DataCleaner.h"
#include "data/ExceptionSqlQueryToLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlDatabaseKey.h"

#include <QThreadPool>
#include <QtTest>

namespace {

// What one run of the driver did, seen from outside: its result, the steps it called and the SQL
// it sent.
struct Run
{
    DataCleaner::Error error;
    // Versions in the order their steps were called, including a step that then failed.
    QList<int> steps;
    QStringList statements;
};

// Stored versions, then the driver on the global thread pool, with every
// standard step above the stored version replaced by one that records it.
Run runDriver(const LibraryTestDatabase &library, int schema, int compatible, int lastRun,
              DataCleaner::RepairMode mode,
              Notification::Pointer notification = Notification::Pointer(), int failingStep = 0)
{
    DataCleaner cleaner;
    // Some callers have already made this call on the same library, so it has to work a second
    // time without losing the rows added in between.
    cleaner.createSchemaVersionTable(library.db);
    DataCleaner::setSchemaVersion(library.db, QStringLiteral("schemaVersion"), schema);
    DataCleaner::setSchemaVersion(library.db, QStringLiteral("compatibleSchemaVersion"),
                                  compatible);
    DataCleaner::setSchemaVersion(library.db, QStringLiteral("lastRunSchemaVersion"), lastRun);
    // Puts the rows and versions set up so far beyond the reach of a rollback. Without it, a
    // failing run could not be told from one that also undid the test's own setup.
    library.db->commitAutoTransaction();

    Run run;
    for (const int version : DatabaseUpgrader::standardSteps().keys()) {
        // The replacement does not look at the stored version; choosing the steps to run is left
        // to the driver, which is what the tests check. The lambda holds a reference to the local
        // run, so the cleaner must not be used after this function returns.
        cleaner.upgrader().addReplaceUpgradeStep(
                version, [&run, version, failingStep](SqliteDatabase::Pointer db) {
                    // Recorded before the failure is raised, so the failing step is the last
                    // entry: from version 80 with failingStep 83 the list is 81, 82, 83.
                    run.steps.append(version);
                    // The default of 0 makes no step fail. Otherwise the insert into a table that
                    // does not exist raises a genuine SQL error inside the step.
                    if (version == failingStep)
                        ExceptionSqlQueryToLog(db).exec(
                                QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
                });
    }
    // Started after the setup, so that the recorded statements are those of the driver and not
    // those that stored the versions.
    StatementTrace trace(library.db);
    run.error = runUpgradeDriver(cleaner, library.db, mode, notification);
    run.statements = trace.statements;
    return run;
}

QList<int> versionsAbove(int from)
{
    QList<int> versions;
    for (const int version : DatabaseUpgrader::standardSteps().keys()) {
        // Strictly greater: a library at version 80 already has step 80 behind it, and its first
        // step is 81.
        if (version > from)
            versions.append(version);
    }
    return versions;
}

void addLoads(const LibraryTestDatabase &library, int count)
{
    // The number of rows is what counts as the number of loads; rows written in the same second
    // are alike and still count separately. A failing QVERIFY here marks the test as failed but
    // leaves just this helper, not the caller.
    for (int load = 0; load < count; ++load)
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO RunsSinceLastCleanup VALUES (datetime('now'))")));
}

} // namespace

class UpgradeAndRepairTest : public QObject
{
    Q_OBJECT

private:
    QString archivePath() const
    {
        return Locations::dataLocation() + QStringLiteral("/archive/library.sqlite");
    }

private slots:
    void initTestCase() { Document::initClass(); }

    // failedStepLeavesNoChange() ends with the failure flag set in persistent storage, and a set
    // flag changes what the driver does. An archive left by an earlier row would likewise make the
    // check for a missing one fail.
    void init()
    {
        Settings::global()->setValue(Settings::General_RepairDatabaseFailed, false,
                                     Settings::PersistentStorage, Settings::SyncNow);
        QFile::remove(archivePath());
    }

    void runs_data()
    {
        QTest::addColumn<int>("schema");
        QTest::addColumn<int>("compatible");
        QTest::addColumn<int>("loads");
        QTest::addColumn<bool>("forceRepair");
        QTest::addColumn<bool>("failedBefore");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("passesRan");
        QTest::addColumn<bool>("archived");
        QTest::addColumn<bool>("dataUpdated");

        // The compatible version decides, not the schema version: 88 is above the program's 87, so
        // the run is refused with code 1, and the message in runs() names 88 rather than 90.
        QTest::newRow("newer compatible version")
                << 90 << 88 << 3 << false << false << 1 << false << false << false;
        // This row and the next enclose the limit for a library that is already current: 100
        // recorded loads do not start the repair passes, 101 do.
        QTest::newRow("100 loads")
                << 87 << 75 << 100 << false << false << 0 << false << false << false;
        QTest::newRow("101 loads")
                << 87 << 75 << 101 << false << false << 0 << true << false << false;
        // The flag of an earlier failure outweighs even ForceRepair: the run succeeds but skips
        // the passes.
        QTest::newRow("forced after a failed run")
                << 87 << 75 << 3 << true << true << 0 << false << false << false;
        // An upgrade brings the passes with it although three loads are far below the limit. No
        // archive is written from 80 with compatible version 75, while the next row, at 60 and 60,
        // gets one and also has its old data updated.
        QTest::newRow("from 80") << 80 << 75 << 3 << false << false << 0 << true << false << false;
        QTest::newRow("from 60") << 60 << 60 << 3 << false << false << 0 << true << true << true;
    }

    void runs()
    {
        QFETCH(int, schema);
        QFETCH(int, compatible);
        QFETCH(int, loads);
        QFETCH(bool, forceRepair);
        QFETCH(bool, failedBefore);
        QFETCH(int, code);
        QFETCH(bool, passesRan);
        QFETCH(bool, archived);
        QFETCH(bool, dataUpdated);

        LibraryTestDatabase library;
        DataCleaner().createSchemaVersionTable(library.db);
        addLoads(library, loads);
        // What the data updates of old versions change: the added-files
        // token is reset, a highlight of empty rectangles goes.
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO SyncTokens VALUES (0, 'FilesAdded', '2020-01-01T00:00:00Z')")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Documents (id, uuid, title) VALUES (1, 'a', 'A')")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                               "status, inTrash) VALUES (1, 'r', 0, 'ObjectUnchanged', 'false')")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO FileHighlights (id, uuid, documentId, fileHash, "
                               "createdTime, unlinked) VALUES (1, 'h', 1, 'f', 't', 'false')")));
        QVERIFY(library.exec(QStringLiteral("INSERT INTO FileHighlightRects (highlightId, page, "
                                            "x1, y1, x2, y2) VALUES (1, 1, 0, 0, 0, 0)")));
        Settings::global()->setValue(Settings::General_RepairDatabaseFailed, failedBefore,
                                     Settings::PersistentStorage, Settings::SyncNow);
        // Taken before runDriver() stores its versions, for the rows in which the run must not add
        // to this table.
        const int recordedBefore = library.count(QStringLiteral("DataCleaner"));

        const Notification::Pointer notification = Notification::create(QString(), false);
        LogCapture log;
        // The schema version is also given as the last run version, as if the program that wrote
        // the library had been the last to open it.
        const Run run = runDriver(
                library, schema, compatible, schema,
                forceRepair ? DataCleaner::ForceRepair : DataCleaner::RepairIfNeeded, notification);

        QCOMPARE(run.error.code, code);
        if (code == DataCleaner::Error::NewerSchemaError)
            QCOMPARE(run.error.message,
                     QStringLiteral("Database schema version 88 is newer than app schema 87"));
        // The passes empty the load records. Each row starts with at least three loads, so an
        // empty table proves that they ran and a filled one that they did not.
        QCOMPARE(library.count(QStringLiteral("RunsSinceLastCleanup")) == 0, passesRan);
        QCOMPARE(run.statements.contains(QStringLiteral("VACUUM")), passesRan);
        QCOMPARE(QFile::exists(archivePath()), archived);
        QCOMPARE(library.count(QStringLiteral("SyncTokens")) == 0, dataUpdated);
        QCOMPARE(library.count(QStringLiteral("FileHighlights")) == 0, dataUpdated);
        // No step may run for a library at 87 or for one that is refused. From 60 the expected
        // list is every standard version above 60, in the order of the step table.
        QCOMPARE(run.steps, schema < 87 && code == 0 ? versionsAbove(schema) : QList<int>());
        // An upgrade brings the three stored versions to 87, 75 and 87, whatever they were before;
        // the library from 60 thus goes from compatible version 60 to 75. Runs without an upgrade
        // leave the DataCleaner table as it was, even the one with 101 loads, where the passes do
        // run.
        if (code == 0 && schema < 87) {
            QCOMPARE(DataCleaner::getSchemaVersion(library.db, DataCleaner::SCHEMA_VERSION_KEY),
                     87);
            QCOMPARE(DataCleaner::getSchemaVersion(library.db,
                                                   DataCleaner::COMPATIBLE_SCHEMA_VERSION_KEY),
                     75);
            QCOMPARE(DataCleaner::getSchemaVersion(library.db,
                                                   DataCleaner::LAST_RUN_SCHEMA_VERSION_KEY),
                     87);
        } else {
            QCOMPARE(library.count(QStringLiteral("DataCleaner")), recordedBefore);
        }
        // After successful passes the notification must no longer show work in progress, and the
        // failure flag must be off, or the next run would skip the passes.
        if (passesRan) {
            QVERIFY(!notification->isBusy());
            QVERIFY(!Settings::global()->value(Settings::General_RepairDatabaseFailed).toBool());
        }
    }

    void failedStepLeavesNoChange()
    {
        LibraryTestDatabase library;
        DataCleaner().createSchemaVersionTable(library.db);
        addLoads(library, 3);
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO Documents (id, uuid, title) VALUES (1, 'a', 'A')")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                               "status, inTrash) VALUES (1, 'r', 0, 'ObjectUnchanged', 'false')")));
        // char(9) is a tab inside the first name. It gives the repair something to clean, so that
        // the check further down can tell a rollback from a run that never touched the row.
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO DocumentContributors (documentId, contribution, firstNames, lastName) "
                "VALUES (1, 'DocumentAuthor', 'A' || char(9) || 'B', 'C')")));

        LogCapture log;
        // Step 83 fails after 81 and 82 have succeeded, so the driver is stopped in the middle of
        // the chain and not at its start.
        const Run run = runDriver(library, 80, 75, 80, DataCleaner::RepairIfNeeded,
                                  Notification::Pointer(), 83);
        QCOMPARE(run.error.code, int(DataCleaner::Error::UpgradeError));
        QVERIFY2(run.error.message.contains(QStringLiteral("no such table")),
                 qPrintable(run.error.message));
        QCOMPARE(run.steps, (QList<int> {81, 82, 83}));
        QVERIFY(log.text().contains(
                QStringLiteral("Unable to repair or upgrade database: ExceptionSqlQueryToLog")));
        // Nothing of the run stays: the cleaned name, the emptied load
        // records, the version.
        QCOMPARE(library.one(QStringLiteral("SELECT firstNames FROM DocumentContributors"))
                         .toString(),
                 QStringLiteral("A\tB"));
        QCOMPARE(library.count(QStringLiteral("RunsSinceLastCleanup")), 3);
        // Still the version that runDriver() committed, so the next start would begin again at
        // step 81.
        QCOMPARE(DataCleaner::getSchemaVersion(library.db, DataCleaner::SCHEMA_VERSION_KEY), 80);
        // SQLite refuses VACUUM inside a transaction, so it can come only after a commit, and a
        // failed run never gets that far.
        QVERIFY(!run.statements.contains(QStringLiteral("VACUUM")));
        // The one thing that does outlast the failure. It lives in the settings, not in the
        // database, so the rollback does not reach it.
        QVERIFY(Settings::global()->value(Settings::General_RepairDatabaseFailed).toBool());
    }

    void archiveHoldsTheDatabaseBeforeTheRun()
    {
        LibraryTestDatabase library;
        QVERIFY(QDir().mkpath(QFileInfo(archivePath()).absolutePath()));
        // Plain text, not a database: if the run kept this file instead of replacing it, opening
        // it as an archive below would fail.
        QFile old(archivePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an older archive");
        old.close();
        QVERIFY(library.exec(QStringLiteral(
                "INSERT INTO Documents (id, uuid, title) VALUES (1, 'a', 'Archived')")));
        QVERIFY(library.exec(
                QStringLiteral("INSERT INTO RemoteDocuments (documentId, remoteUuid, groupId, "
                               "status, inTrash) VALUES (1, 'r', 0, 'ObjectUnchanged', 'false')")));

        const Run run = runDriver(library, 70, 70, 70, DataCleaner::RepairIfNeeded);
        QCOMPARE(run.error.code, 0);
        // The name with .part must be gone once the run is over; what remains is the archive under
        // its final name.
        QVERIFY(!QFile::exists(archivePath() + QStringLiteral(".part")));

        // The archive opens with a key made from the account's profile uuid, so reading it needs
        // the same account as the library.
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(library.account().profileUuid()));
        SqliteDatabase::Pointer archive
                = SqliteDatabase::create(archivePath(), SqliteDatabase::ReadOnly, &key);
        QVERIFY(archive->isReallyOpen());
        // Version 70 here and 87 in the library below show that the copy was taken before the
        // upgrade wrote its versions.
        QCOMPARE(DataCleaner::getSchemaVersion(archive, DataCleaner::SCHEMA_VERSION_KEY), 70);
        QCOMPARE(SqliteUtils::queryResultOneData(archive,
                                                 QStringLiteral("SELECT title FROM Documents"))
                         .toString(),
                 QStringLiteral("Archived"));
        QCOMPARE(DataCleaner::getSchemaVersion(library.db, DataCleaner::SCHEMA_VERSION_KEY), 87);
    }
};

CORVANTA_TEST_CLASS(UpgradeAndRepairTest)
#include "tst_UpgradeAndRepair.moc"
