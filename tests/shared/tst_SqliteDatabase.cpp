/*
 * Exercises database connections on files and in memory: encryption and re-keying, the write-ahead
 * log and its checkpoints, transactions, locks between connections, and what becomes of statements
 * when their connection closes or moves. A typical test opens a file in a temporary folder, lets
 * createTable put one document into it, disturbs it, and reads titles or counts back, often
 * through a new connection, to see what reached the file. Disturbances come from a hook that
 * refuses one file step, from a limit on file size, from injected write faults, and from lock
 * holders on another thread or in another process. Several of these act on the whole process, so
 * they are lifted before the checks that need files to work again.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "shared/DatabaseLockHolder.h"
#include "shared/SqliteTestSupport.h"

#include "shared/settings/SettingStore.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqlErrorHandler.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"
#include "shared/sqlite/SqliteWriteFaults.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <chrono>
#include <csignal>
#include <future>
#include <sys/resource.h>
#include <thread>

namespace {

// The step failOneStep refuses. The hook is handed over as the address of a plain function, which
// can carry no state, so the choice is kept here and must be set before the hook is installed.
SqliteDatabase::FileStep failingStep = SqliteDatabase::FileStep::ReplaceFile;

// Returning false makes the step fail, true lets it go ahead. The path is not looked at, so the
// chosen step fails for whatever file it comes up.
bool failOneStep(SqliteDatabase::FileStep step, const QString &)
{
    return step != failingStep;
}

// Writes past this size fail as on a full disk (the signal that would end
// the process is ignored, so the write returns an error).
class FileSizeLimit
{
public:
    // The old limit and the old signal handler are both read before anything is changed. The
    // signal is ignored first and the limit lowered after, so no write can meet the limit while
    // the signal would still end the process.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_saved;
        // Only the soft limit goes down. A process without privileges can raise it again up to the
        // hard limit, but could not win back a lowered hard limit.
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Undone in the opposite order: the limit goes first, while the signal is still ignored.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    // A constructor has no return value, so tests ask here whether the limit took hold. Without
    // it, the fault they wait for would not happen.
    bool isActive() const { return m_active; }

private:
    rlimit m_saved {};
    void (*m_savedHandler)(int) = nullptr;
    bool m_active = false;
};

// Leaves the write-ahead log in use; tests that need the older journal add NoWriteAheadLog.
const SqliteDatabase::OpenFlags workingFlags = SqliteDatabase::ReadWrite | SqliteDatabase::Create;

// Compares the first 16 bytes, the closing zero byte included, which is why the length is spelled
// out. An encrypted file does not begin this way. A file that cannot be opened gives false too, so
// a false answer alone does not prove encryption.
bool startsWithPlainHeader(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Leaves one document, with id 1 and the title the tests read back; later counts include it. A
// QVERIFY that fails here returns from this helper only: the test is marked as failed, but its
// body runs on.
void createTable(SqliteDatabase::Pointer db)
{
    QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Documents (id INTEGER PRIMARY KEY, title TEXT)")));
    QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('Learning to learn')")));
    // The user version is stored in the database header and not in a table. A re-key that carried
    // over the tables alone would lose it.
    QVERIFY(SqliteUtils::exec(db, QStringLiteral("PRAGMA user_version = 86")));
}

// The query sets no order, so the answer is certain only while the table holds a single row.
QString firstTitle(SqliteDatabase::Pointer db)
{
    return SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT title FROM Documents")).toString();
}

// A library whose log checkpoints run on their own thread, with a table for
// rows that fill the log.
SqliteDatabase::Pointer checkpointedLibrary(const QString &path, const SqlDatabaseKey &key)
{
    SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
    createTable(db);
    // A null pointer is the only sign of failure a caller gets, so the tests check the result
    // before they go on.
    if (!SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Blobs (data BLOB)")))
        return SqliteDatabase::Pointer();
    db->setBackgroundCheckpoints(true);
    return db;
}

// Twelve rows of 100 KB: more than the log takes before a checkpoint.
bool fillLog(SqliteDatabase::Pointer db)
{
    // Each insert commits on its own, and random bytes keep their size. One call adds 12 times
    // 100,000, so 1,200,000 bytes, which is where the file sizes expected further down come from.
    for (int i = 0; i < 12; ++i) {
        if (!SqliteUtils::exec(db, QStringLiteral("INSERT INTO Blobs VALUES (randomblob(100000))")))
            return false;
    }
    return true;
}

// Holds a write transaction from another connection of this process, on a
// thread of its own, as a background checkpoint's connection holds the lock
// now and then; lets go when told, a given time later, whatever the test's
// thread is doing then: rolled back, or committed.
class WriterOnThread
{
public:
    // Covers a test that leaves early. The thread waits for its orders without a time limit, so it
    // has to be told before the join, or the join would never return; and destroying a thread not
    // yet joined would end the process.
    ~WriterOnThread()
    {
        if (m_thread.joinable()) {
            letGo(false, 0);
            m_thread.join();
        }
    }

    // True once the other connection holds the lock.
    bool start(const QString &path, const SqlDatabaseKey *key, const QStringList &statements)
    {
        // This promise carries word back from the thread, while m_letGo carries the orders to it.
        // It is moved into the lambda, which is why the lambda has to be mutable.
        std::promise<bool> locked;
        std::future<bool> lockedResult = locked.get_future();
        m_thread = std::thread([this, path, key, statements, locked = std::move(locked)]() mutable {
            // The connection is opened, used and closed on the thread, so it is a second
            // connection beside the test's own.
            SqliteDatabase::Pointer other = SqliteDatabase::create(path, workingFlags, key);
            bool held = other->isReallyOpen();
            // The first failure stops the rest from running, and start then returns false.
            for (const QString &statement : statements)
                held = held && SqliteUtils::exec(other, statement);
            locked.set_value(held);
            // The thread stops here with its transaction open until letGo is called. The delay is
            // slept through on this side, so the lock goes away even while the test's thread is
            // itself blocked waiting for it.
            const auto [commit, afterMs] = m_letGo.get_future().get();
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            // Stays false when the lock was never held, so join cannot report success for a holder
            // that did nothing.
            m_done = held
                    && (commit ? SqliteUtils::commitTransaction(other)
                               : SqliteUtils::rollbackTransaction(other));
        });
        // Blocks until the statements have run. After start returns true, the caller can rely on
        // the lock being held.
        return lockedResult.get();
    }
    // Returns at once.
    void letGo(bool commit, int afterMs)
    {
        // Only the first call counts. A promise can be set once and throws at a second attempt,
        // and the destructor may call this again after the test has.
        if (!m_told.exchange(true))
            m_letGo.set_value({commit, afterMs});
    }
    // True when the connection let go as told.
    bool join()
    {
        // Call letGo first: without it the thread is still waiting for orders and this join does
        // not return.
        if (m_thread.joinable())
            m_thread.join();
        return m_done;
    }

private:
    std::thread m_thread;
    // Whether to commit, and how many milliseconds to wait before doing so.
    std::promise<std::pair<bool, int>> m_letGo;
    std::atomic<bool> m_told {false};
    std::atomic<bool> m_done {false};
};

} // namespace

// Slots with a name ending in _data fill a table, and QtTest then runs the slot of the same name
// once for each row. Paths, connections and keys are made within the tests, so a test can be run
// alone.
class SqliteDatabaseTest : public QObject
{
    Q_OBJECT

private slots:
    // A key made from an identifier must come out the same each time and differ from those of
    // others. Text that is no identifier falls back to the key made without one.
    void keys()
    {
        const Corvanta::Uuid alice = Corvanta::Uuid::createUuid();
        const Corvanta::Uuid bob = Corvanta::Uuid::createUuid();
        QCOMPARE(SqlDatabaseKey().toByteArray().size(), 32);
        QVERIFY(SqlDatabaseKey() != SqlDatabaseKey(alice));
        QCOMPARE(SqlDatabaseKey(alice).toByteArray(), SqlDatabaseKey(alice).toByteArray());
        QVERIFY(SqlDatabaseKey(alice) != SqlDatabaseKey(bob));
        QCOMPARE(SqlDatabaseKey(Corvanta::Uuid::fromString(QStringLiteral("not a uuid"))), SqlDatabaseKey());
        QCOMPARE(SqlDatabaseKey(Corvanta::Uuid::fromString(QString())), SqlDatabaseKey());

        // A revoked key kept transformed comes back as the same key.
        SqlDatabaseKey::Bytes raw;
        // Fills the bytes with values that differ from their neighbours: 11, 48, 85 and so on.
        // From the eighth on they wrap round, as 7 * 37 + 11 is 270 and is stored as 14.
        for (size_t i = 0; i < raw.size(); ++i)
            raw[i] = static_cast<unsigned char>(i * 37 + 11);
        // The first argument tells whether the bytes come transformed. Handing over the
        // transformed bytes with true must give the key the plain ones give with false.
        QCOMPARE(SqlDatabaseKey(true, SqlDatabaseKey::transform(raw), alice), SqlDatabaseKey(false, raw, alice));
        QVERIFY(SqlDatabaseKey::transform(raw) != raw);
        QCOMPARE(SqlDatabaseKey().toRawKeyLiteral().size(), 67);
    }

    // The setting holds the base key as hexadecimal text. A usable value replaces the built-in key
    // at once, and an unusable one is passed over in its favour.
    void baseKeyComesFromASetting()
    {
        SettingStore *store = Settings::global()->store();
        const QByteArray builtIn = SqlDatabaseKey().toByteArray();
        const QByteArray replacement(32, '\x5a');
        store->setValue(SqlDatabaseKey::baseKeySettingName(), QString::fromLatin1(replacement.toHex()));
        QCOMPARE(SqlDatabaseKey().toByteArray(), replacement);
        // A key made for an identifier must not simply be the base key.
        QVERIFY(SqlDatabaseKey(Corvanta::Uuid::createUuid()).toByteArray() != replacement);
        store->setValue(SqlDatabaseKey::baseKeySettingName(), QStringLiteral("not hex"));
        QCOMPARE(SqlDatabaseKey().toByteArray(), builtIn);
        // The first bad value had the wrong length as well. This one has the right 64 characters,
        // but g is no hexadecimal digit, so a check of length alone would let it through.
        store->setValue(SqlDatabaseKey::baseKeySettingName(), QString(64, QLatin1Char('g')));
        QCOMPARE(SqlDatabaseKey().toByteArray(), builtIn);
        // The store is the global one, so a value left here would change the keys of whatever test
        // runs next.
        store->remove(SqlDatabaseKey::baseKeySettingName());
        QCOMPARE(SqlDatabaseKey().toByteArray(), builtIn);
    }

    // With automatic transactions on, the first write opens a transaction and later ones join it.
    // It ends after a quiet time, when the last holder lets go, or when asked.
    void automaticTransactionsGatherWrites()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("auto.sqlite"));
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(db);
        db->setAutoTransactionEnabled(true);
        {
            StatementTrace trace(db);
            // The statement and the trace belong to this inner block so that they are gone before
            // db is reset below and no longer hold on to the connection.
            SqliteQuery insert(db);
            QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Documents (title) VALUES (:title)")));
            for (const char *title : {"a", "b", "c"}) {
                insert.bindValue(":title", QString::fromLatin1(title));
                QVERIFY(insert.exec());
            }
            QVERIFY(db->hasActiveTransaction());
            // Three inserts, one BEGIN: the second and third found the transaction already open.
            QCOMPARE(trace.statements.filter(QStringLiteral("BEGIN")).size(), 1);
            // Committed after a quiet period on the event loop.
            QTRY_VERIFY_WITH_TIMEOUT(!db->hasActiveTransaction(), 5000);
            QCOMPARE(trace.statements.last(), QStringLiteral("COMMIT"));
        }
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 4);

        // Writes still gathered when the last holder lets go are committed.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('last')")));
        QVERIFY(db->hasActiveTransaction());
        // This has to release the last pointer to the connection. The row still waiting must be
        // committed on the way, which makes 5 with the one from createTable and the three
        // gathered.
        db.reset();
        SqliteDatabase::Pointer reopened = SqliteDatabase::create(path, workingFlags, nullptr);
        QCOMPARE(SqliteUtils::countRows(reopened, QStringLiteral("Documents")), 5);

        reopened->setAutoTransactionEnabled(true);
        QVERIFY(SqliteUtils::exec(reopened, QStringLiteral("DELETE FROM Documents")));
        reopened->commitAutoTransaction();
        QVERIFY(!reopened->hasActiveTransaction());
        // From here on a write commits by itself, so no transaction may be left open after it.
        reopened->setAutoTransactionEnabled(false);
        QVERIFY(SqliteUtils::exec(reopened, QStringLiteral("INSERT INTO Documents (title) VALUES ('x')")));
        QVERIFY(!reopened->hasActiveTransaction());
    }

    // Opens one encrypted file with its own key, with another key and with none. Only a statement
    // that reads the file can tell a wrong key, which is what separates isReallyOpen from isOpen.
    void openWithTheRightAndTheWrongKey()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        {
            SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
            QVERIFY(db->isReallyOpen());
            QVERIFY(db->isOpenEncrypted());
            createTable(db);
        }
        // The connection is closed by now, so this looks at the finished file.
        QVERIFY(!startsWithPlainHeader(path));
        QVERIFY(SqliteDatabase::isEncryptedDatabase(path, true));
        QVERIFY(!SqliteDatabase::isWeakEncryptedDatabase(path));

        SqliteDatabase::Pointer reopened = SqliteDatabase::create(path, workingFlags, &key);
        QVERIFY(reopened->isReallyOpen());
        QCOMPARE(firstTitle(reopened), QStringLiteral("Learning to learn"));
        reopened.reset();

        LogCapture log;
        const SqlDatabaseKey wrongKey;
        SqliteDatabase::Pointer wrong = SqliteDatabase::create(path, workingFlags, &wrongKey);
        // SQLite opens a file without reading it, so the connection counts as open and as
        // encrypted. The key is first tried when the dummy statement reads a page, and that
        // failure is what the log shows.
        QVERIFY(wrong->isOpen());
        QVERIFY(wrong->isOpenEncrypted());
        QVERIFY(!wrong->isReallyOpen());
        const QString text = log.text();
        QVERIFY2(text.contains(QStringLiteral("Error in prepare dummy statement file is encrypted or is not a database")), qPrintable(text));

        SqliteDatabase::Pointer noKey = SqliteDatabase::create(path, workingFlags, nullptr);
        QVERIFY(!noKey->isReallyOpen());
    }

    // A reader beside a connection sees what it committed, on another
    // thread, while the connection goes on writing; none is given where it
    // would not see the connection's rows.
    void committedReaderReadsBesideItsConnection_data()
    {
        QTest::addColumn<bool>("keyed");
        QTest::newRow("encrypted") << true;
        QTest::newRow("plain") << false;
    }

    // Opens a second, read-only connection to the same file and steps it on another thread. It
    // must see what has been committed and nothing that has not.
    void committedReaderReadsBesideItsConnection()
    {
        QFETCH(bool, keyed);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, keyed ? &key : nullptr);
        QVERIFY(db->isReallyOpen());
        createTable(db);
        // Taken before the reader tries to write, so that the count further down also shows that
        // the refused insert changed nothing.
        const qint64 changedBefore = db->totalRowsChanged();

        SqliteDatabase::Pointer reader = db->openCommittedReader();
        QVERIFY(reader);
        QVERIFY(reader->isReallyOpen());
        QCOMPARE(reader->isOpenEncrypted(), keyed);
        // Read only.
        {
            LogCapture log;
            QVERIFY(!SqliteUtils::exec(reader, QStringLiteral("INSERT INTO Documents (title) VALUES ('x')")));
        }

        // The reader steps on another thread while the connection writes:
        // a cache shared between them would lock the table.
        SqliteQuery stepping(reader);
        // Starts the read before the next insert and leaves it open on its first row. In the
        // write-ahead log the reader keeps its view while the other connection writes.
        QVERIFY(stepping.exec(QStringLiteral("SELECT title FROM Documents")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('Second')")));
        QCOMPARE(db->totalRowsChanged(), changedBefore + 1);
        QString readOnThread;
        std::thread thread([&] {
            if (stepping.next())
                readOnThread = stepping.stringValue(0);
            // Runs the statement to its end, which closes the read. Left part way, the reader
            // would stay on its old view and the count of 2 below would not come out.
            while (stepping.next()) { }
        });
        thread.join();
        QCOMPARE(readOnThread, QStringLiteral("Learning to learn"));
        QCOMPARE(SqliteUtils::queryResultOneData(reader, QStringLiteral("SELECT COUNT(*) FROM Documents")).toInt(), 2);

        // Nothing uncommitted is seen, so none is given in a transaction.
        db->startTransaction();
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('Third')")));
        // A reader opened now would miss the row just inserted, so the caller gets a null pointer
        // instead of one that quietly shows less.
        QVERIFY(!db->openCommittedReader());
        QCOMPARE(SqliteUtils::queryResultOneData(reader, QStringLiteral("SELECT COUNT(*) FROM Documents")).toInt(), 2);
        QVERIFY(db->endTransaction());
        QVERIFY(db->openCommittedReader());
        // The reader opened at the start is still good: a new statement of its own sees the commit
        // made since.
        QCOMPARE(SqliteUtils::queryResultOneData(reader, QStringLiteral("SELECT COUNT(*) FROM Documents")).toInt(), 3);

        // Nor for a database in memory.
        SqliteDatabase::Pointer memory
                = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        QVERIFY(memory->isReallyOpen());
        // A second connection to a database in memory would open an empty one of its own, so there
        // is nothing to read beside.
        QVERIFY(!memory->openCommittedReader());
    }

    // Opening creates a file but not the folders above it. The log must name the full path, since
    // that is what tells a user which folder is missing.
    void openInAMissingFolder()
    {
        LogCapture log;
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("no/such/folder/db.sqlite"));
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, nullptr);
        QVERIFY(!db->isReallyOpen());
        const QString text = log.text();
        QVERIFY2(text.contains(QStringLiteral("Error in open database unable to open database file : ") + path), qPrintable(text));
    }

    // Checks the settings a connection makes when it opens. Foreign keys and the synchronous level
    // belong to the connection, while the write-ahead log is recorded in the file and outlasts it.
    void setUpPragmas()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        SqliteDatabase::Pointer writable = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(writable);
        QCOMPARE(SqliteUtils::queryResultOneData(writable, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        QCOMPARE(SqliteUtils::queryResultOneData(writable, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        // In SQLite, 1 is the NORMAL level.
        QCOMPARE(SqliteUtils::queryResultOneData(writable, QStringLiteral("PRAGMA synchronous")).toInt(), 1);
        writable.reset();

        // Back to a plain journal, then a read-only open must not change it.
        SqliteDatabase::Pointer plain = SqliteDatabase::create(path, workingFlags | SqliteDatabase::NoWriteAheadLog, nullptr);
        // The connection before was let go first, since SQLite leaves the write-ahead log only
        // when no other connection has the file open. The NoWriteAheadLog flag keeps this one from
        // turning the log on again.
        QVERIFY(SqliteUtils::exec(plain, QStringLiteral("PRAGMA journal_mode = DELETE")));
        plain.reset();
        SqliteDatabase::Pointer readOnly = SqliteDatabase::create(path, SqliteDatabase::ReadOnly, nullptr);
        QVERIFY(readOnly->isReallyOpen());
        QCOMPARE(SqliteUtils::queryResultOneData(readOnly, QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
        // The mode comes from the file, so a read-only open has to leave it as it finds it, while
        // foreign keys are still switched on.
        QCOMPARE(SqliteUtils::queryResultOneData(readOnly, QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
        QCOMPARE(readOnly->busyTimeout(), SqliteDatabase::DefaultBusyTimeoutMs);
    }

    // A commit that fills the log leaves its checkpoint to a thread of its
    // own; the file then holds the rows, also under a new key, and closing
    // leaves no log behind.
    void backgroundCheckpointsRunOffTheCommittingThread()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = checkpointedLibrary(path, key);
        QVERIFY(db);
        CheckpointRecorder checkpoints;
        QVERIFY(fillLog(db));
        QTRY_VERIFY_WITH_TIMEOUT(checkpoints.made(), 5000);
        // The recorder gives the threads on which checkpoints ran. This one must not be among
        // them, for it is the one that committed.
        QVERIFY(!checkpoints.take().contains(QThread::currentThread()));
        // The checkpoint brought the log's pages into the file.
        QTRY_VERIFY(QFileInfo(path).size() > 1000000);

        const SqlDatabaseKey newKey(Corvanta::Uuid::createUuid());
        // A re-key replaces the file and opens it again, so the setting for background checkpoints
        // has to be carried over to the new connection.
        QVERIFY(db->ensureEncrypted(&newKey));
        // Drops what has been recorded so far, so that only checkpoints after the next fill are
        // judged.
        checkpoints.take();
        QVERIFY(fillLog(db));
        QTRY_VERIFY_WITH_TIMEOUT(checkpoints.made(), 5000);
        QVERIFY(!checkpoints.take().contains(QThread::currentThread()));
        // Two fills come to about 2.4 million bytes, so the second batch has reached the file as
        // well.
        QTRY_VERIFY(QFileInfo(path).size() > 2000000);

        // A re-key that fails keeps them too.
        {
            // Far less than the file already holds, so writing the newly keyed copy must fail. The
            // limit ends with this block, before the log is filled again.
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.isActive());
            const SqlDatabaseKey unusedKey(Corvanta::Uuid::createUuid());
            QVERIFY(!db->ensureEncrypted(&unusedKey));
        }
        checkpoints.take();
        QVERIFY(fillLog(db));
        QTRY_VERIFY_WITH_TIMEOUT(checkpoints.made(), 5000);
        QVERIFY(!checkpoints.take().contains(QThread::currentThread()));

        db.reset();
        // SQLite removes the log when the last connection closes. A log still lying here would
        // mean that the checkpoint connection was still open.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        db = SqliteDatabase::create(path, workingFlags, &newKey);
        // Three fills of twelve rows, the last of them after the failed re-key.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT COUNT(*) FROM Blobs"))
                         .toInt(),
                 36);
        QCOMPARE(firstTitle(db), QStringLiteral("Learning to learn"));
    }

    // A close right after a write leaves the library in its one file: the
    // checkpoint thread's connection goes first, so this one, the last to
    // close, brings the log into the file and removes it. The file copied or
    // moved alone then holds every row; with the other connection still open
    // the log stayed beside the file, and the copy or the moved file lacked
    // the last write.
    void closeLeavesEveryRowInTheFile_data()
    {
        QTest::addColumn<bool>("move");
        QTest::newRow("closed and copied") << false;
        QTest::newRow("moved") << true;
    }

    // Closes right after a small write, then copies the database file alone. A row left behind in
    // the log would be missing from the copy.
    void closeLeavesEveryRowInTheFile()
    {
        QFETCH(bool, move);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = checkpointedLibrary(path, key);
        QVERIFY(db);
        CheckpointRecorder checkpoints;
        QVERIFY(fillLog(db));
        QTRY_VERIFY_WITH_TIMEOUT(checkpoints.made(), 5000);
        // Waits until the large rows are in the file. The single row written next is too small to
        // fill the log again, so it stays there until the close.
        QTRY_VERIFY(QFileInfo(path).size() > 1000000);
        // One more row, which the commit leaves in the log.
        QVERIFY(SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('Written last')")));
        QVERIFY(QFile::exists(path + QStringLiteral("-wal")));

        // The connection object lives on, as the program's does between a
        // close and the next open.
        QString file = path;
        if (move) {
            file = dir.filePath(QStringLiteral("moved.sqlite"));
            // Rename closes the file and opens it under its new name; the close after it is the
            // one under test.
            QVERIFY(db->rename(file, &key));
            QVERIFY(db->close());
        } else {
            QVERIFY(db->close());
        }
        // Looks for a log under both names, since after a move it could be left beside either.
        QVERIFY(!QFile::exists(path + QStringLiteral("-wal")));
        QVERIFY(!QFile::exists(file + QStringLiteral("-wal")));
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        QVERIFY(QFile::copy(file, copy));
        SqliteDatabase::Pointer read = SqliteDatabase::create(copy, workingFlags, &key);
        QVERIFY(read->isReallyOpen());
        QCOMPARE(SqliteUtils::queryResultOneData(read, QStringLiteral("SELECT COUNT(*) FROM Blobs"))
                         .toInt(),
                 12);
        QCOMPARE(SqliteUtils::queryResultOneData(
                         read, QStringLiteral("SELECT group_concat(title, '|') FROM Documents"))
                         .toString(),
                 QStringLiteral("Learning to learn|Written last"));
        // The pointer still holds its object at this point, so the rows got into the file through
        // close and not through the object's destruction.
        QVERIFY(db);
    }

    // Turns a plain file into an encrypted one and then changes its key, both on an open
    // connection. After each step the content must be the same, the new key must open the file and
    // the old way in must not.
    void ensureEncryptedEncryptsAndRekeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(db);
        QVERIFY(startsWithPlainHeader(path));
        QVERIFY(!SqliteDatabase::isEncryptedDatabase(path, false));

        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        QVERIFY(db->ensureEncrypted(&key));
        QVERIFY(db->isReallyOpen());
        QVERIFY(db->isOpenEncrypted());
        QCOMPARE(firstTitle(db), QStringLiteral("Learning to learn"));
        // The version set by createTable shows that values kept in the header come along, not just
        // the tables.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("PRAGMA user_version")).toInt(), 86);
        QVERIFY(!startsWithPlainHeader(path));
        // The copy is written beside the original under this name, and must have taken its place
        // or be gone by the end.
        QVERIFY(!QFile::exists(path + QStringLiteral("-encrypting")));
        // Lets go of the file first, so the next opens start from what is on disk.
        db.reset();

        QVERIFY(!SqliteDatabase::create(path, workingFlags, nullptr)->isReallyOpen());
        db = SqliteDatabase::create(path, workingFlags, &key);
        QCOMPARE(firstTitle(db), QStringLiteral("Learning to learn"));

        const SqlDatabaseKey newKey(Corvanta::Uuid::createUuid());
        QVERIFY(db->ensureEncrypted(&newKey));
        QCOMPARE(firstTitle(db), QStringLiteral("Learning to learn"));
        db.reset();
        QVERIFY(!SqliteDatabase::create(path, workingFlags, &key)->isReallyOpen());
        SqliteDatabase::Pointer rekeyed = SqliteDatabase::create(path, workingFlags, &newKey);
        QVERIFY(rekeyed->isReallyOpen());
        QCOMPARE(firstTitle(rekeyed), QStringLiteral("Learning to learn"));
    }

    // Whatever step of a re-key fails, the file stays readable with its old
    // key, the connection stays usable, and nothing of the attempt is left.
    void failedRekeyKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("file not replaced") << QStringLiteral("rename");
        QTest::newRow("journal file not removed") << QStringLiteral("journal");
        QTest::newRow("disk full") << QStringLiteral("full");
    }

    // Breaks the re-key at a different step for each row of the table, then checks the same
    // connection, the folder and a fresh open. At the end the re-key is repeated without the
    // fault.
    void failedRekeyKeepsTheOldFile()
    {
        QFETCH(QString, fault);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey oldKey(Corvanta::Uuid::createUuid());
        const SqlDatabaseKey newKey(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &oldKey);
        createTable(db);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE TABLE Blobs (data BLOB)")));
        // About 800,000 bytes, well over the 64 KB allowed in the full disk case, so the copy
        // cannot be finished there.
        for (int i = 0; i < 8; ++i)
            QVERIFY(SqliteUtils::exec(
                    db, QStringLiteral("INSERT INTO Blobs VALUES (randomblob(100000))")));
        // Moves the log into the file and empties it, so the row inserted next is the only thing
        // in the log. A failed attempt that dropped the log would lose just that row.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")));
        // The last row lives only in the write-ahead log.
        QVERIFY(SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('only in the log')")));
        QVERIFY(QFileInfo(path + QStringLiteral("-wal")).size() > 0);

        bool failed = false;
        if (fault == QLatin1String("full")) {
            // The limit covers the re-key alone. The connection has to write again right after it,
            // in a file larger than the limit.
            FileSizeLimit limit(64 * 1024);
            QVERIFY(limit.isActive());
            failed = !db->ensureEncrypted(&newKey);
        } else {
            failingStep = fault == QLatin1String("rename")
                    ? SqliteDatabase::FileStep::ReplaceFile
                    : SqliteDatabase::FileStep::RemoveJournalFiles;
            // The step is chosen before the hook goes in, and the hook is taken out straight after
            // the attempt, so the checks below run with file steps working.
            SqliteDatabase::setFileStepHook(&failOneStep);
            failed = !db->ensureEncrypted(&newKey);
            SqliteDatabase::setFileStepHook(nullptr);
        }
        QVERIFY(failed);

        const auto countDocuments = [](SqliteDatabase::Pointer database) {
            return SqliteUtils::queryResultOneData(database,
                                                   QStringLiteral("SELECT count(*) FROM Documents"))
                    .toInt();
        };
        QVERIFY(db->isReallyOpen());
        // The first document and the one that was only in the log. The insert that follows makes
        // 3, the number expected from here to the end.
        QCOMPARE(countDocuments(db), 2);
        QVERIFY(SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('after the failure')")));
        // The star at the end also catches a log or journal belonging to the half-made copy.
        QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*-encrypting*")}, QDir::Files),
                 QStringList());
        db.reset();

        // The new key must not open anything: the file was either replaced as a whole or not at
        // all.
        QVERIFY(!SqliteDatabase::create(path, workingFlags, &newKey)->isReallyOpen());
        db = SqliteDatabase::create(path, workingFlags, &oldKey);
        QVERIFY(db->isReallyOpen());
        QCOMPARE(countDocuments(db), 3);

        // Without the fault the same re-key succeeds and keeps every row.
        QVERIFY(db->ensureEncrypted(&newKey));
        QCOMPARE(countDocuments(db), 3);
        db.reset();
        QVERIFY(!SqliteDatabase::create(path, workingFlags, &oldKey)->isReallyOpen());
        db = SqliteDatabase::create(path, workingFlags, &newKey);
        QCOMPARE(countDocuments(db), 3);
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT count(*) FROM Blobs"))
                         .toInt(),
                 8);
    }

    // A re-key has to close the connection, which would cut off a statement still on its rows. So
    // it is refused, and the plain file stays as it was.
    void ensureEncryptedWithALiveStatementKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(db);
        const SqlDatabaseKey key;
        {
            // Part way through its rows: it must not lose them.
            SqliteQuery live(db);
            QVERIFY(live.prepare(QStringLiteral("SELECT * FROM Documents")));
            QVERIFY(live.exec());
            QVERIFY(!db->ensureEncrypted(&key));
            QVERIFY(db->isReallyOpen());
        }
        QVERIFY(startsWithPlainHeader(path));
        QCOMPARE(firstTitle(db), QStringLiteral("Learning to learn"));
        QVERIFY(!QFile::exists(path + QStringLiteral("-encrypting")));
    }

    // Counts the levels of nested transactions and compares them with the statements SQLite really
    // gets: one BEGIN and one COMMIT, however deep the nesting.
    void nestedTransactionsReachSQLiteOnce()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        createTable(db);
        StatementTrace trace(db);
        // The return value is the depth reached, so 1 marks the call that opened the transaction.
        QCOMPARE(db->startTransaction(), 1);
        QCOMPARE(db->startTransaction(), 2);
        QCOMPARE(db->startTransaction(), 3);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('second')")));
        QVERIFY(db->endTransaction());
        QVERIFY(db->endTransaction());
        // Two of three levels are closed, and the transaction must still be open. Only the next
        // end sends the COMMIT.
        QVERIFY(db->hasActiveTransaction());
        QVERIFY(db->endTransaction());
        QVERIFY(!db->hasActiveTransaction());
        QCOMPARE(trace.statements.filter(QStringLiteral("BEGIN")).size(), 1);
        QCOMPARE(trace.statements.filter(QStringLiteral("COMMIT")).size(), 1);
        QCOMPARE(trace.statements.last(), QStringLiteral("COMMIT"));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 2);

        // A rollback asked for at depth 2 undoes the whole transaction.
        trace.statements.clear();
        db->startTransaction();
        db->startTransaction();
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('third')")));
        // Only marks the transaction and closes no level, so two ends are still due. The first
        // returns true because it just leaves the inner level; the second sends the ROLLBACK and
        // returns false.
        db->rollbackTransaction();
        QVERIFY(db->endTransaction());
        QVERIFY(!db->endTransaction());
        // The second start leaves no trace of its own. IMMEDIATE takes the write lock with the
        // BEGIN and not at the first write.
        QCOMPARE(trace.statements, (QStringList{"BEGIN IMMEDIATE", "INSERT INTO Documents (title) VALUES ('third')", "ROLLBACK"}));
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 2);

        // The next outermost transaction starts afresh.
        db->startTransaction();
        // The mark set by the rollback must not outlive its transaction, so an empty one
        // afterwards ends in a COMMIT.
        QVERIFY(db->endTransaction());
        QCOMPARE(trace.statements.last(), QStringLiteral("COMMIT"));
        QVERIFY(!db->endTransaction()); // unbalanced
    }

    // What a transaction's writes did is known at the COMMIT of its
    // outermost level: each waiting callback learns it then, in order when
    // it committed, last-first when a write of the commit failed (a full
    // disk, a failing device). The file holds only what committed, and the
    // connection commits again once the writes go through.
    void transactionEndTellsWhetherTheWritesReachedTheFile_data()
    {
        QTest::addColumn<bool>("failing");
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("nested");
        // The enum travels through the table as a plain number and is turned back in the test.
        // Rows that do not fail carry it too, but it has no effect there.
        const int full = int(SqliteWriteFaults::Error::DiskFull);
        const int device = int(SqliteWriteFaults::Error::IoError);
        QTest::newRow("committed") << false << full << false;
        QTest::newRow("committed by the outer level") << false << full << true;
        QTest::newRow("disk full") << true << full << false;
        QTest::newRow("disk full at the outer level") << true << full << true;
        QTest::newRow("device failing at the outer level") << true << device << true;
    }

    // Registers one callback at each level, lets the commit succeed or fail, and compares what the
    // callbacks heard with what the file holds after reopening.
    void transactionEndTellsWhetherTheWritesReachedTheFile()
    {
        QFETCH(bool, failing);
        QFETCH(int, error);
        QFETCH(bool, nested);
        QVERIFY(SqliteWriteFaults::install());
        // Checks in QtTest return from the slot when they fail. The guard takes the faults away
        // even then, so they do not reach the next test.
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("outcome.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
        createTable(db);
        // Counting starts with this call, so 1 is the next transaction and 0 means that none
        // fails. With false as the last argument, only that one is hit.
        SqliteWriteFaults::failTransaction(path, failing ? 1 : 0, SqliteWriteFaults::Error(error),
                                           false);

        QStringList heard;
        // The name is captured by value because the callback runs after listen has returned; heard
        // is captured by reference, so both callbacks write to one list.
        const auto listen = [&heard](const QString &name) {
            return [&heard, name](bool committed) {
                heard.append(
                        name
                        + (committed ? QStringLiteral(" committed") : QStringLiteral(" failed")));
            };
        };
        db->startTransaction();
        if (nested)
            db->startTransaction();
        QVERIFY(SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('carried')")));
        db->whenTransactionEnds(listen(QStringLiteral("inner")));
        if (nested) {
            // Leaving the inner level succeeds even when the commit is going to fail, and the
            // waiting callback is not told yet.
            QVERIFY(db->endTransaction());
            QVERIFY(heard.isEmpty());
        }
        db->whenTransactionEnds(listen(QStringLiteral("outer")));
        QCOMPARE(db->endTransaction(), !failing);
        // The callbacks were added as inner, then outer. After a failure they run backwards, so
        // what was built on an earlier step is undone before that step.
        QCOMPARE(heard,
                 failing ? QStringList({"outer failed", "inner failed"})
                         : QStringList({"inner committed", "outer committed"}));
        QCOMPARE(SqliteWriteFaults::transactionsWritten(), 1);
        QCOMPARE(SqliteWriteFaults::transactionsFailed(), failing ? 1 : 0);
        QVERIFY(!db->hasActiveTransaction());

        // With none open the writes have gone their own way already.
        heard.clear();
        // No transaction is open, so there is nothing to wait for: the callback is called at once
        // and told that the writes are committed.
        db->whenTransactionEnds(listen(QStringLiteral("after")));
        QCOMPARE(heard, QStringList({"after committed"}));

        db->startTransaction();
        QVERIFY(SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('later')")));
        QVERIFY(db->endTransaction());
        db.reset();
        SqliteDatabase::Pointer reopened = SqliteDatabase::create(path, workingFlags, &key);
        QVERIFY(reopened->isReallyOpen());
        // The document from createTable and the one called later make 2. The carried one adds a
        // third only where its commit went through.
        QCOMPARE(SqliteUtils::countRows(reopened, QStringLiteral("Documents")), failing ? 2 : 3);
    }

    // A disk that stays full fails every commit from the first one on, and
    // the count goes on over them.
    void aDiskThatStaysFullFailsEveryLaterCommit()
    {
        QVERIFY(SqliteWriteFaults::install());
        const auto disarm = qScopeGuard([] { SqliteWriteFaults::clear(); });
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("full.sqlite"));
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(db);
        // The second transaction from now fails, and because of the last argument so do those
        // after it.
        SqliteWriteFaults::failTransaction(path, 2, SqliteWriteFaults::Error::DiskFull, true);
        QList<bool> committed;
        for (int i = 0; i < 4; ++i) {
            db->startTransaction();
            QVERIFY(SqliteUtils::exec(
                    db, QStringLiteral("INSERT INTO Documents (title) VALUES ('%1')").arg(i)));
            committed.append(db->endTransaction());
        }
        // The loop's first commit is number 1 and passes; numbers 2, 3 and 4 meet the full disk.
        // All four count as written, three of them as failed.
        QCOMPARE(committed, QList<bool>({true, false, false, false}));
        QCOMPARE(SqliteWriteFaults::transactionsWritten(), 4);
        QCOMPARE(SqliteWriteFaults::transactionsFailed(), 3);
        SqliteWriteFaults::clear();
        QVERIFY(SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('room again')")));
        // One document from createTable, one from the first round of the loop and one after the
        // disk had room again.
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 3);
    }

    // A COMMIT that cannot get its lock must come back as a failure and leave the connection
    // without an open transaction, ready for the next write.
    void failedCommitIsAFailure()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.sqlite"));
        // The older journal is needed here. With the write-ahead log a reader does not hold up a
        // commit, and the fault would not arise.
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags | SqliteDatabase::NoWriteAheadLog, nullptr);
        createTable(db);
        // Keeps the test short: the COMMIT waits this many milliseconds for the reader before it
        // gives up.
        db->setBusyTimeout(200);

        // A reader in another process keeps the COMMIT from its exclusive lock.
        DatabaseLockHolder reader;
        QVERIFY(reader.start(path, workingFlags | SqliteDatabase::NoWriteAheadLog, DatabaseLockHolder::NoKey,
                             {QStringLiteral("BEGIN"), QStringLiteral("SELECT * FROM Documents")}));

        LogCapture log;
        db->startTransaction();
        // The insert itself succeeds beside the reader. The exclusive lock is needed only when the
        // change goes into the file.
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('not committed')")));
        QVERIFY(!db->endTransaction());
        QVERIFY(!db->hasActiveTransaction());
        // SQLite keeps a transaction open when its COMMIT finds the database locked. Being back in
        // autocommit mode shows that it was rolled back and not just forgotten by the connection's
        // own count.
        QVERIFY(sqlite3_get_autocommit(db->sqliteDatabaseHandle()) != 0);
        QVERIFY2(log.text().contains(QStringLiteral("Error in commit transaction database is locked")), qPrintable(log.text()));
        QVERIFY(reader.release());
        QCOMPARE(SqliteUtils::countRows(db, QStringLiteral("Documents")), 1);
    }

    // A write waits for another process's write lock as long as the busy
    // time-out allows; without one it fails at once.
    void busyTimeoutWaitsForAnotherWriter()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("busy.sqlite"));
        SqliteDatabase::Pointer patient = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(patient);
        SqliteDatabase::Pointer impatient = SqliteDatabase::create(path, workingFlags, nullptr);
        // With 0 the connection does not wait at all, while patient keeps the default.
        impatient->setBusyTimeout(0);

        DatabaseLockHolder writer;
        QVERIFY(writer.start(path, workingFlags, DatabaseLockHolder::NoKey,
                             {QStringLiteral("BEGIN IMMEDIATE"),
                              QStringLiteral("INSERT INTO Documents (title) VALUES ('held')")}));
        LogCapture log;
        QVERIFY(!SqliteUtils::exec(
                impatient, QStringLiteral("INSERT INTO Documents (title) VALUES ('impatient')")));
        QVERIFY2(log.text().contains(QStringLiteral("database is locked")), qPrintable(log.text()));

        // The other process lets go after about 300 ms, well within the
        // default time-out.
        writer.releaseAfter(300);
        QVERIFY(SqliteUtils::exec(
                patient, QStringLiteral("INSERT INTO Documents (title) VALUES ('patient')")));
        QVERIFY(writer.release());
        // The holder's own row is missing because it let go without a commit, and the impatient
        // one because it was refused.
        QCOMPARE(SqliteUtils::queryResultOneData(
                         patient, QStringLiteral("SELECT group_concat(title, '|') FROM Documents"))
                         .toString(),
                 QStringLiteral("Learning to learn|patient"));
    }

    // A write transaction waits for another connection's write lock even
    // when it reads before it writes. SQLite lets a transaction that has
    // read wait for nothing at its first write (the other connection's
    // commit would have made what it read stale): it is refused at once,
    // however long the busy time-out, unless it took the lock before
    // reading. The lock is held by another process, or by another
    // connection of this one on a thread of its own, as a background
    // checkpoint's connection holds it for a moment now and then.
    void writeTransactionWaitsForTheLockBeforeReading_data()
    {
        QTest::addColumn<bool>("heldByAnotherProcess");
        QTest::newRow("another process") << true;
        QTest::newRow("another thread") << false;
    }

    void writeTransactionWaitsForTheLockBeforeReading()
    {
        QFETCH(bool, heldByAnotherProcess);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("busy.sqlite"));
        // Keyed as a library is: each connection has a page cache of its own.
        const SqlDatabaseKey key;
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
        createTable(db);
        const QStringList holding {QStringLiteral("BEGIN IMMEDIATE"),
                                   QStringLiteral("INSERT INTO Documents (title) VALUES ('held')")};

        // Either holder lets go about 300 ms after it took the lock, well
        // within the busy time-out, whatever this thread is doing then, and
        // keeps nothing of its own write.
        DatabaseLockHolder process;
        WriterOnThread thread;
        if (heldByAnotherProcess) {
            // The holder in the other process is told which key to use by name. It must be the key
            // used here, or it could not read the file.
            QVERIFY(process.start(path, workingFlags, DatabaseLockHolder::AccountIndependentKey, holding));
            process.releaseAfter(300);
        } else {
            QVERIFY(thread.start(path, &key, holding));
            thread.letGo(false, 300);
        }

        LogCapture log;
        db->startTransaction();
        // The result is not needed. The call is there so that the transaction has read something
        // before its first write.
        SqliteUtils::countRows(db, QStringLiteral("Documents"));
        const bool written = SqliteUtils::exec(
                db, QStringLiteral("INSERT INTO Documents (title) VALUES ('after reading')"));
        // Both results are kept and checked only after the holder has finished, so a failing check
        // does not leave while the lock is still in use.
        const bool committed = db->endTransaction();
        if (heldByAnotherProcess)
            QVERIFY(process.release());
        else
            QVERIFY(thread.join());
        QVERIFY2(written, qPrintable(log.text()));
        QVERIFY(committed);
        QCOMPARE(SqliteUtils::queryResultOneData(
                         db, QStringLiteral("SELECT group_concat(title, '|') FROM Documents"))
                         .toString(),
                 QStringLiteral("Learning to learn|after reading"));
    }

    // A transaction that only reads does not wait for another connection's
    // write lock: the window reads the library while another process, or a
    // connection of this one on a thread of its own, holds a long write. It
    // reads what was committed, and ends as committed.
    void readTransactionDoesNotWaitForAWriter_data()
    {
        QTest::addColumn<bool>("heldByAnotherProcess");
        QTest::newRow("another process") << true;
        QTest::newRow("another thread") << false;
    }

    // Times a transaction that only reads while another connection holds the write lock
    // throughout.
    void readTransactionDoesNotWaitForAWriter()
    {
        QFETCH(bool, heldByAnotherProcess);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("reading.sqlite"));
        const SqlDatabaseKey key;
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
        createTable(db);
        QCOMPARE(db->busyTimeout(), SqliteDatabase::DefaultBusyTimeoutMs);
        const QStringList holding {QStringLiteral("BEGIN IMMEDIATE"),
                                   QStringLiteral("INSERT INTO Documents (title) VALUES ('held')")};

        DatabaseLockHolder process;
        WriterOnThread thread;
        if (heldByAnotherProcess)
            QVERIFY(process.start(path, workingFlags, DatabaseLockHolder::AccountIndependentKey,
                                  holding));
        else
            QVERIFY(thread.start(path, &key, holding));

        LogCapture log;
        QElapsedTimer timer;
        // The clock covers the start, both reads and the end, since a wait could come from any of
        // them.
        timer.start();
        db->startTransaction();
        const int rows = SqliteUtils::countRows(db, QStringLiteral("Documents"));
        const QString title
                = SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT title FROM Documents"))
                          .toString();
        const bool ended = db->endTransaction();
        const qint64 elapsed = timer.elapsed();
        if (heldByAnotherProcess) {
            QVERIFY(process.release());
        } else {
            // Let go only after the time was taken. The lock was held during the whole read, so a
            // quick result cannot be due to an early release.
            thread.letGo(false, 0);
            QVERIFY(thread.join());
        }
        // Waiting for the lock takes the whole busy time-out of 5 s.
        QVERIFY2(elapsed < 2000, qPrintable(QStringLiteral("the read took %1 ms").arg(elapsed)));
        // The holder has inserted a row by now, but it is not committed and so must not be
        // counted.
        QCOMPARE(rows, 1);
        QCOMPARE(title, QStringLiteral("Learning to learn"));
        QVERIFY2(ended, qPrintable(log.text()));
        // Ending a transaction that wrote nothing must not be booked as a failed commit.
        QCOMPARE(db->failedCommits(), 0);
    }

    // A transaction that began by reading beside another connection's write
    // and then writes: when that connection commits first, what it read is
    // stale, so its write is not kept and its end says so; when the other
    // connection lets go without a commit, the write goes in (see
    // writeTransactionWaitsForTheLockBeforeReading).
    void writeAfterAStaleReadIsRefusedAndSaid()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("stale.sqlite"));
        const SqlDatabaseKey key;
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
        createTable(db);
        WriterOnThread thread;
        QVERIFY(thread.start(path, &key,
                             {QStringLiteral("BEGIN IMMEDIATE"),
                              QStringLiteral("INSERT INTO Documents (title) VALUES ('other')")}));
        // The other connection commits after about 300 ms, while this thread goes on to read and
        // write.
        thread.letGo(true, 300);

        struct Handler : SqlErrorHandler
        {
            int told = 0;
            void handleError(const SqlQuery &) override { ++told; }
        } handler;
        db->setErrorHandler(&handler);
        // The handler lives on the stack. This guard is declared after it and so runs first,
        // taking the pointer out of the connection before the object is gone.
        const auto forgetHandler = qScopeGuard([&db] { db->setErrorHandler(nullptr); });
        LogCapture log;
        db->startTransaction();
        const int rows = SqliteUtils::countRows(db, QStringLiteral("Documents"));
        // The result is ignored on purpose: what counts is that the end of the transaction tells
        // the caller the write was not kept.
        SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('mine')"));
        const bool ended = db->endTransaction();
        QVERIFY(thread.join());
        // A count of 1 means the read came before the other commit, so its view is out of date by
        // the time of the write. A count of 2 means it came after, and there is no conflict to
        // report.
        if (rows == 1) {
            QVERIFY(!ended);
            QCOMPARE(db->failedCommits(), 1);
            // One failure, one call: the refused insert and the failed end must not both be
            // reported.
            QCOMPARE(handler.told, 1);
            QVERIFY2(log.text().contains(QStringLiteral("Error in commit transaction")),
                     qPrintable(log.text()));
            QCOMPARE(SqliteUtils::queryResultOneData(
                             db, QStringLiteral("SELECT group_concat(title, '|') FROM Documents"))
                             .toString(),
                     QStringLiteral("Learning to learn|other"));
        } else {
            // It read after the commit (a slow start): a plain write.
            QVERIFY(ended);
            QCOMPARE(handler.told, 0);
        }
    }

    // A write refused for another connection's lock leaves its statement
    // reset: a refused step would otherwise stay in progress, and every
    // later COMMIT of the connection fail ("SQL statements in progress")
    // and roll back changes that have nothing to do with the refused one.
    // The error the caller and its handler read is the step's; the kept
    // statement runs again once the lock is gone.
    void refusedWriteDoesNotHoldUpLaterCommits_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("steppedOn");
        QTest::newRow("on its own") << false << false;
        QTest::newRow("in a transaction") << true << false;
        QTest::newRow("stepped on after the refusal") << false << true;
    }

    // Has a write refused while another process holds the lock, then commits something unrelated
    // and runs the refused statement again. The three rows differ in what happens between the
    // refusal and the release.
    void refusedWriteDoesNotHoldUpLaterCommits()
    {
        QFETCH(bool, inTransaction);
        QFETCH(bool, steppedOn);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("refused.sqlite"));
        {
            // The inner block closes this connection before the file is opened again at the end,
            // so that the last check reads what was really written.
            SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, nullptr);
            createTable(db);
            db->setBusyTimeout(50);

            DatabaseLockHolder writer;
            QVERIFY(writer.start(path, workingFlags, DatabaseLockHolder::NoKey,
                                 {QStringLiteral("BEGIN IMMEDIATE"),
                                  QStringLiteral("INSERT INTO Documents (title) VALUES ('held')")}));

            struct Handler : SqlErrorHandler
            {
                QStringList texts;
                QList<SqlQuery::ErrorType> types;
                void handleError(const SqlQuery &query) override
                {
                    // The message belongs to the connection and changes with its next call, so it
                    // is read inside the handler. It must still be the text of the refusal,
                    // although the statement is reset as well.
                    texts << query.database()->errorText();
                    types << query.errorType();
                }
            } handler;
            SqlQuery refused(db, &handler);
            QVERIFY(refused.prepare(QStringLiteral("INSERT INTO Documents (title) VALUES (:title)")));
            QVERIFY(refused.bindValue(":title", QStringLiteral("refused")));

            LogCapture log;
            if (inTransaction)
                db->startTransaction();
            QVERIFY(!refused.exec());
            QCOMPARE(refused.lastResultCode(), SQLITE_BUSY);
            QCOMPARE(handler.texts, QStringList {QStringLiteral("database is locked")});
            // A busy database counts as one already open elsewhere, the class whose text speaks of
            // another program.
            QCOMPARE(handler.types, QList<SqlQuery::ErrorType> {SqlQuery::AlreadyOpenError});
            QCOMPARE(db->errorText(), QStringLiteral("database is locked"));
            // Stepping on after a refusal must fail and leave the statement reset, not start it
            // afresh or keep it in progress.
            if (steppedOn)
                QVERIFY(!refused.next());
            if (inTransaction) {
                // The rollback only marks the transaction; the end that follows is what carries it
                // out.
                db->rollbackTransaction();
                db->endTransaction();
            }
            QVERIFY(writer.release());

            // An unrelated change after the lock is gone commits.
            db->startTransaction();
            QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (title) VALUES ('later')")));
            QVERIFY2(db->endTransaction(), qPrintable(log.text()));
            QVERIFY2(!log.text().contains(QStringLiteral("statements in progress")), qPrintable(log.text()));

            // The refused statement runs again, with its new value.
            QVERIFY(refused.bindValue(":title", QStringLiteral("retried")));
            QVERIFY(refused.exec());
            QVERIFY2(!log.text().contains(QStringLiteral("Error in reset query")), qPrintable(log.text()));
            // Still the single report of the refusal: neither the extra step nor the second run
            // may add another.
            QCOMPARE(handler.texts.size(), 1);
        }
        SqliteDatabase::Pointer reopened = SqliteDatabase::create(path, workingFlags, nullptr);
        QCOMPARE(SqliteUtils::queryResultOneData(
                         reopened, QStringLiteral("SELECT group_concat(title, '|') FROM Documents"))
                         .toString(),
                 QStringLiteral("Learning to learn|later|retried"));
    }
    // Takes the write lock and gives it back. Success means that a write could start now; it
    // leaves no transaction open.
    void tryWriteLock()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("db.sqlite"));
        SqliteDatabase::Pointer first = SqliteDatabase::create(path, workingFlags, nullptr);
        createTable(first);
        QVERIFY(first->tryWriteLock());
        QVERIFY(!first->hasActiveTransaction());
    }

    // Separates a statement still on a row, which keeps the connection open, from idle ones, which
    // the close ends by itself.
    void closeWithALiveStatement()
    {
        LogCapture log;
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        {
            // Still on its row: in use, so the connection stays.
            SqliteQuery query(db);
            QVERIFY(query.prepare(QStringLiteral("SELECT 42")));
            // The exec leaves the statement on its first row, and that makes it count as in use.
            QVERIFY(query.exec());
            QCOMPARE(db->activeQueriesCount(), 1);
            QVERIFY(!db->close());
            QVERIFY(db->isOpen());
            QVERIFY2(log.text().contains(QStringLiteral("Active database query: SELECT 42")), qPrintable(log.text()));
            // The refused close must not have disturbed the statement: its row can still be read.
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toInt(), 42);
        }
        {
            // Only prepared, or run to its end: idle, it ends with the close.
            SqliteQuery prepared(db);
            QVERIFY(prepared.prepare(QStringLiteral("SELECT 42")));
            SqliteQuery done(db);
            QVERIFY(done.exec(QStringLiteral("CREATE TABLE t (v INTEGER)")));
            // Neither statement is on a row, one not yet run and the other finished, so the close
            // succeeds although both objects still exist.
            QVERIFY(db->close());
            QVERIFY(!db->isOpen());
            QVERIFY(!prepared.exec());
            // The same object is opened again while both queries are alive. They go out of scope
            // only afterwards, and must not leave anything counted on the new connection.
            QVERIFY(db->open(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr));
        }
        QCOMPARE(db->activeQueriesCount(), 0);
        QVERIFY(db->close());
        QVERIFY(!db->isOpen());
        QVERIFY(db->filePath().isEmpty());
        // Closing a connection that is already closed counts as success.
        QVERIFY(db->close());
    }

    // A query kept across a close and reopening of its connection (as a
    // service keeps a member query) runs on the reopened connection: values
    // bound before the close stay bound, and new ones apply.
    void queryKeptAcrossACloseRunsOnTheReopenedConnection_data()
    {
        QTest::addColumn<QString>("reopening");
        QTest::newRow("closed and opened") << QStringLiteral("open");
        QTest::newRow("re-keyed") << QStringLiteral("rekey");
        QTest::newRow("renamed") << QStringLiteral("rename");
    }

    // Prepares a query with its value and an insert with half of its values, reopens the
    // connection in one of three ways, and goes on with both as if nothing had happened.
    void queryKeptAcrossACloseRunsOnTheReopenedConnection()
    {
        QFETCH(QString, reopening);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const SqlDatabaseKey key(Corvanta::Uuid::createUuid());
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
        QVERIFY(db->isOpenEncrypted());
        createTable(db);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Documents (id, title) VALUES (2, 'b'), (3, 'c')")));

        SqliteQuery select(db);
        QVERIFY(select.prepare(QStringLiteral("SELECT title FROM Documents WHERE id >= :from ORDER BY id")));
        // Runs the query from the start with whatever is bound at the moment, so calling it again
        // without a bind shows whether the old value is still there.
        const auto titles = [&select] {
            QStringList read;
            if (select.exec()) {
                while (select.next())
                    read << select.stringValue(0);
            }
            return read;
        };
        QVERIFY(select.bindValue(":from", 2));
        QCOMPARE(titles(), QStringList({"b", "c"}));
        SqliteQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Documents (id, title) VALUES (:id, :title)")));
        // The id stays unbound until after the reopening. The insert can only come out right if
        // the old title and the new id are put together.
        QVERIFY(insert.bindValue(":title", QStringLiteral("bound before")));
        // Ends a transaction still gathering writes, since a rename is refused while one is
        // active.
        db->commitAutoTransaction();

        LogCapture log;
        if (reopening == QLatin1String("open")) {
            QVERIFY(db->close());
            QVERIFY(db->open(path, workingFlags, &key));
        } else if (reopening == QLatin1String("rekey")) {
            const SqlDatabaseKey newKey(Corvanta::Uuid::createUuid());
            QVERIFY(db->ensureEncrypted(&newKey));
        } else {
            QVERIFY(db->rename(dir.filePath(QStringLiteral("moved.sqlite")), &key));
        }
        QVERIFY(db->isOpenEncrypted());

        // Nothing has been bound since, so this must still start from 2.
        QCOMPARE(titles(), QStringList({"b", "c"}));
        QVERIFY(select.bindValue(":from", 3));
        QCOMPARE(titles(), QStringList({"c"}));
        QVERIFY(insert.bindValue(":id", 10));
        QVERIFY(insert.exec());
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT title FROM Documents WHERE id = 10")).toString(),
                 QStringLiteral("bound before"));
        // From 4 on there is only the row with id 10, written by the kept insert.
        QVERIFY(select.bindValue(":from", 4));
        QCOMPARE(titles(), QStringList({"bound before"}));
        QVERIFY2(!log.text().contains(QStringLiteral("Error")), qPrintable(log.text()));
    }

    // A query whose connection closed for good fails, saying why.
    void queryOfAClosedConnectionFails()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        SqliteQuery kept(db);
        QVERIFY(kept.prepare(QStringLiteral("SELECT :v")));
        QVERIFY(kept.bindValue(":v", 5));
        // This query, unlike the two SqliteQuery objects, turns the failure into an error report
        // of its own.
        SqlQuery reported(db, nullptr);
        QVERIFY(reported.prepare(QStringLiteral("SELECT 1")));
        QVERIFY(db->close());

        LogCapture log;
        QVERIFY(!kept.exec());
        QVERIFY(!kept.next());
        QVERIFY(!kept.hasResult());
        QVERIFY(!kept.bindValue(":v", 6));
        // The query keeps its text and counts as prepared although its statement is gone. That is
        // what lets it run again after a reopening; the query called fresh has no such text and
        // stays unprepared.
        QVERIFY(kept.isPrepared());
        SqliteQuery fresh(db);
        QVERIFY(!fresh.prepare(QStringLiteral("SELECT 1")));
        QVERIFY(!fresh.exec());
        QVERIFY(!fresh.isPrepared());
        // The pattern includes the line after the heading, so the report has to give the closed
        // database as the reason.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:\n\tdatabase not open\n")));
        QVERIFY(!reported.exec());
        QVERIFY(reported.hadError());
        const QString text = log.text();
        // Four calls on kept failed, but only two of them tried to prepare the statement and
        // logged it.
        QCOMPARE(text.count(QStringLiteral("Error in prepare query database closed : SELECT :v")), 2);
        QVERIFY2(text.contains(QStringLiteral("Error in prepare query database closed : SELECT 1")), qPrintable(text));

        // The query once more ends its statement at the next close.
        QVERIFY(db->open(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr));
        QVERIFY(kept.exec() && kept.next());
        // The value bound before the close. The 6 offered while the connection was closed was
        // refused and must not have been kept.
        QCOMPARE(kept.intValue(0), 5);
        // Running past the last row makes the statement idle, which lets the close below succeed.
        QVERIFY(!kept.next());
        QVERIFY(db->close());
    }

    // Tries the three refusals first, on a connection that then has to rename properly, so a
    // refusal must not close it or change its path.
    void renameKeepsTheConnection()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.sqlite"));
        const QString newPath = dir.filePath(QStringLiteral("b.sqlite"));
        const SqlDatabaseKey key;
        SqliteDatabase::Pointer db = SqliteDatabase::create(path, workingFlags, &key);
        createTable(db);

        LogCapture log;
        QVERIFY(!db->rename(path, &key));
        db->startTransaction();
        QVERIFY(!db->rename(newPath, &key));
        db->endTransaction();
        // An empty file is enough to take the name: rename must not overwrite what is already
        // there.
        QFile blocker(dir.filePath(QStringLiteral("taken.sqlite")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!db->rename(blocker.fileName(), &key));
        const QString text = log.text();
        QVERIFY(text.contains(QStringLiteral("Trying to rename but new name is exactly the same")));
        QVERIFY(text.contains(QStringLiteral("Renaming DB failed. There are active transations")));
        QVERIFY(text.contains(QStringLiteral("Renaming database failed, %1 exists").arg(blocker.fileName())));

        QVERIFY(db->rename(newPath, &key));
        // The same object now stands for the new path, and the old file is gone, so it was moved
        // and not copied.
        QCOMPARE(db->filePath(), newPath);
        QVERIFY(!QFile::exists(path));
        QCOMPARE(firstTitle(db), QStringLiteral("Learning to learn"));

        SqliteDatabase::Pointer memory = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        // A database in memory has no file to move. The request fails and the connection stays
        // usable.
        QVERIFY(!memory->rename(dir.filePath(QStringLiteral("c.sqlite")), nullptr));
        QVERIFY(memory->isReallyOpen());
    }

    void headerChecks()
    {
        QTemporaryDir dir;
        const QString shortFile = dir.filePath(QStringLiteral("short"));
        QFile file(shortFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // One byte less than the 100 byte header of a SQLite file. It lacks the plain header, but
        // it is too short to be a database and so must not be taken for an encrypted one.
        file.write(QByteArray(99, 'x'));
        file.close();
        QVERIFY(!SqliteDatabase::isEncryptedDatabase(shortFile, false));
        QVERIFY(!SqliteDatabase::isEncryptedDatabase(shortFile, true));
        QVERIFY(!SqliteDatabase::isEncryptedDatabase(dir.filePath(QStringLiteral("missing")), false));

        // Nothing to remove counts as success.
        QVERIFY(SqliteDatabase::removeDatabaseUtilityFilesWithForce(dir.filePath(QStringLiteral("none.sqlite"))));
        QFile wal(dir.filePath(QStringLiteral("x.sqlite-wal")));
        QVERIFY(wal.open(QIODevice::WriteOnly));
        wal.close();
        // Takes the path of the database and finds the log beside it by adding the suffix. The
        // database file itself need not exist.
        QVERIFY(SqliteDatabase::removeDatabaseUtilityFilesWithForce(dir.filePath(QStringLiteral("x.sqlite"))));
        QVERIFY(!wal.exists());
    }

    // Shows that the full-text module is built in and how it splits words: by whole words without
    // reducing them to a stem, and with the table of terms available.
    void fullTextSearch()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE VIRTUAL TABLE Pages USING fts4(content)")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Pages (content) VALUES ('learning to learn')")));
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("INSERT INTO Pages (content) VALUES ('relearn the past')")));
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT COUNT(*) FROM Pages WHERE Pages MATCH 'learn'")).toInt(), 1);
        // The star matches the beginnings of words. Relearn does not begin with learn, and the
        // first page counts once although two of its words match.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT COUNT(*) FROM Pages WHERE Pages MATCH 'learn*'")).toInt(), 1);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE VIRTUAL TABLE PageTerms USING fts4aux(Pages)")));
        // The column '*' stands for the sum over all columns. Learn occurs once because learning
        // is kept as a term of its own.
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT occurrences FROM PageTerms WHERE term = 'learn' AND col = '*'")).toInt(), 1);
        QCOMPARE(SqliteUtils::queryResultOneData(db, QStringLiteral("SELECT documents FROM PageTerms WHERE term = 'the' AND col = '*'")).toInt(), 1);
    }

    // A commit on another thread writes the full-text segments of what was
    // inserted before, through inserts of its own: the inserting thread's last
    // row id must read the same before, during and after it.
    void lastRowIdHoldsWhileAnotherThreadCommits()
    {
        SqliteDatabase::Pointer db = SqliteDatabase::create(SqliteDatabase::MEMORY_DATABASE_FILE_NAME, workingFlags, nullptr);
        QVERIFY(SqliteUtils::exec(db, QStringLiteral("CREATE VIRTUAL TABLE Pages USING fts4(content)")));
        // An explicit transaction keeps the index entries of the inserts waiting, so that the
        // commit has a good deal left to write.
        QVERIFY(SqliteUtils::beginTransaction(db));
        SqliteQuery insert(db);
        QVERIFY(insert.prepare(QStringLiteral("INSERT INTO Pages (content) VALUES (:content)")));
        // A fixed seed gives the same words in each run. 400 rows of 200 words make 80,000 words
        // drawn from 20,000 different ones.
        QRandomGenerator words(3);
        for (int row = 0; row < 400; ++row) {
            QStringList text;
            for (int word = 0; word < 200; ++word)
                text.append(QStringLiteral("w%1").arg(words.bounded(20000)));
            insert.bindValue(QStringLiteral(":content"), text.join(QLatin1Char(' ')));
            QVERIFY(insert.exec());
        }
        const qint64 lastRow = db->lastInsertRowId();
        QCOMPARE(lastRow, qint64(400));

        std::atomic<bool> committed {false};
        // A plain bool will do: the thread writes it, and it is read only after the join.
        bool commitSucceeded = false;
        std::thread committer([&] {
            commitSucceeded = SqliteUtils::commitTransaction(db);
            committed = true;
        });
        // A set keeps each value once, so a single odd reading during the commit would show up as
        // a second member.
        QSet<qint64> seen;
        while (!committed)
            seen.insert(db->lastInsertRowId());
        committer.join();
        // Reads once more after the commit. It also makes sure the set holds a value if the commit
        // was over before the loop began.
        seen.insert(db->lastInsertRowId());
        QVERIFY(commitSucceeded);
        QCOMPARE(seen, QSet<qint64> {lastRow});
    }
};

CORVANTA_TEST_CLASS(SqliteDatabaseTest)
#include "tst_SqliteDatabase.moc"
