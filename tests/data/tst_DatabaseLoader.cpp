/*
 * Runs whole database loads and checks the error, the action flags, the renames and what is left
 * on disk. One helper starts the load, waits if it goes on in the background, then gathers the
 * outcome and takes the database out of the loader. The id migration tests put a recording fake in
 * place of the web request and install a session for the length of a test. The repair setting and
 * the session are process-wide, so they are put back afterwards. The last tests cover the
 * renaming, copying and monitoring reset that DataRescue does on files.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"
#include "data/UpgradeFixtureDatabase.h"
#include "shared/SqliteTestSupport.h"

#include "data/DataCleaner.h"
#include "data/DataRescue.h"
#include "data/DatabaseLoaderImpl.h"
#include "remote/ApplicationOAuth2.h"
#include "remote/FakeOApiRequestIds.h"
#include "services/backup/Backups.h"
#include "shared/account/InMemoryOAuth2Session.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

#include <linux/capability.h>
#include <memory>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The outcome of one load. returned is the value of load(): true when work went on after the call,
// which says nothing about success; that is in error. database is set after a failed load too, but
// is then not open.
struct LoadResult
{
    bool returned = false;
    int finishedCount = 0;
    DatabaseLoader::OpenError error;
    SqliteDatabase::Pointer database;
    QStringList renamedTo;
    int actions = 0;
};

// Loads as the local store does: waits for finished() only when load()
// said the work goes on.
LoadResult runLoad(DatabaseLoaderImpl &loader, const QString &directory, const Account &account,
                   const QString &name)
{
    // Both spies must be connected before load(), which may emit either signal inside the call; a
    // spy made later would miss it.
    QSignalSpy finished(&loader, &DatabaseLoader::finished);
    QSignalSpy renamed(&loader, &DatabaseLoader::databaseRenamed);
    LoadResult result;
    result.returned = loader.load(directory, account, name);
    // wait() waits for a further emission, so if finished() had already come it would sit out the
    // whole 30 seconds. The count is therefore looked at first.
    if (result.returned && finished.isEmpty())
        finished.wait(TestTime::scaled(30000));
    result.finishedCount = finished.count();
    result.error = loader.error();
    // The loader gives its database away once: a second takeDatabase() returns null, which several
    // tests check after this helper has run.
    result.database = loader.takeDatabase();
    result.actions = loader.actions();
    for (const QList<QVariant> &arguments : renamed)
        result.renamedTo.append(arguments.at(0).toString());
    return result;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as an empty array, just like an empty file, so callers
    // compare with known content or check the size.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    // WriteOnly empties an existing file first, so shorter content leaves no old tail behind.
    // Comparing the count makes a partial write a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

Account newAccount()
{
    Account account;
    // A fresh uuid on each call gives an account whose key does not open a library made for
    // another one; the "other account" case depends on this.
    account.setProfileUuid(
            Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    return account;
}

// The bytes of a plain database with a table of its own, as another
// program leaves it (a rollback journal, not a write-ahead log).
QByteArray plainDatabaseOfAnotherProgram(const QString &folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("other-program.db"));
    {
        // The null key makes the file plain. A failure on the way returns an empty array, which
        // the caller notices because the bytes then lack the SQLite header.
        SqliteDatabase::Pointer database = SqliteDatabase::create(
                path,
                SqliteDatabase::ReadWrite | SqliteDatabase::Create
                        | SqliteDatabase::NoWriteAheadLog,
                nullptr);
        if (!database->isOpen()
            || !SqliteUtils::exec(database,
                                  QStringLiteral("CREATE TABLE recipes (name TEXT, minutes INT)"))
            || !SqliteUtils::exec(database,
                                  QStringLiteral("INSERT INTO recipes VALUES ('soup', 40)")))
            return QByteArray();
        database->close();
    }
    // Read only after the connection is closed, then removed, since the folder is the library's
    // own and should hold nothing but the library when the load starts.
    const QByteArray bytes = readFile(path);
    QFile::remove(path);
    return bytes;
}

// The setting is shared by the whole process. A request left behind would make the next test's
// load run the upgrade task, so the loading tests clear it in init() and, where they set it, in
// cleanup() as well.
void setRepairRequested(bool requested)
{
    Settings::global()->setValue(Settings::General_RepairDatabase, requested,
                                 Settings::RunOnlyStorage);
}

// Installs a process-wide session with the given access token while it lives.
class SignedInSession
{
public:
    explicit SignedInSession(const QString &accessToken)
    {
        m_session.setAccessToken(accessToken);
        // The pointer is set before the provider is installed, because the provider dereferences
        // it; the destructor goes the other way round. Only one such object may live at a time: a
        // second would replace the first one's session and leave none when it goes.
        current() = &m_session;
        ApplicationOAuth2::setSessionProvider([]() -> OAuth2Session & { return *current(); });
    }
    ~SignedInSession()
    {
        ApplicationOAuth2::setSessionProvider(nullptr);
        current() = nullptr;
    }

private:
    // Returns a reference to the one static pointer, so that it can be both read and assigned. The
    // provider captures nothing and finds the session through it.
    static InMemoryOAuth2Session *&current()
    {
        static InMemoryOAuth2Session *session = nullptr;
        return session;
    }

    InMemoryOAuth2Session m_session;
};

// The fake ids resource, writing down the size of every batch; the batch
// numbered failOnBatch (from 1) is refused.
class RecordingIdRequest : public FakeOApiRequestIds
{
public:
    // The list is borrowed from the loader that makes the request, so the loader must outlive the
    // request.
    RecordingIdRequest(QList<int> *batchSizes, int failOnBatch)
        : m_batchSizes(batchSizes)
        , m_failOnBatch(failOnBatch)
    { }

    void convertIdsToUuids(const OApiIdToUuidList &legacyIds) override
    {
        m_batchSizes->append(legacyIds.size());
        // The size was appended just above, so the length of the list is the number of the current
        // batch: with failOnBatch 2, the second call finds two entries and is refused. The value 0
        // never matches, so no batch is refused. As the list belongs to the loader, a second
        // request from the same loader would go on counting.
        if (m_batchSizes->size() == m_failOnBatch)
            emit convertIdsToUuidsFailed(
                    ApiError(ApiError::ServerError, QStringLiteral("refused")));
        else
            FakeOApiRequestIds::convertIdsToUuids(legacyIds);
    }

private:
    QList<int> *m_batchSizes;
    int m_failOnBatch;
};

// The loader with the fake ids resource in place of the web API's.
class FakeIdsLoader : public DatabaseLoaderImpl
{
public:
    using DatabaseLoaderImpl::DatabaseLoaderImpl;

    // Must be set before the load, because it is copied into the request when that is made.
    int failOnBatch = 0;
    QList<int> batchSizes;
    int migrations = 0;

protected:
    OApiRequestIds *createIdRequest() override
    {
        // Counts the requests made, so that a test can tell a load that started no migration from
        // one that had nothing to send.
        ++migrations;
        return new RecordingIdRequest(&batchSizes, failOnBatch);
    }
};

// The texts a notification showed, in order, also those set from a worker.
class NotificationTexts : public QObject
{
public:
    explicit NotificationTexts(const Notification::Pointer &notification)
    {
        // The bare pointer only identifies the sender for HandOverOrder; capturing it gives the
        // connection no share in the notification's lifetime.
        const Notification *source = notification.data();
        // With this object as context, a text set on a worker is delivered on this object's
        // thread, so the list needs no lock. The connection also ends when this object is
        // destroyed.
        connect(notification.data(), &Notification::textChanged, this,
                [this, source](const QString &text) {
                    // A text set on a worker was handed over by the notification.
                    HandOverOrder::received(source);
                    texts.append(text);
                });
    }

    QStringList texts;
};

// Adds up the documents and groups that still have no uuid. For the library of the migration tests
// that is 1244 + 3 = 1247 before a migration and 0 after a complete one.
int legacyRowCount(const SqliteDatabase::Pointer &database)
{
    return SqliteUtils::queryResultOneData(
                   database,
                   QStringLiteral("SELECT (SELECT COUNT(*) FROM RemoteDocuments WHERE remoteUuid "
                                  "IS NULL) + (SELECT COUNT(*) FROM Groups WHERE remoteUuid IS "
                                  "NULL)"))
            .toInt();
}

// While it lives, this thread may no longer write files against their
// permissions, as an ordinary user cannot: drops the capability that lets
// the administrator (these tests' usual user) write anything.
class DatabaseLoaderWriteDenial
{
public:
    DatabaseLoaderWriteDenial()
    {
        // If the capabilities cannot be read, m_saved stays zeroed and m_denied false, so the
        // destructor has nothing to restore and the test is skipped.
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is lowered. The capability stays in the permitted set, and that
        // is what allows the destructor to raise it again. It is numbered below 32, so its bit
        // lies in the first of the two words.
        lowered[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
        m_denied = (m_saved[0].effective & (1u << CAP_DAC_OVERRIDE))
                && ::syscall(SYS_capset, &m_header, lowered) == 0;
        if (!m_denied && ::getuid() != 0)
            m_denied = true; // an ordinary user is denied already
    }
    ~DatabaseLoaderWriteDenial()
    {
        // Capabilities belong to a thread, so the object must be destroyed on the thread that made
        // it. Nothing is restored if the capability was not in effect at the start.
        if (m_saved[0].effective & (1u << CAP_DAC_OVERRIDE))
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    bool denied() const { return m_denied; }

private:
    // Process id 0 means the calling thread. Version 3 of the interface passes each set as two
    // 32-bit words, hence the arrays of two below; a single element would be overrun by the
    // kernel.
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_denied = false;
};

} // namespace

// Each test uses a loader for one load only and prepares the file it finds. The database a test
// prepared is closed first, except where an open connection is the very thing being tried.
class DatabaseLoaderTest : public QObject
{
    Q_OBJECT

private slots:
    // Cleared before a test as well as after it, so that the result does not depend on what ran
    // earlier in the process.
    void init() { setRepairRequested(false); }
    void cleanup() { setRepairRequested(false); }

    void missingFileIsCreatedKeyedAndRecordedAsCurrent_data()
    {
        QTest::addColumn<bool>("repairRequested");
        QTest::addColumn<int>("actions");
        QTest::newRow("plain load") << false << int(DatabaseLoaderImpl::DatabaseCreated);
        // The flags are compared as a whole, so any further action would fail the row. The repair
        // request makes the upgrade task run even on a file that was created a moment ago.
        QTest::newRow("repair requested")
                << true
                << int(DatabaseLoaderImpl::DatabaseCreated | DatabaseLoaderImpl::UpgradeTaskRan);
    }

    void missingFileIsCreatedKeyedAndRecordedAsCurrent()
    {
        QFETCH(bool, repairRequested);
        QFETCH(int, actions);
        setRepairRequested(repairRequested);
        QTemporaryDir dir;
        const Account account = newAccount();
        const QString name = account.newDatabaseKey();

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, dir.path(), account, name);

        QCOMPARE(result.finishedCount, 1);
        // Without the upgrade task the load is over when load() returns, so it returns false; with
        // the task it returns true and finishes later. In both cases finished() comes exactly
        // once.
        QCOMPARE(result.returned, repairRequested);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QVERIFY(result.error.message.isNull());
        QCOMPARE(result.actions, actions);
        QVERIFY(result.renamedTo.isEmpty());
        QVERIFY(result.database && result.database->isOpen());
        QVERIFY(loader.takeDatabase() == nullptr);

        const QString path = Locations::localDatabaseFilePath(dir.path(), name);
        QVERIFY(SqliteDatabase::isEncryptedDatabase(path, true));
        // The versions are written out as plain numbers: 87 for the schema and 75 for the oldest
        // compatible one. A change of the schema version has to be followed here and in the backup
        // test.
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, DataCleaner::SCHEMA_VERSION_KEY),
                 87);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database,
                                               DataCleaner::COMPATIBLE_SCHEMA_VERSION_KEY),
                 75);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database,
                                               DataCleaner::LAST_RUN_SCHEMA_VERSION_KEY),
                 87);
        // A new library starts at the version that a finished id migration leaves, so no later
        // load tries to migrate it.
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, "onlineDataVersion"), 2);
        // The plain load leaves one row in this table, while after a repair it is empty.
        QCOMPARE(SqliteUtils::countRows(result.database, QStringLiteral("RunsSinceLastCleanup")),
                 repairRequested ? 0 : 1);
        // Preparing the statement fails if the column does not exist, so an empty table is enough
        // to prove that the created schema has it.
        QVERIFY(SqliteUtils::exec(result.database,
                                  QStringLiteral("SELECT reprintEdition FROM Documents")));
    }

    void memoryDatabaseMakesNoFileAndFinishesAtOnce()
    {
        QTemporaryDir dir;
        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, dir.path(), newAccount(),
                                          SqliteDatabase::MEMORY_DATABASE_FILE_NAME);

        // Success with a return value of false: the one finished() came from inside load(). The
        // empty folder below shows that the directory passed in is not used for this name.
        QVERIFY(!result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QVERIFY(result.database && result.database->isOpen());
        QVERIFY(result.renamedTo.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    }

    void fileThatCannotBeOpenedGivesOpenFailed()
    {
        QTemporaryDir dir;
        const Account account = newAccount();
        const QString name = account.newDatabaseKey();
        // A folder in the place of the file.
        QVERIFY(QDir(dir.path()).mkdir(name + QStringLiteral(".sqlite")));

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        // Must be in place before the load, since the message it looks for is logged during it.
        LogCapture log;
        const LoadResult result = runLoad(loader, dir.path(), account, name);

        QVERIFY(!result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::OpenFailedError));
        // The text has the name as it was passed in, without the file ending, and gives no reason
        // after it, unlike the messages for files that can at least be read.
        QCOMPARE(result.error.message, QStringLiteral("Unable to open %1").arg(name));
        QVERIFY(result.database && !result.database->isOpen());
        QVERIFY(loader.takeDatabase() == nullptr);
        QVERIFY(log.text().contains(QStringLiteral("Opening database failed")));
    }

    // A library that does not open says why, and stays exactly as it was:
    // the user may still restore it, sign in with its account or fix the
    // permissions.
    void failedOpenSaysWhyAndKeepsTheFile_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        const QString damaged = QStringLiteral("Unable to open library: the file is damaged");
        QTest::newRow("plain header, then garbage") << "header" << damaged;
        QTest::newRow("cut short inside a page") << "truncated" << damaged;
        // Whole pages, the first read by the key: damaged, not another's.
        QTest::newRow("cut to half its size") << "half" << damaged;
        const QString notALibrary = QStringLiteral("Unable to open library: the file is not a library");
        QTest::newRow("plain database of another program") << "plain database" << notALibrary;
        QTest::newRow("text file") << "text" << notALibrary;
        QTest::newRow("short text file") << "short text" << notALibrary;
        // The bytes are an intact library here; only the account differs. The message therefore
        // speaks of the key and not of damage.
        QTest::newRow("another account's library")
                << "other account"
                << "Unable to open library: it cannot be read with this account's key; it may "
                   "belong to another account";
        QTest::newRow("read-only file")
                << "read-only"
                << "Unable to open library: you do not have permission to change the file";
    }

    void failedOpenSaysWhyAndKeepsTheFile()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        LibraryTestDatabase library;
        QVERIFY(library.db);
        // Moves all committed pages from the log into the main file and empties the log. Only the
        // main file is read below and the log is deleted, so without this the copy could lack
        // recent changes.
        QVERIFY(library.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        library.db->close();
        library.db.reset();
        Account account = library.account();
        const QString path = library.path();
        QByteArray bytes = readFile(path);
        // Guarantees that the cuts below really shorten the file: 2500 bytes is less than the
        // whole, and half of it is still at least two blocks of 1024.
        QVERIFY(bytes.size() > 4096);

        if (damage == "header") {
            // The literal has 15 characters; the length of 16 takes in its closing zero byte,
            // which is part of the SQLite header string. With the 4080 bytes after it the file is
            // 4096 bytes long, so only its content is wrong, not its size.
            bytes = QByteArray("SQLite format 3", 16) + QByteArray(4080, '\x5a');
        } else if (damage == "truncated") {
            // SQLite page sizes are powers of two from 512 up, and none of them divides 2500, so
            // the file surely ends in the middle of a page.
            bytes.truncate(2500);
        } else if (damage == "half") {
            // Evaluated from left to right in whole numbers, this rounds the half down to a
            // multiple of 1024: 101000 bytes give 50500, then 49 blocks, then 50176 bytes.
            bytes.truncate(bytes.size() / 2 / 1024 * 1024);
        } else if (damage == "plain database") {
            bytes = plainDatabaseOfAnotherProgram(library.folder());
            QVERIFY(bytes.startsWith("SQLite format 3"));
        } else if (damage == "text") {
            bytes = QByteArray("Reading list\n\nSmith, J. (2010). Deep learning.\n").repeated(40);
        } else if (damage == "short text") {
            // These are 20 bytes, fewer than the 100 of a SQLite file header, so the load also
            // meets a file too short to hold one.
            bytes = "to read: Smith 2010\n";
        } else if (damage == "other account") {
            account = newAccount();
        }
        QVERIFY(writeFile(path, bytes));
        // A log and its index belong to the old content. Left beside the new bytes, they could
        // change what the load reads.
        QFile::remove(path + "-wal");
        QFile::remove(path + "-shm");
        // Held by pointer because just one case needs it, and because it has to end right after
        // the load, before the checks.
        std::unique_ptr<DatabaseLoaderWriteDenial> denial;
        if (damage == "read-only") {
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser));
            // Taking away the write permission is not enough for the administrator, whose
            // capability overrides it; both steps are needed before the load meets a file it
            // cannot change.
            denial.reset(new DatabaseLoaderWriteDenial);
            if (!denial->denied())
                QSKIP("The permission to write any file cannot be dropped here");
        }
        // Recorded after all preparation and directly before the load, so any difference found
        // later was made by the load.
        const QFile::Permissions permissions = QFile::permissions(path);
        const QStringList before = QDir(library.folder()).entryList(QDir::Files);

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, library.folder(), account,
                                          QStringLiteral("library"));
        // Gives this thread its usual rights back before the checks, any of which may leave the
        // function early.
        denial.reset();

        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::OpenFailedError));
        QCOMPARE(result.error.message, message);
        QVERIFY(result.database && !result.database->isOpen());
        // Comparing digests covers every byte of the file, while a mismatch prints two short
        // values instead of two whole files.
        QCOMPARE(QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256),
                 QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
        QCOMPARE(QFile::permissions(path), permissions);
        // The same list of names means no rename, no backup and no log left behind. The old name
        // "library" is kept too, although a load that succeeds moves such a file to the account's
        // current name.
        QCOMPARE(QDir(library.folder()).entryList(QDir::Files), before);
    }

    void databaseLockedByAnotherConnectionGivesLocked()
    {
        LibraryTestDatabase library;
        QVERIFY(library.db);
        // A pending write: others may still read, but not write.
        QVERIFY(library.exec(QStringLiteral("BEGIN IMMEDIATE")));

        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        // Shortens the wait for the lock to a tenth of a second, as the lock is not released until
        // the load is over.
        SqliteDatabase::setDefaultBusyTimeout(100);
        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result
                = runLoad(loader, library.folder(), library.account(), QStringLiteral("library"));
        // The default holds for the whole process. It is put back, and the lock released, before
        // the first check, because a failing check returns at once and would leave the short
        // timeout to the tests that follow.
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        library.exec(QStringLiteral("ROLLBACK"));

        QVERIFY(!result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::LockedError));
        QCOMPARE(result.error.message,
                 QStringLiteral("Unable to open library, database is locked"));
        QVERIFY(result.database && !result.database->isOpen());
        // The locked file keeps its name: nothing was renamed.
        QVERIFY(QFileInfo::exists(library.path()));
        QVERIFY(result.renamedTo.isEmpty());
    }

    void failingUpgradeTaskHandsOutAnUnopenedDatabase()
    {
        LibraryTestDatabase library;
        // Marked as up to date, so that the repair request alone is the reason for the upgrade
        // task.
        DataCleaner().markAsUpToDate(library.db);
        // The forced repair's metadata cleaning reads this table.
        QVERIFY(library.exec(QStringLiteral("DROP TABLE DocumentContributors")));
        const Account account = library.account();
        const QString folder = library.folder();
        // Closes the test's own connection, so that the load has the file to itself. The library
        // object stays alive and with it the folder.
        library.db.reset();
        setRepairRequested(true);

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, folder, account, QStringLiteral("library"));

        // The failure happens in the task, after load() has returned, so true comes with an error
        // here; the other failures that check this value expect false.
        QVERIFY(result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::UpgradeError));
        QVERIFY(!result.error.message.isEmpty());
        // The flag tells that the task was run, not that it succeeded.
        QVERIFY(result.actions & DatabaseLoaderImpl::UpgradeTaskRan);
        QVERIFY(result.database && !result.database->isOpen());
        QVERIFY(loader.takeDatabase() == nullptr);
    }

    void newerSchemaIsRefused()
    {
        LibraryTestDatabase library;
        DataCleaner().markAsUpToDate(library.db);
        // Set after the library was marked up to date, and both above what a load writes into a
        // new file, 99 against 87 and 75, so neither number lets the file pass as one that can be
        // used.
        DataCleaner::setSchemaVersion(library.db, QStringLiteral("schemaVersion"), 99);
        DataCleaner::setSchemaVersion(library.db, QStringLiteral("compatibleSchemaVersion"), 99);
        const Account account = library.account();
        const QString folder = library.folder();
        library.db.reset();

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, folder, account, QStringLiteral("library"));

        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NewerSchemaError));
        QVERIFY(result.database && !result.database->isOpen());
    }

    void oldFormatFileIsRenamedSettingAsideWhatHoldsTheNewName_data()
    {
        QTest::addColumn<QStringList>("occupied");
        QTest::addColumn<QString>("backupSuffix");
        QTest::newRow("new name free") << QStringList() << QString();
        // An empty suffix stands for the new name itself. When both the new name and its ".backup"
        // are taken, the file holding the new name has to go to ".2.backup".
        QTest::newRow("new name taken") << QStringList {QString()} << QStringLiteral(".backup");
        QTest::newRow("backup name taken too") << QStringList {QString(), QStringLiteral(".backup")}
                                               << QStringLiteral(".2.backup");
    }

    void oldFormatFileIsRenamedSettingAsideWhatHoldsTheNewName()
    {
        QFETCH(QStringList, occupied);
        QFETCH(QString, backupSuffix);
        LibraryTestDatabase library;
        DataCleaner().markAsUpToDate(library.db);
        // A table that no schema creates: finding it after the load proves that the old file
        // itself was moved and not replaced by a new library.
        QVERIFY(library.exec(QStringLiteral("CREATE TABLE Marker (x INTEGER)")));
        const Account account = library.account();
        const QString folder = library.folder();
        const QString oldPath = library.path();
        library.db.reset();
        const QString newPath = Locations::localDatabaseFilePath(folder, account.newDatabaseKey());
        // Each file's content names its own suffix, so the checks can tell which one ended up
        // where: "held" came from the new name, "held.backup" from the first backup.
        for (const QString &suffix : occupied)
            QVERIFY(writeFile(newPath + suffix, "held" + suffix.toUtf8()));

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, folder, account, QStringLiteral("library"));

        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        // Exactly one rename is reported, and it carries the database name, not the path. The
        // store depends on it to know under which name the library is found from now on.
        QCOMPARE(result.renamedTo, QStringList {account.newDatabaseKey()});
        QCOMPARE(result.database->filePath(), newPath);
        QVERIFY(SqliteUtils::containsTable(result.database, QStringLiteral("Marker")));
        QVERIFY(!QFileInfo::exists(oldPath));
        QVERIFY(SqliteDatabase::isEncryptedDatabase(newPath, true));
        if (!backupSuffix.isEmpty())
            QCOMPARE(readFile(newPath + backupSuffix), QByteArray("held"));
        // The older backup must survive: the file set aside takes the next free name and does not
        // overwrite it.
        if (occupied.size() > 1)
            QCOMPARE(readFile(newPath + QStringLiteral(".backup")), QByteArray("held.backup"));
    }

    void plainFileIsEncrypted()
    {
        QTemporaryDir dir;
        const Account account = newAccount();
        const QString name = account.newDatabaseKey();
        const QString path = Locations::localDatabaseFilePath(dir.path(), name);
        {
            // Created with a null key, hence plain. The block closes the connection before the
            // schema is loaded into the file.
            SqliteDatabase::Pointer plain = SqliteDatabase::create(
                    path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr);
            QVERIFY(plain && plain->isOpen());
        }
        LocalDatabaseHandler::OpenError status = LocalDatabaseHandler::NoError;
        QVERIFY(LocalDatabaseHandler::loadUnencryptedDatabase(
                dir.path(), name, DatabaseLoaderImpl::schemaPaths(), &status));
        QVERIFY(!SqliteDatabase::isEncryptedDatabase(path, true));

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, dir.path(), account, name);

        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        // The flag must be missing: the plain file was converted. Encryption alone would also be
        // found if the file had been thrown away and a new library created in its place.
        QVERIFY(!(result.actions & DatabaseLoaderImpl::DatabaseCreated));
        QVERIFY(SqliteDatabase::isEncryptedDatabase(path, true));
        QVERIFY(SqliteUtils::containsTable(result.database, QStringLiteral("Documents")));
    }

    // The library's commits happen on the window's thread: the checkpoint of
    // a filled log is made on another.
    void libraryCheckpointsOffTheCommittingThread()
    {
        QTemporaryDir dir;
        const Account account = newAccount();
        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, dir.path(), account, account.newDatabaseKey());
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        CheckpointRecorder checkpoints;
        QVERIFY(SqliteUtils::exec(result.database,
                                  QStringLiteral("CREATE TABLE Blobs (data BLOB)")));
        // Twelve rows of 100000 random bytes send at least 1.2 million bytes through the log,
        // which is meant to fill it far enough for a checkpoint.
        for (int i = 0; i < 12; ++i)
            QVERIFY(SqliteUtils::exec(
                    result.database,
                    QStringLiteral("INSERT INTO Blobs VALUES (randomblob(100000))")));
        // The checkpoint is made on another thread and may come after the last insert has
        // returned, so the check is repeated for up to five seconds.
        QTRY_VERIFY_WITH_TIMEOUT(checkpoints.made(), 5000);
        QVERIFY(!checkpoints.take().contains(QThread::currentThread()));
    }
};

// Moving an older library from numeric server ids to uuids during the load.
class DatabaseLoaderIdMigrationTest : public QObject
{
    Q_OBJECT

private:
    // An up-to-date library with 1244 documents and 3 groups known by
    // number only; onlineVersion < 0 leaves "onlineDataVersion" out.
    static void prepareLegacyLibrary(LibraryTestDatabase &library, int onlineVersion)
    {
        // With the schema up to date, the server ids are the only thing left for a load to change,
        // unless a test asks for a repair.
        DataCleaner().markAsUpToDate(library.db);
        QVERIFY(library.insertLegacySyncRows(1244, 3));
        // The documents themselves, so that a repair keeps their sync rows.
        QVERIFY(library.exec(QStringLiteral("INSERT INTO Documents (id, uuid) SELECT documentId, "
                                            "'document-' || documentId FROM RemoteDocuments")));
        // A version left out reads as 0 later on, which is why the signed-out test expects
        // qMax(onlineVersion, 0).
        if (onlineVersion >= 0)
            DataCleaner::setSchemaVersion(library.db, QStringLiteral("onlineDataVersion"),
                                          onlineVersion);
        // Closes the file for the loader. Anything a test wants to add to the library has to be
        // done before this function is called.
        library.db.reset();
    }

private slots:
    void init() { setRepairRequested(false); }
    void cleanup() { setRepairRequested(false); }

    void legacyIdsMigrateWhenSignedIn_data()
    {
        QTest::addColumn<bool>("repairRequested");
        QTest::addColumn<int>("onlineVersion");
        // No version and version 1 are both below 2 and must lead to the same migration.
        QTest::newRow("version missing") << false << -1;
        QTest::newRow("version 1") << false << 1;
        QTest::newRow("after the upgrade task") << true << -1;
    }

    void legacyIdsMigrateWhenSignedIn()
    {
        QFETCH(bool, repairRequested);
        QFETCH(int, onlineVersion);
        LibraryTestDatabase library;
        prepareLegacyLibrary(library, onlineVersion);
        setRepairRequested(repairRequested);
        SignedInSession session(QStringLiteral("token"));

        const Notification::Pointer notification = Notification::create(QString(), false);
        // Connected before the load starts, because the first texts are shown inside load().
        NotificationTexts shown(notification);
        FakeIdsLoader loader(notification, {});
        const LoadResult result
                = runLoad(loader, library.folder(), library.account(), QStringLiteral("library"));

        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QCOMPARE(result.finishedCount, 1);
        // The fake answers inside the call, so only the upgrade task makes
        // the load go on in the background.
        QCOMPARE(result.returned, repairRequested);
        QVERIFY(result.actions & DatabaseLoaderImpl::IdMigrationStarted);
        QCOMPARE(bool(result.actions & DatabaseLoaderImpl::UpgradeTaskRan), repairRequested);
        QCOMPARE(loader.migrations, 1);
        // Documents and groups are counted together: 1244 + 3 = 1247 ids, sent at most 500 at a
        // time, so the last batch has 247.
        QCOMPARE(loader.batchSizes, (QList<int> {500, 500, 247}));

        const QStringList expectedTexts {
                QStringLiteral("Migrating sync data for documents and groups..."),
                QStringLiteral("Migrating sync data for documents and groups (0 of 1247 done)..."),
                QStringLiteral(
                        "Migrating sync data for documents and groups (500 of 1247 done)..."),
                QStringLiteral(
                        "Migrating sync data for documents and groups (1000 of 1247 done)..."),
                QStringLiteral(
                        "Migrating sync data for documents and groups (1247 of 1247 done)...")};
        // The upgrade task's own texts, when it ran, all come before.
        QCOMPARE(shown.texts.size() > expectedTexts.size(), repairRequested);
        // Compares the last five texts only. If the upgrade task had shown three of its own, the
        // comparison would start at index 3 of eight.
        QCOMPARE(shown.texts.mid(shown.texts.size() - expectedTexts.size()), expectedTexts);
        QVERIFY(!notification->isBusy());

        QVERIFY(result.database && result.database->isOpen());
        QCOMPARE(legacyRowCount(result.database), 0);
        // The fake derives each uuid from the key it was sent, "u" and the number for a document,
        // "g" and the number for a group. These two samples show that an answer reached its own
        // row and that the kinds were not mixed up.
        QCOMPARE(SqliteUtils::queryResultOneData(
                         result.database,
                         QStringLiteral("SELECT remoteUuid FROM RemoteDocuments WHERE remoteId = "
                                        "1001"))
                         .toString(),
                 FakeOApiRequestIds::uuidForKey(QStringLiteral("u1001")));
        QCOMPARE(SqliteUtils::queryResultOneData(
                         result.database,
                         QStringLiteral("SELECT remoteUuid FROM Groups WHERE remoteId = 3"))
                         .toString(),
                 FakeOApiRequestIds::uuidForKey(QStringLiteral("g3")));
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, "onlineDataVersion"), 2);
    }

    void noMigrationWithoutTokenOrWhenCurrent_data()
    {
        QTest::addColumn<QString>("accessToken");
        QTest::addColumn<int>("onlineVersion");
        // An empty access token counts as signed out, even though a session is installed.
        QTest::newRow("signed out") << QString() << -1;
        QTest::newRow("already migrated") << QStringLiteral("token") << 2;
    }

    void noMigrationWithoutTokenOrWhenCurrent()
    {
        QFETCH(QString, accessToken);
        QFETCH(int, onlineVersion);
        LibraryTestDatabase library;
        prepareLegacyLibrary(library, onlineVersion);
        SignedInSession session(accessToken);

        // The fake loader is used although no request is expected: its counter is what proves that
        // none was made.
        FakeIdsLoader loader(Notification::Pointer(), {});
        const LoadResult result
                = runLoad(loader, library.folder(), library.account(), QStringLiteral("library"));

        QVERIFY(!result.returned);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QVERIFY(!(result.actions & DatabaseLoaderImpl::IdMigrationStarted));
        QCOMPARE(loader.migrations, 0);
        // In the row that is already at version 2 the ids without uuids stay as they are, so the
        // recorded version decides about the migration and not the rows.
        QCOMPARE(legacyRowCount(result.database), 1247);
        // Signed out, the version stays below 2 so that a later load migrates.
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, "onlineDataVersion"),
                 qMax(onlineVersion, 0));
    }

    void refusedBatchFailsTheLoadAndKeepsTheLibrary()
    {
        LibraryTestDatabase library;
        prepareLegacyLibrary(library, -1);
        SignedInSession session(QStringLiteral("token"));

        const Notification::Pointer notification = Notification::create(QString(), false);
        FakeIdsLoader loader(notification, {});
        // The first batch of 500 is answered before the second is refused, so there are answers in
        // hand that must not reach the file.
        loader.failOnBatch = 2;
        LogCapture log;
        const LoadResult result
                = runLoad(loader, library.folder(), library.account(), QStringLiteral("library"));

        QVERIFY(!result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::IdMigrationError));
        // The server's error text is passed on as the load's message without additions.
        QCOMPARE(result.error.message,
                 ApiError(ApiError::ServerError, QStringLiteral("refused")).toString());
        QVERIFY(result.database && !result.database->isOpen());
        QVERIFY(!notification->isBusy());
        QVERIFY(log.text().contains(QStringLiteral("Opening database failed")));

        // Once the migration is gone, the file opens again, unchanged: the
        // first batch's answers were not written.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        LocalDatabaseHandler::OpenError status = LocalDatabaseHandler::NoError;
        // The load had moved the file to the account's current name.
        const SqliteDatabase::Pointer reopened = LocalDatabaseHandler::loadDatabase(
                library.folder(), library.account(), library.account().newDatabaseKey(),
                DatabaseLoaderImpl::schemaPaths(), &status);
        QCOMPARE(int(status), int(LocalDatabaseHandler::NoError));
        QVERIFY(reopened && reopened->isOpen());
        QCOMPARE(legacyRowCount(reopened), 1247);
        // The version stays below 2, so the next load with a token will try the migration again.
        QCOMPARE(DataCleaner::getSchemaVersion(reopened, "onlineDataVersion"), 0);
    }

    // Uuids the file refuses to take leave the library unmigrated: the load
    // fails as a refused batch does, nothing of the refused kind is kept,
    // and the next load migrates again.
    void refusedUuidSaveIsMigratedAgainAtTheNextLoad_data()
    {
        QTest::addColumn<QString>("refusingTable");
        QTest::addColumn<int>("leftAfterRefusal");
        QTest::addColumn<QList<int>>("batchesOfTheNextLoad");
        // Only the refused kind is left over: the uuids of the other kind were saved and are not
        // asked for again. That gives 1244 = 500 + 500 + 244 for the documents and a single batch
        // of 3 for the groups.
        QTest::newRow("documents refused")
                << "RemoteDocuments" << 1244 << QList<int> {500, 500, 244};
        QTest::newRow("groups refused") << "Groups" << 3 << QList<int> {3};
    }

    void refusedUuidSaveIsMigratedAgainAtTheNextLoad()
    {
        QFETCH(QString, refusingTable);
        QFETCH(int, leftAfterRefusal);
        QFETCH(QList<int>, batchesOfTheNextLoad);
        LibraryTestDatabase library;
        // The trigger aborts updates of this one column, so the inserts of the preparation and
        // other writes to the table still work. It must be created first, as the preparation
        // closes the connection.
        QVERIFY(library.exec(QStringLiteral("CREATE TRIGGER RefuseUuids BEFORE UPDATE OF "
                                            "remoteUuid ON %1 BEGIN SELECT RAISE(ABORT, "
                                            "'refused'); END")
                                     .arg(refusingTable)));
        prepareLegacyLibrary(library, -1);
        SignedInSession session(QStringLiteral("token"));
        // The first load moves the file from "library" to this name even though it fails later, so
        // reopening it and loading it again both have to use the new name.
        const QString currentName = library.account().newDatabaseKey();

        {
            FakeIdsLoader loader(Notification::Pointer(), {});
            LogCapture log;
            const LoadResult result = runLoad(loader, library.folder(), library.account(),
                                              QStringLiteral("library"));
            QCOMPARE(result.finishedCount, 1);
            // All three batches were sent and answered; the refusal comes when the uuids are
            // saved, not from the server.
            QCOMPARE(loader.batchSizes, (QList<int> {500, 500, 247}));
            QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::IdMigrationError));
            QCOMPARE(result.error.message, QStringLiteral("refused"));
            QVERIFY(result.database && !result.database->isOpen());
            QVERIFY(log.text().contains(QStringLiteral("Opening database failed")));
        }
        // Objects given to deleteLater() go only when their events are handled, and this test does
        // not return to an event loop here. Until then the finished migration could still hold the
        // database.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        {
            const SqliteDatabase::Pointer reopened = LocalDatabaseHandler::loadDatabase(
                    library.folder(), library.account(), currentName,
                    DatabaseLoaderImpl::schemaPaths(), nullptr);
            QVERIFY(reopened && reopened->isOpen());
            QCOMPARE(legacyRowCount(reopened), leftAfterRefusal);
            QCOMPARE(DataCleaner::getSchemaVersion(reopened, "onlineDataVersion"), 0);
            // Removed so that the next load can save its uuids. The end of the block closes this
            // connection before that load begins.
            QVERIFY(SqliteUtils::exec(reopened, QStringLiteral("DROP TRIGGER RefuseUuids")));
        }

        FakeIdsLoader loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, library.folder(), library.account(), currentName);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QCOMPARE(loader.migrations, 1);
        QCOMPARE(loader.batchSizes, batchesOfTheNextLoad);
        QCOMPARE(legacyRowCount(result.database), 0);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, "onlineDataVersion"), 2);
    }
};

// The backup an upgrade asks for before it changes an older library, taken
// during the load, before the store or the database service hold anything.
class DatabaseLoaderBackupTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { setRepairRequested(false); }

    void cleanup()
    {
        // The slots lie outside the library's folder and outlive a test. Without this, the second
        // data row could find the first row's backup.
        for (int id = 1; id <= 7; ++id)
            QDir(Backups::slotPath(id)).removeRecursively();
    }

    void upgradeFromBelowSixtySixBacksUpTheLibraryAsItWas_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("versionQuery");
        QTest::addColumn<QString>("version");
        // The two fixtures keep their version in different tables, so each row brings its own
        // query.
        QTest::newRow("version 4")
                << "library-v4" << "SELECT version FROM DataCleaner" << QStringLiteral("4");
        QTest::newRow("version 65")
                << "library-v65" << "SELECT value FROM SchemaVersion WHERE key = 'schemaVersion'"
                << QStringLiteral("65");
    }

    void upgradeFromBelowSixtySixBacksUpTheLibraryAsItWas()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, versionQuery);
        QFETCH(QString, version);
        UpgradeFixtureDatabase library(fixture);
        QVERIFY(library.isValid());
        // Joins id and title into one string for each row, in a fixed order, so that the lists
        // from before the load and from the backup can be compared directly.
        const QString documentsQuery
                = QStringLiteral("SELECT id || ' ' || title FROM Documents ORDER BY id");
        const QStringList documents = library.strings(documentsQuery);
        QCOMPARE(documents.size(), 3);
        // From here on the load has the fixture to itself; the documents read above are what the
        // backup is measured against.
        library.db->close();
        library.db.reset();

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        LogCapture log;
        const LoadResult result
                = runLoad(loader, library.folder(), library.account(), QStringLiteral("library"));
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QVERIFY(result.actions & DatabaseLoaderImpl::UpgradeTaskRan);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, DataCleaner::SCHEMA_VERSION_KEY),
                 87);
        // On failure the last 2000 characters of the log are printed with the check.
        QVERIFY2(!log.text().contains(QStringLiteral("Backup to temporary database failed")),
                 qPrintable(log.text().right(2000)));

        // The newest slot holds the library as it was before the upgrade,
        // under the library's own key.
        const QDir slot(Backups::slotPath(1));
        // The key is made from the profile uuid of the library's account. Opening the copy with it
        // shows that the backup was not written plain or under another key, and read-only access
        // keeps the check from changing it.
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(library.account().profileUuid()));
        const SqliteDatabase::Pointer copy = SqliteDatabase::create(
                slot.filePath(QLatin1String(Backups::DATABASE_FILE)), SqliteDatabase::ReadOnly,
                &key);
        QVERIFY(copy->isReallyOpen());
        // The copy still has the old version while the loaded library is at 87, so it was taken
        // before the upgrade touched the file.
        QCOMPARE(UpgradeFixtureDatabase::strings(copy, versionQuery), QStringList {version});
        QCOMPARE(UpgradeFixtureDatabase::strings(copy, documentsQuery), documents);
        // A table the upgrade adds.
        QVERIFY(!SqliteUtils::containsTable(copy, QStringLiteral("SyncTokens")));

        // Described as a backup of that library, so a restore lists it.
        QFile info(slot.filePath(QLatin1String(Backups::NEW_INFORMATION_FILE)));
        QVERIFY(info.open(QIODevice::ReadOnly));
        const QJsonObject described = QJsonDocument::fromJson(info.readAll()).object();
        // Numbers are stored as JSON strings; toString() on a JSON number would give an empty
        // string and fail the comparison.
        QCOMPARE(described.value(QStringLiteral("documents")).toString(), QStringLiteral("3"));
        QCOMPARE(described.value(QStringLiteral("schema")).toString(), version);
        QCOMPARE(described.value(QStringLiteral("uuid")).toString(),
                 library.account().profileUuid());
    }
};

// The backup and the reset go by file names and not by content, so short texts can stand in for
// databases here.
class DataRescueTest : public QObject
{
    Q_OBJECT

private slots:
    void backupRenamesToTheFirstFreeBackupName()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.sqlite"));
        QVERIFY(writeFile(file, "current"));
        QVERIFY(writeFile(file + QStringLiteral(".backup"), "older"));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("notes.txt")), "other"));

        // With true the matching files are moved away, with false they are copied. The pattern
        // leaves notes.txt alone.
        DataRescue(dir.path()).backup(true, QStringLiteral("*.sqlite"));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(readFile(file + QStringLiteral(".backup")), QByteArray("older"));
        QCOMPARE(readFile(file + QStringLiteral(".2.backup")), QByteArray("current"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("other"));

        // Backups do not match the filter: a second run leaves them alone.
        DataRescue(dir.path()).backup(true, QStringLiteral("*.sqlite"));
        // The three files are the two backups and notes.txt. The backups end in ".backup", so
        // "*.sqlite" does not match them and no backup of a backup appears.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void backupWithoutRenameCopies()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.sqlite"));
        QVERIFY(writeFile(file, "data"));
        DataRescue(dir.path()).backup(false, QStringLiteral("*.sqlite"));
        // The original must still be there with its content, which is the difference from the
        // renaming run.
        QCOMPARE(readFile(file), QByteArray("data"));
        QCOMPARE(readFile(file + QStringLiteral(".backup")), QByteArray("data"));
    }

    void resetFolderMonitoring_data()
    {
        QTest::addColumn<bool>("removeDatabase");
        QTest::newRow("keep database") << false;
        QTest::newRow("remove database") << true;
    }

    void resetFolderMonitoring()
    {
        QFETCH(bool, removeDatabase);
        QTemporaryDir dir;
        const QString monitor = dir.filePath(QStringLiteral("monitor.sqlite"));
        QVERIFY(writeFile(monitor, "watched"));
        // Switched on first, so that the value false found afterwards is the work of the reset.
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, true);

        DataRescue(dir.path()).resetFolderMonitoring(removeDatabase);
        // The file goes only when that was asked for, while the setting is switched off in both
        // rows.
        QCOMPARE(QFileInfo::exists(monitor), !removeDatabase);
        QCOMPARE(Settings::global()->value(Settings::FolderMonitoring_Enabled).toBool(), false);
        // Removes the stored value, so that later tests in the process do not find what this one
        // wrote.
        Settings::global()->remove(Settings::FolderMonitoring_Enabled);
    }
};

CORVANTA_TEST_CLASS(DatabaseLoaderTest)
CORVANTA_TEST_CLASS(DatabaseLoaderIdMigrationTest)
CORVANTA_TEST_CLASS(DatabaseLoaderBackupTest)
CORVANTA_TEST_CLASS(DataRescueTest)
#include "tst_DatabaseLoader.moc"
