/*
 * Drives the backup service against real SQLite files in temporary and data folders and checks
 * what it leaves on disk, in its log and with its observers. Most cases first open an encrypted
 * library, start an internal backup into the numbered slots or a user backup into a zip, wait for
 * it to end, and then open the result with the same user's key. The service is one shared
 * instance, so its clock, suspension count, default observer and timer outlive a single case, and
 * cleanup() puts them back after each one. Marker files dropped into slots show which folder moved
 * where, and a replaced clock makes timer intervals predictable.
 */
#include "common/LibraryLockProbe.h"
#include "common/LogCapture.h"
#include "common/TestRegistry.h"

#include "data/FakeDataStore.h"
#include "libCorvanta/QZipReader.h"
#include "libCorvanta/Uuid.h"
#include "services/backup/BackupService.h"
#include "services/backup/Backups.h"
#include "services/database/IDatabaseService.h"
#include "shared/SqliteTestSupport.h"
#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/DatabaseSettingStoreEncrypted.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tags a folder with a known text, so that after a rotation the text tells which slot the folder
// came from. Missing parent folders are made on the way.
void writeMarker(const QString &folder, const QByteArray &text)
{
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(QStringLiteral("marker")));
    file.open(QIODevice::WriteOnly);
    file.write(text);
}

// A file that is missing or can't be opened gives an empty array, so a comparison with a non-empty
// text fails just as it would for wrong content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Records what a backup job told its observer, in order.
class BackupObserverRecorder : public QObject
{
    Q_OBJECT

public:
    QStringList messages;
    int succeeded = 0;
    int failed = 0;

    // The service gets this object and slot names as strings, matched at run time: renaming a slot
    // or changing its parameters still compiles but breaks the connection. The recorder must live
    // until the backup it observes has ended.
    BackupProgressObserverInfo info()
    {
        return {this, SLOT(onMessage(QString)), SLOT(onSucceeded()), SLOT(onFailed())};
    }

public slots:
    void onMessage(const QString &text) { messages.append(text); }
    void onSucceeded() { ++succeeded; }
    void onFailed() { ++failed; }
};

// A fixed day at 10:minute:45. The 45 seconds matter: the expected timer intervals are whole
// minutes, so 10:23:45 must give 37 minutes and not 36 minutes and 15 seconds.
QDateTime backupTestClockAt(int minute)
{
    return QDateTime(QDate(2026, 12, 12), QTime(10, minute, 45));
}

} // namespace

// Qt Test runs each private slot as a case, calls a slot with the suffix _data first to fill its
// rows, and calls cleanup() after each row, even when the row failed.
class BackupServiceTest : public QObject
{
    Q_OBJECT

private:
    // Shared by all cases. Library files don't collide in it because openLibrary() names each one
    // after a new UUID.
    QTemporaryDir m_libraryDir;
    Corvanta::Uuid m_user;
    // The database service is handed this same pointer, so the library stays referenced until both
    // sides have dropped it, as cleanup() does.
    SqliteDatabase::Pointer m_library;

    // The signed-in user's library, open in the database service.
    void openLibrary(int documents,
                     SqliteDatabase::OpenFlags flags
                     = SqliteDatabase::ReadWrite | SqliteDatabase::Create)
    {
        // The new UUID serves as profile id, as source of the database key and as file name.
        // Checks that reopen a library or a copy must therefore build their key from m_user after
        // this call.
        m_user = Corvanta::Uuid::createUuid();
        Account::setEmailSession(QStringLiteral("ada@example.org"));
        Account::setProfileUuidSession(m_user.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        const SqlDatabaseKey key(m_user);
        m_library = SqliteDatabase::create(m_libraryDir.filePath(m_user.toString() + ".sqlite"),
                                           flags, &key);
        // A failing QVERIFY returns from this helper alone. The calling case is marked as failed
        // but runs on.
        QVERIFY(m_library->isReallyOpen());
        QVERIFY(SqliteUtils::exec(m_library,
                                  QStringLiteral("CREATE TABLE Documents (id INTEGER "
                                                 "PRIMARY KEY, title VARCHAR)")));
        // Long titles give the file its size: 600 rows make about 1.2 MB of text, enough to keep a
        // backup running while a case acts on it, whereas 3 rows are copied quickly.
        const QString title(2000, QLatin1Char('x'));
        for (int id = 1; id <= documents; ++id) {
            QVERIFY(SqliteUtils::exec(m_library,
                                      QStringLiteral("INSERT INTO Documents VALUES "
                                                     "(%1, '%2')")
                                              .arg(id)
                                              .arg(title)));
        }
        // Commits the rows before the library is handed over, so that a second connection can read
        // them.
        m_library->commitAutoTransaction();
        IDatabaseService::instance()->setDatabase(m_library);
    }

    static QString slot(int id) { return Backups::slotPath(id); }
    // The watched-folder database that a user backup packs under this same file name. It lies in
    // the data location, outside the temporary folders, so cleanup() has to delete it.
    static QString monitorPath()
    {
        return QDir(Locations::dataLocation()).filePath("monitor.sqlite");
    }
    // Kept apart from the library's folder, so that a listing of it can demand that the zip is the
    // sole file there.
    QTemporaryDir m_zipDir;
    QString zipPath() const { return m_zipDir.filePath("mine.zip"); }

    // Keeps the order in which the reader lists the entries, since callers compare the order too.
    static QStringList zipEntries(const QString &path)
    {
        Corvanta::QZipReader zip(path);
        QStringList names;
        for (const auto &entry : zip.fileInfoList())
            names.append(entry.filePath);
        return names;
    }

    // Opens a copy of a backed-up library with the user's key and checks it
    // whole.
    void verifyLibraryCopy(const QString &path, int documents)
    {
        const SqlDatabaseKey key(m_user);
        SqliteDatabase::Pointer copy = SqliteDatabase::create(path, SqliteDatabase::ReadOnly, &key);
        QVERIFY(copy && copy->isReallyOpen());
        QCOMPARE(SqliteUtils::queryResultOneData(copy, QStringLiteral("PRAGMA integrity_check"))
                         .toString(),
                 QStringLiteral("ok"));
        QCOMPARE(SqliteUtils::countRows(copy, QStringLiteral("Documents")), documents);
    }

    // Replaces any existing content, but the folder must exist already, unlike with writeMarker().
    static void writeFile(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }

private slots:
    void cleanup()
    {
        BackupService::Pointer service = BackupService::instance();
        // Comes first because a backup still running could write into the slots, or use the
        // library, while the steps below take them away.
        service->waitForBackupDone();
        service->stopAutoBackups();
        // Default observers are recorders on a case's stack and are gone by now, so the service
        // must not keep pointing at one.
        service->clearDefaultObserver();
        service->setClock([] { return QDateTime::currentDateTime(); });
        // Suspensions are counted, and a case that failed early may leave more than one, so this
        // resumes until none is left.
        while (service->isAutoBackupSuspended())
            service->resumeAutoBackups();
        // The last resume above starts the timer again, hence a second stop.
        service->stopAutoBackups();
        QFile::remove(monitorPath());
        QFile::remove(zipPath());
        IDatabaseService::instance()->setDatabase(SqliteDatabase::Pointer());
        m_library.reset();
        // Goes one past the six slots in use, so that a seventh folder made by a wrong rotation
        // doesn't leak into the next case.
        for (int id = 1; id <= 7; ++id)
            QDir(slot(id)).removeRecursively();
    }

    void slotsLiveInTheDataLocationWithoutAnOpenStore()
    {
        QCOMPARE(Backups::slotNameById(3), QStringLiteral("backupSlot3"));
        QCOMPARE(slot(1), QDir(Locations::dataLocation()).absoluteFilePath("backupSlot1"));
    }

    void backupRotatesTheSlotsAndWritesSlotOne_data()
    {
        QTest::addColumn<QList<int>>("present");
        QTest::addColumn<QList<int>>("after");
        QTest::addColumn<QString>("moved");
        // Six folders are present but five are moved: slot 6 is dropped, and 1 to 5 become 2 to 6.
        QTest::newRow("all six slots")
                << QList<int> {1, 2, 3, 4, 5, 6} << QList<int> {2, 3, 4, 5, 6} << "5";
        // A gap is not closed: slot 3 moves to 4 although 1 and 2 are empty.
        QTest::newRow("only slot 3") << QList<int> {3} << QList<int> {4} << "1";
        QTest::newRow("none") << QList<int> {} << QList<int> {} << "0";
    }

    void backupRotatesTheSlotsAndWritesSlotOne()
    {
        QFETCH(QList<int>, present);
        QFETCH(QList<int>, after);
        QFETCH(QString, moved);
        openLibrary(3);
        for (const int id : present)
            writeMarker(slot(id), QByteArray::number(id));
        LogCapture log;

        // True means that the backup was started, not that it worked: the call also returns true
        // when no library is open. The result has to be read from the log, the slots or an
        // observer.
        QVERIFY(BackupService::instance()->createInternalBackupNow(true));
        QVERIFY(!BackupService::instance()->isBackupRunning());

        QVERIFY(log.text().contains(
                QRegularExpression(QStringLiteral("Moved\\s+%1\\s+backups").arg(moved))));
        // Each old slot one number up; slot 6 of before is gone.
        for (const int id : after)
            QCOMPARE(readFile(QDir(slot(id)).filePath("marker")), QByteArray::number(id - 1));
        QVERIFY(!QDir(slot(7)).exists());
        // Slot 1 is a newly made folder, not the old one with its files overwritten.
        QVERIFY(!QFile::exists(QDir(slot(1)).filePath("marker")));

        const QJsonObject info
                = QJsonDocument::fromJson(readFile(QDir(slot(1)).filePath("info.json"))).object();
        // Numbers are stored as JSON strings. toString() on a real JSON number would give an empty
        // string and fail here.
        QCOMPARE(info.value("documents").toString(), QStringLiteral("3"));
        QCOMPARE(info.value("uuid").toString(),
                 m_user.toString(Corvanta::Uuid::WithoutCurlyBrackets));
        QCOMPARE(info.value("format").toString(), QStringLiteral("1"));

        // The copy opens with the user's key and holds the library's rows.
        const SqlDatabaseKey key(m_user);
        SqliteDatabase::Pointer copy = SqliteDatabase::create(
                QDir(slot(1)).filePath("database.sqlite"), SqliteDatabase::ReadOnly, &key);
        QVERIFY(copy->isReallyOpen());
        QCOMPARE(SqliteUtils::countRows(copy, QStringLiteral("Documents")), 3);
        // The library itself is opened with a write-ahead log, but its copy must not need one: in
        // "delete" mode the single file is complete without a -wal file beside it.
        QCOMPARE(SqliteUtils::queryResultOneData(copy, QStringLiteral("PRAGMA journal_mode"))
                         .toString(),
                 QStringLiteral("delete"));
    }

    // The library's log checkpoints run on their own thread, as the
    // program's do: a write made just before a backup, or before the
    // library is closed and its file copied alone, is in the copy.
    void copiesRightAfterAWriteHoldIt()
    {
        openLibrary(3);
        m_library->setBackgroundCheckpoints(true);
        CheckpointRecorder checkpoints;
        // Past the thousand pages of log that start a checkpoint.
        QVERIFY(SqliteUtils::exec(m_library,
                                  QStringLiteral("WITH RECURSIVE n(id) AS (SELECT 4 UNION ALL "
                                                 "SELECT id + 1 FROM n WHERE id < 2503) INSERT "
                                                 "INTO Documents SELECT id, printf('%.2000c', "
                                                 "'y') FROM n")));
        // Waits until a checkpoint has run, so that the row inserted next is written after it. The
        // insert above adds ids 4 to 2503, that is 2500 rows of 2000 characters or 5,000,000
        // bytes, more than a thousand pages of SQLite's default 4096 bytes (4,096,000).
        QTRY_VERIFY_WITH_TIMEOUT(checkpoints.made(), 5000);
        // Brings the total to 3 + 2500 + 1 = 2504 rows, the count both copies must show.
        QVERIFY(SqliteUtils::exec(m_library,
                                  QStringLiteral("INSERT INTO Documents VALUES (2504, 'last')")));
        m_library->commitAutoTransaction();

        QVERIFY(BackupService::instance()->createInternalBackupNow(true));
        verifyLibraryCopy(QDir(slot(1)).filePath("database.sqlite"), 2504);

        const QString file = m_library->filePath();
        // Closing has to bring the whole log into the main file and remove it, because the plain
        // file copy below takes the main file alone.
        QVERIFY(m_library->close());
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        const QTemporaryDir copies;
        const QString copy = copies.filePath("copied.sqlite");
        QVERIFY(QFile::copy(file, copy));
        verifyLibraryCopy(copy, 2504);
    }

    void backupWithoutAnOpenLibraryFails()
    {
        LogCapture log;
        // No library was opened, and cleanup() gave the service a null one. The call still returns
        // true, and the failure shows in the log.
        QVERIFY(BackupService::instance()->createInternalBackupNow(true));
        QVERIFY(log.text().contains(
                QStringLiteral("Backup to temporary database failed - Can't open database")));
        // Nothing half-written takes slot 1.
        QVERIFY(!QDir(slot(1)).exists());
    }

    void secondBackupIsRefusedWhileOneRuns()
    {
        // Large enough for several throttled copy steps.
        openLibrary(600);
        BackupService::Pointer service = BackupService::instance();
        // With nothing running there is nothing to wait for, and the call says so with false.
        // After a real backup, further down, it returns true.
        QVERIFY(!service->waitForBackupDone());
        // Returns while the copy is still going on, unlike createInternalBackupNow(), which has
        // finished when it returns.
        QVERIFY(service->createInternalBackup(false));
        QVERIFY(service->isBackupRunning());
        QElapsedTimer timer;
        timer.start();
        LogCapture log;
        QVERIFY(!service->createInternalBackupNow(true));
        // The refusal must come at once. A call that waited for the running backup before giving
        // up would miss this limit.
        QVERIFY(timer.elapsed() < TestTime::scaled(1000));
        QVERIFY(log.text().contains(
                QStringLiteral("Failed to create backup - a backup is already in progress")));
        QVERIFY(service->waitForBackupDone());
        QVERIFY(!service->isBackupRunning());
        QVERIFY(QFile::exists(QDir(slot(1)).filePath("database.sqlite")));
    }
    void autoBackupTimerAimsAtTheNextFullHour_data()
    {
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("minutesToWait");
        // On the full hour the timer aims at the following one: minute 0 waits 60 minutes, not 0,
        // which would fire again at once.
        QTest::newRow("minute 0") << 0 << 60;
        QTest::newRow("minute 23") << 23 << 37;
        QTest::newRow("minute 59") << 59 << 1;
    }

    void autoBackupTimerAimsAtTheNextFullHour()
    {
        QFETCH(int, minute);
        QFETCH(int, minutesToWait);
        BackupService::Pointer service = BackupService::instance();
        // Set before the start, because the interval is worked out from the clock when the timer
        // is started.
        service->setClock([minute] { return backupTestClockAt(minute); });
        LogCapture log;
        service->startAutoBackups();
        QVERIFY(service->autoBackupTimer()->isActive());
        QVERIFY(service->autoBackupTimer()->isSingleShot());
        // Milliseconds: minute 23 waits 37 * 60000 = 2220000.
        QCOMPARE(service->autoBackupTimer()->interval(), minutesToWait * 60000);
        QVERIFY(log.text().contains(
                QRegularExpression(QStringLiteral("Setting auto backup to be done in\\s+%1\\s+"
                                                  "minutes")
                                           .arg(minutesToWait))));
    }

    void suspendedFiringBacksNothingUpUntilTheLastResume()
    {
        openLibrary(2);
        BackupService::Pointer service = BackupService::instance();
        service->setClock([] { return backupTestClockAt(10); });
        // The restore menu and the preferences page may both suspend.
        service->suspendAutoBackups();
        service->suspendAutoBackups();
        LogCapture log;
        // As the single-shot timer fires: it is idle by then.
        service->onTryTriggerAutoBackup();
        QVERIFY(log.text().contains(
                QStringLiteral("Not triggering auto backup as it's suspended")));
        QVERIFY(!service->isBackupRunning());
        // A firing that falls into a suspension doesn't set the timer again. The last resume does
        // that.
        QVERIFY(!service->autoBackupTimer()->isActive());

        // One of two suspensions is still open, so the timer has to stay idle.
        service->resumeAutoBackups();
        QVERIFY(!service->autoBackupTimer()->isActive());
        // Moved on from 10:10 to 10:40 to show that the wait is measured at the last resume: 20
        // minutes, where the earlier time would have given 50.
        service->setClock([] { return backupTestClockAt(40); });
        service->resumeAutoBackups();
        QVERIFY(service->autoBackupTimer()->isActive());
        QCOMPARE(service->autoBackupTimer()->interval(), 20 * 60000);
        // Resuming sets the timer but doesn't catch up on the backup that was skipped.
        QVERIFY(!QDir(slot(1)).exists());

        service->onTryTriggerAutoBackup();
        QVERIFY(log.text().contains(QStringLiteral("Triggering auto backup")));
        QVERIFY(service->waitForBackupDone());
        verifyLibraryCopy(QDir(slot(1)).filePath("database.sqlite"), 2);
        QCOMPARE(service->autoBackupTimer()->interval(), 20 * 60000);
    }

    void hourlyFiringDuringAUserBackupRetriesAndFollowsIt()
    {
        openLibrary(600);
        BackupService::Pointer service = BackupService::instance();
        // One minute before the hour, the normal wait is 60000 ms, which is easy to tell from the
        // short retry of 50 ms checked below.
        service->setClock([] { return backupTestClockAt(59); });
        BackupObserverRecorder observer;
        QVERIFY(service->createUserBackup(zipPath(), observer.info()));
        QVERIFY(service->isBackupRunning());
        LogCapture log;
        service->onTryTriggerAutoBackup();
        QVERIFY(log.text().contains(
                QStringLiteral("Not triggering auto backup as there is already a backup running")));
        QVERIFY(service->autoBackupTimer()->isActive());
        // A busy service is asked again after 50 ms, so the hourly backup is put off and not lost
        // until the next hour.
        QCOMPARE(service->autoBackupTimer()->interval(), 50);
        QVERIFY(!QDir(slot(1)).exists());

        // The retries go on until the user backup has ended, then the
        // automatic one starts and the timer aims at the next hour again.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(slot(1)).filePath("database.sqlite")), 30000);
        // The QTRY macros run the event loop while they poll. The retry timer needs that to fire.
        QTRY_COMPARE_WITH_TIMEOUT(observer.succeeded, 1, 30000);
        service->waitForBackupDone();
        QCOMPARE(service->autoBackupTimer()->interval(), 60000);
        const QString text = log.text();
        // Compares positions in the log: the user's zip must be finished before the automatic
        // backup is triggered.
        QVERIFY(text.indexOf(QStringLiteral("Backed up database to ") + zipPath())
                < text.indexOf(QStringLiteral("Triggering auto backup")));
        QCOMPARE(observer.failed, 0);
    }

    // Signed in from an earlier start (no session): the hourly backup names
    // the account of its start, read on this thread, while this thread keeps
    // writing the sign-in store as the backup copies.
    void hourlyBackupNamesTheAccountOfItsStart()
    {
        openLibrary(600);
        // Drops the session that openLibrary() set, so that the account has to come from the
        // sign-in store written next.
        Account::deleteSession();
        const QString user = m_user.toString(Corvanta::Uuid::WithoutCurlyBrackets);
        DatabaseSettingStoreEncrypted signIn;
        signIn.writeEmail(QStringLiteral("ada@example.org"));
        signIn.writeUserUuid(user);
        QVERIFY(signIn.sync());
        BackupService::Pointer service = BackupService::instance();
        QVERIFY(service->createInternalBackup(false));
        int writes = 0;
        while (service->isBackupRunning()) {
            // Each pass stores another UUID while the copy runs. A backup that read the account
            // late would put one of these into info.json.
            signIn.writeUserUuid(QStringLiteral("someone-else-%1").arg(++writes));
            signIn.sync();
            QTest::qWait(2);
        }
        // The sign-in store isn't reset by cleanup(), so the entries are removed here, before the
        // checks that could end the case early.
        signIn.deleteAllFromDatabase();
        // Shows that the store really changed during the backup. Had the copy ended at once, the
        // UUID check below would prove nothing.
        QVERIFY(writes > 1);
        const QJsonObject info
                = QJsonDocument::fromJson(readFile(QDir(slot(1)).filePath("info.json"))).object();
        QCOMPARE(info.value("uuid").toString(), user);
        verifyLibraryCopy(QDir(slot(1)).filePath("database.sqlite"), 600);
    }

    void userBackupWaitsForARunningAutomaticBackup()
    {
        openLibrary(600);
        BackupService::Pointer service = BackupService::instance();
        QVERIFY(service->createInternalBackup(false));
        QVERIFY(service->isBackupRunning());
        BackupObserverRecorder observer;
        // A user backup waits for the running one and then starts, where a second internal backup
        // would be refused.
        QVERIFY(service->createUserBackup(zipPath(), observer.info()));
        // It waited: the automatic backup is complete by now.
        verifyLibraryCopy(QDir(slot(1)).filePath("database.sqlite"), 600);
        QVERIFY(service->waitForBackupDone());
        // The wait can return before a queued call has reached the recorder, so this polls with
        // the event loop running instead of comparing once.
        QTRY_COMPARE(observer.succeeded, 1);
        QCOMPARE(observer.failed, 0);
        QVERIFY(observer.messages.contains(QStringLiteral("Backed up database to ") + zipPath()));
    }

    void userBackupZipHoldsTheEntriesInOrder_data()
    {
        QTest::addColumn<bool>("withMonitor");
        QTest::addColumn<QStringList>("entries");
        // The watched-folder database comes first when there is one. Without the file its entry is
        // left out, not written empty.
        QTest::newRow("with a watched-folder database")
                << true << QStringList {"monitor.sqlite", "info.json", "database.sqlite"};
        QTest::newRow("without") << false << QStringList {"info.json", "database.sqlite"};
    }

    void userBackupZipHoldsTheEntriesInOrder()
    {
        QFETCH(bool, withMonitor);
        QFETCH(QStringList, entries);
        openLibrary(4);
        if (withMonitor)
            writeFile(monitorPath(), "watched folders");
        // An existing file of the user's is replaced as a whole.
        writeFile(zipPath(), QByteArray(100000, 'z'));
        BackupObserverRecorder observer;
        QVERIFY(BackupService::instance()->createUserBackup(zipPath(), observer.info()));
        BackupService::instance()->waitForBackupDone();
        QTRY_COMPARE(observer.succeeded, 1);

        QCOMPARE(zipEntries(zipPath()), entries);
        Corvanta::QZipReader zip(zipPath());
        if (withMonitor)
            QCOMPARE(zip.fileData("monitor.sqlite"), QByteArray("watched folders"));
        const QJsonObject info = QJsonDocument::fromJson(zip.fileData("info.json")).object();
        // Fixes the shape of info.json: seven fields, each a string. A new field in the service
        // means a new count here.
        QCOMPARE(info.keys().size(), 7);
        for (const QString &key : info.keys())
            QVERIFY2(info.value(key).isString(), qPrintable(key));
        QCOMPARE(info.value("format").toString(), QStringLiteral("1"));
        QCOMPARE(info.value("documents").toString(), QStringLiteral("4"));
        QCOMPARE(info.value("server").toString(), Account::fromSettings().server());

        QTemporaryDir out;
        const QString copyPath = out.filePath("database.sqlite");
        // SQLite opens paths, not byte arrays, so the entry is unpacked to a file before it is
        // checked.
        writeFile(copyPath, zip.fileData("database.sqlite"));
        verifyLibraryCopy(copyPath, 4);
        // Nothing is left beside the user's file.
        QCOMPARE(QDir(m_zipDir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList {"mine.zip"});
    }

    // The watched folders' database may be open, even writing, while a
    // backup reads it: its locks stay, and another process's write is refused.
    void backupKeepsTheLocksOfAnOpenWatchedFolderDatabase()
    {
        openLibrary(2);
        SqliteDatabase::Pointer monitor = SqliteDatabase::create(
                monitorPath(), SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
        QVERIFY(SqliteUtils::exec(monitor, QStringLiteral("CREATE TABLE Folders (path)")));
        QVERIFY(SqliteUtils::exec(monitor, QStringLiteral("INSERT INTO Folders VALUES ('a')")));
        // Left open across the whole backup, so that this connection holds the write lock while
        // the backup reads the same file.
        monitor->startTransaction();
        QVERIFY(SqliteUtils::exec(monitor, QStringLiteral("INSERT INTO Folders VALUES ('b')")));

        BackupObserverRecorder observer;
        QVERIFY(BackupService::instance()->createUserBackup(zipPath(), observer.info()));
        BackupService::instance()->waitForBackupDone();
        QTRY_COMPARE(observer.succeeded, 1);
        // Asked from another process because POSIX file locks belong to a process: if the backup
        // opened and closed the file by itself, this process would lose SQLite's locks on it, and
        // a look from inside wouldn't show that. "begin=busy" means that the other process can't
        // start a write.
        QCOMPARE(probeDatabaseLocksFromAnotherProcess(monitorPath(), QString()),
                 QByteArray("shared=1 write=1 begin=busy"));
        QVERIFY(monitor->endTransaction());
        QVERIFY(zipEntries(zipPath()).contains(QStringLiteral("monitor.sqlite")));
        // The last connection takes its log and shared memory along.
        monitor.reset();
    }

    // A backup that fails keeps what was there: the slots are not rotated
    // and the user's zip file is not touched.
    void failedBackupLeavesEarlierBackupsAlone()
    {
        for (int id = 1; id <= 6; ++id)
            writeMarker(slot(id), QByteArray::number(id));
        writeFile(zipPath(), "the user's older backup");
        BackupService::Pointer service = BackupService::instance();
        BackupObserverRecorder automatic;
        // Internal backups report to the default observer, while a user backup reports to the one
        // passed with the call.
        service->setDefaultObserver(automatic.info());

        // No library is open in this case, so both backups fail when they try to open the
        // database.
        QVERIFY(service->createInternalBackupNow(true));
        QTRY_COMPARE(automatic.failed, 1);
        QVERIFY(automatic.messages.contains(QStringLiteral("Failed to open database.")));
        for (int id = 1; id <= 6; ++id)
            QCOMPARE(readFile(QDir(slot(id)).filePath("marker")), QByteArray::number(id));

        BackupObserverRecorder user;
        QVERIFY(service->createUserBackup(zipPath(), user.info()));
        service->waitForBackupDone();
        QTRY_COMPARE(user.failed, 1);
        QCOMPARE(user.succeeded, 0);
        QCOMPARE(readFile(zipPath()), QByteArray("the user's older backup"));
        // Still 1 after the user backup failed too, so that failure went to its own observer
        // alone.
        QCOMPARE(automatic.failed, 1);
        // Looks for unfinished work under a "partial" name, hidden entries included, that a failed
        // backup should have removed.
        const QStringList left
                = QDir(Backups::backupsLocation())
                          .entryList(QStringList {"*partial*"}, QDir::AllEntries | QDir::Hidden);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(',')));
    }

    void lockedLibraryGivesUpAfterTwentySteps()
    {
        // The timeout is a global default, so it is saved here and put back before the checks,
        // which could return early.
        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        // With no timeout a locked database reports busy at once, so the twenty steps don't each
        // wait. It is set before the connections are opened.
        SqliteDatabase::setDefaultBusyTimeout(0);
        // Without a write-ahead log an exclusive transaction keeps readers out. With one, the
        // backup could read past the writer and would succeed.
        openLibrary(3,
                    SqliteDatabase::ReadWrite | SqliteDatabase::Create
                            | SqliteDatabase::NoWriteAheadLog);
        const SqlDatabaseKey key(m_user);
        SqliteDatabase::Pointer holder = SqliteDatabase::create(
                m_libraryDir.filePath(m_user.toString() + ".sqlite"),
                SqliteDatabase::ReadWrite | SqliteDatabase::NoWriteAheadLog, &key);
        QVERIFY(holder->isReallyOpen());
        // The explicit BEGIN below would fail inside a transaction the connection had already
        // opened by itself, as SQLite doesn't nest them.
        holder->setAutoTransactionEnabled(false);
        QVERIFY(SqliteUtils::exec(holder, QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(SqliteUtils::exec(holder, QStringLiteral("DELETE FROM Documents WHERE id = 1")));
        writeMarker(slot(1), "1");

        BackupObserverRecorder observer;
        BackupService::instance()->setDefaultObserver(observer.info());
        LogCapture log;
        QVERIFY(BackupService::instance()->createInternalBackupNow(true));
        QTRY_COMPARE(observer.failed, 1);
        SqliteUtils::exec(holder, QStringLiteral("ROLLBACK"));
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);

        QVERIFY(log.text().contains(
                QStringLiteral("Backup to temporary database faild - too busy")));
        // One progress message for each step, so 20 messages are 20 tries before the service gives
        // up.
        QCOMPARE(observer.messages.filter(QStringLiteral("Backing up database... (")).size(), 20);
        QCOMPARE(observer.messages.last(), QStringLiteral("Failed to create backup database."));
        // The marker is still in slot 1 and slot 2 doesn't exist, so no rotation took place before
        // the copy had succeeded.
        QCOMPARE(readFile(QDir(slot(1)).filePath("marker")), QByteArray("1"));
        QVERIFY(!QDir(slot(2)).exists());
    }
    void listingGivesSlotsBeforeOldLayoutFolders()
    {
        openLibrary(1);
        FakeDataStore store;
        // The store lives on the stack, so the shared pointer gets a deleter that does nothing. It
        // has to be taken out of the service again before this function ends.
        IDatabaseService::instance()->setDataStore(
                QSharedPointer<DataStore>(&store, [](DataStore *) {}));
        const QString backups = Backups::backupsLocation();
        QVERIFY(QDir(backups).exists());
        // With a data store set, backups go to a folder of their own, not to the data location
        // used without one.
        QVERIFY(QDir(backups).canonicalPath() != QDir(Locations::dataLocation()).canonicalPath());
        QVERIFY(BackupService::instance()->createInternalBackupNow(true));

        // An old-layout backup directly in the data directory.
        const QString old = QDir(Locations::dataLocation()).filePath("oldBackup");
        QDir().mkpath(old);
        writeFile(QDir(old).filePath("info.txt"), "Wed May 20 03:40:13 1998");
        {
            // The inner block closes this database before the listing. The old layout is an
            // unencrypted file named after email and server.
            SqliteDatabase::Pointer database = SqliteDatabase::create(
                    QDir(old).filePath("ada@example.org@" + Account::fromSettings().server()
                                       + ".sqlite"),
                    SqliteDatabase::ReadWrite | SqliteDatabase::Create
                            | SqliteDatabase::NoWriteAheadLog,
                    nullptr);
            QVERIFY(SqliteUtils::exec(database, "CREATE TABLE Documents (id INTEGER)"));
        }

        const BackupMetaDatas found = BackupService::instance()->listBackups();
        IDatabaseService::instance()->setDataStore(QSharedPointer<DataStore>());
        QDir(old).removeRecursively();
        // cleanup() looks for slots where they lie without a store, so it wouldn't reach this
        // folder. Removal comes before the comparisons because a failing one returns at once.
        QDir(backups).removeRecursively();
        QCOMPARE(found.size(), 2);
        // The slot is listed first, then the old folder, which is told apart by newFormat being
        // false.
        QCOMPARE(found.at(0).path, QDir(backups).absoluteFilePath("backupSlot1"));
        QVERIFY(found.at(0).newFormat);
        QCOMPARE(found.at(0).documentCount, 1);
        QCOMPARE(found.at(1).path, old);
        QVERIFY(!found.at(1).newFormat);
    }
};

CORVANTA_TEST_CLASS(BackupServiceTest)
#include "tst_BackupService.moc"
