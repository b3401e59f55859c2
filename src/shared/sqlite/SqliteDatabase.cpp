#include "SqliteDatabase.h"

#include "libCorvanta/FileSystemUtils.h"
#include "shared/jobs/LockOrder.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqliteAutoCommitTimer.h"
#include "shared/sqlite/SqliteCheckpointer.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <sqlite3.h>

#include <atomic>
#include <memory>
#include <utility>

const QString SqliteDatabase::MEMORY_DATABASE_FILE_NAME = QStringLiteral(":memory:");

namespace {

const char plainDatabaseHeader[16] = "SQLite format 3"; // with its terminating zero
const char exportSchemaName[] = "corvanta_export";

QAtomicInt defaultBusyTimeoutMs(SqliteDatabase::DefaultBusyTimeoutMs);
std::atomic<SqliteDatabase::FileStepHook> fileStepHook {nullptr};

// SQLite's log hook, called after each commit with the pages in the log.
int requestCheckpoint(void *checkpointer, sqlite3 *, const char *, int pages)
{
    if (pages >= SqliteCheckpointer::checkpointPages)
        static_cast<SqliteCheckpointer *>(checkpointer)->request();
    return SQLITE_OK;
}

// Databases hold the library or secrets: only the user may read them. SQLite
// gives its journal files the mode of the database file, so a file made
// private before SQLite creates it keeps its companions private too.
void makeDatabaseFilePrivate(const QString &path, SqliteDatabase::OpenFlags flags)
{
    if (path.isEmpty() || path == SqliteDatabase::MEMORY_DATABASE_FILE_NAME
        || path.startsWith(QLatin1String("file:")) || !(flags & SqliteDatabase::ReadWrite))
        return;
    const bool exists = QFile::exists(path);
    if (!exists && !(flags & SqliteDatabase::Create))
        return;
    FileSystemUtils::makePrivateFile(path);
    for (const char *suffix : {"-wal", "-shm", "-journal"}) {
        const QString companion = path + QLatin1String(suffix);
        if (QFile::exists(companion))
            FileSystemUtils::makePrivateFile(companion);
    }
}

// SQLite reads a connection's last row id and change count without taking
// the connection's mutex, and a statement another thread is running moves
// them while it runs: a commit that writes full-text segments passes through
// the row ids of its own inserts, and puts the caller's back only at its end.
// Under the mutex they are what the last finished statement left.
template <typename Read>
auto readWithConnectionLocked(sqlite3 *handle, Read read)
{
    sqlite3_mutex *mutex = handle ? sqlite3_db_mutex(handle) : nullptr;
    sqlite3_mutex_enter(mutex);
    const auto value = read(handle);
    sqlite3_mutex_leave(mutex);
    return value;
}

// A temporary database file and whatever journal files SQLite left beside it.
void removeDatabaseFiles(const QString &path)
{
    for (const char *suffix : {"", "-journal", "-wal", "-shm"})
        FileSystemUtils::removeFileIfExists(path + QLatin1String(suffix));
}

// A file opened read-only through SQLite's default file layer (its unix
// layer here). That layer shares one record of locks per file among all
// connections of the process, and at a close it keeps the descriptor open
// as long as any of them holds a lock on the file.
class SqliteFileReader
{
public:
    explicit SqliteFileReader(const QString &path)
        : m_vfs(sqlite3_vfs_find(nullptr))
        // The layer reads parameters after the name's end: two zeros end it.
        , m_name(QFile::encodeName(QFileInfo(path).absoluteFilePath()) + '\0')
    {
        if (!m_vfs)
            return;
        m_storage.reset(new char[size_t(m_vfs->szOsFile)]());
        sqlite3_file *handle = file();
        int outFlags = 0;
        const int result = m_vfs->xOpen(m_vfs, m_name.constData(), handle,
                                        SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
        m_open = result == SQLITE_OK;
        if (!m_open && handle->pMethods)
            handle->pMethods->xClose(handle);
    }
    ~SqliteFileReader()
    {
        if (m_open)
            file()->pMethods->xClose(file());
    }
    SqliteFileReader(const SqliteFileReader &) = delete;
    SqliteFileReader &operator=(const SqliteFileReader &) = delete;

    bool isOpen() const { return m_open; }
    qint64 size()
    {
        sqlite3_int64 size = 0;
        return file()->pMethods->xFileSize(file(), &size) == SQLITE_OK ? size : 0;
    }
    bool read(char *data, int length, qint64 offset)
    {
        return length == 0 || file()->pMethods->xRead(file(), data, length, offset) == SQLITE_OK;
    }

private:
    sqlite3_file *file() { return reinterpret_cast<sqlite3_file *>(m_storage.get()); }

    sqlite3_vfs *m_vfs;
    QByteArray m_name;
    std::unique_ptr<char[]> m_storage;
    bool m_open = false;
};

} // namespace

SqliteDatabase::SqliteDatabase()
    : m_busyTimeoutMs(defaultBusyTimeoutMs.loadRelaxed())
{
    // The program is built against one SQLCipher release; a different
    // library at run time may read files differently.
    if (qstrcmp(sqlite3_libversion(), SQLITE_VERSION) != 0) {
        qWarning() << "Not running expected version of SQLite.\n"
                   << "Actual version:" << sqlite3_libversion() << "Expected version:" << SQLITE_VERSION;
    }
    if (sqlite3_threadsafe() == 0)
        qWarning("SQLite was compiled without thread-safety enabled.");
}

SqliteDatabase::~SqliteDatabase()
{
    if (isOpen())
        close();
    delete m_autoCommitTimer;
}

SqliteDatabase::Pointer SqliteDatabase::create()
{
    return Pointer(new SqliteDatabase);
}

SqliteDatabase::Pointer SqliteDatabase::create(const QString &path, OpenFlags flags,
                                               const SqlDatabaseKey *key)
{
    Pointer database(new SqliteDatabase);
    database->open(path, flags, key);
    return database;
}

SqliteDatabase::Pointer SqliteDatabase::createUnderSameKey(const QString &path,
                                                           OpenFlags flags) const
{
    std::unique_ptr<SqlDatabaseKey> key;
    {
        LockOrder::MutexLocker locker(&m_connectionMutex);
        if (m_key)
            key.reset(new SqlDatabaseKey(*m_key));
    }
    return create(path, flags, key.get());
}

SqliteDatabase::Pointer SqliteDatabase::openCommittedReader() const
{
    std::unique_ptr<SqlDatabaseKey> key;
    {
        LockOrder::MutexLocker locker(&m_connectionMutex);
        if (!m_handle || !m_openCompleted || sqlite3_get_autocommit(m_handle) == 0)
            return Pointer();
        if (m_key)
            key.reset(new SqlDatabaseKey(*m_key));
    }
    if (m_filePath.isEmpty() || m_filePath == MEMORY_DATABASE_FILE_NAME
        || m_filePath.startsWith(QLatin1String("file:")))
        return Pointer();
    Pointer reader(new SqliteDatabase);
    // A cache shared with this connection would lock tables against it.
    reader->m_privateCache = true;
    // Each column read otherwise takes and leaves the lock: a large
    // library's load reads millions.
    reader->m_oneThreadAtATime = true;
    if (!reader->open(m_filePath, ReadOnly, key.get()))
        return Pointer();
    return reader;
}

Corvanta::Uuid SqliteDatabase::keyUserId() const
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    return m_key ? m_key->userId() : Corvanta::Uuid();
}

bool SqliteDatabase::open(const QString &path, OpenFlags flags, const SqlDatabaseKey *key)
{
    m_openFlags = flags;
    if (!openInternal(path, key))
        return false;
    m_filePath = path;
    setupDatabase(flags);
    return true;
}

bool SqliteDatabase::openInternal(const QString &path, const SqlDatabaseKey *givenKey)
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    // Kept for reopening the file after a failed swap; copied first, as the
    // key given may be the one kept.
    m_key.reset(givenKey ? new SqlDatabaseKey(*givenKey) : nullptr);
    const SqlDatabaseKey *key = m_key.get();
    m_openCompleted = false;
    m_openedWithKey = false;
    m_openErrorCode = 0;
    makeDatabaseFilePrivate(path, m_openFlags);
    // SQLCipher keeps the key on the page cache: in a cache shared by two
    // connections of one file, keying the second frees the codec the first
    // may be using on another thread. A keyed connection has a cache of its
    // own; WAL and the busy time-out still let the connections share the file.
    const int cacheFlag = key || m_privateCache ? SQLITE_OPEN_PRIVATECACHE : 0;
    const int mutexFlag = m_oneThreadAtATime ? SQLITE_OPEN_NOMUTEX : 0;
    int result = sqlite3_open_v2(path.toUtf8().constData(), &m_handle,
                                 int(m_openFlags) | cacheFlag | mutexFlag, nullptr);
    checkResult("open database", result, -1, path);
    if (result != SQLITE_OK) {
        m_openErrorCode = result;
        return false;
    }
    sqlite3_busy_timeout(m_handle, m_busyTimeoutMs);

    if (key) {
        // The raw-key form: the 32 bytes are key material already, and a
        // passphrase would pay the key derivation at every open.
        const QByteArray keyLiteral = key->toRawKeyLiteral();
        result = sqlite3_key(m_handle, keyLiteral.constData(), keyLiteral.size());
        checkResult("encrypt database", result, -1, path);
        if (result != SQLITE_OK) {
            m_openErrorCode = result;
            return false;
        }
        m_openedWithKey = true;
    }

    // Reading the schema fails for a wrong key or a file that is no database.
    m_openErrorCode = tryPrepareDummyStatement();
    if (m_openErrorCode != SQLITE_OK)
        return false;

    result = sqlite3_enable_shared_cache(1);
    checkResult("enable shared cache", result, -1, QString());
    m_openErrorCode = result;
    m_openCompleted = result == SQLITE_OK;
    return m_openCompleted;
}

int SqliteDatabase::tryPrepareDummyStatement()
{
    sqlite3_stmt *statement = nullptr;
    const int result = sqlite3_prepare_v2(m_handle, "SELECT name FROM sqlite_master LIMIT 1", -1,
                                          &statement, nullptr);
    if (result != SQLITE_OK) {
        checkResult("prepare dummy statement", result, -1, QString());
        sqlite3_finalize(statement);
        return result;
    }
    const int finalized = sqlite3_finalize(statement);
    checkResult("finalizing dummy statement", finalized, -1, QString());
    return finalized;
}

void SqliteDatabase::setupDatabase(OpenFlags flags)
{
    SqliteQuery query(Pointer(this));
    query.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    if (sqlite3_db_readonly(sqliteDatabaseHandle(), "main") == 0 && !(flags & NoWriteAheadLog)) {
        query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        query.exec(QStringLiteral("PRAGMA synchronous = normal"));
        if (m_backgroundCheckpoints)
            startBackgroundCheckpoints();
    }
}

void SqliteDatabase::setBackgroundCheckpoints(bool enabled)
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    m_backgroundCheckpoints = enabled;
    if (enabled)
        startBackgroundCheckpoints();
    else
        stopBackgroundCheckpoints();
}

void SqliteDatabase::startBackgroundCheckpoints()
{
    if (m_checkpointer || !m_handle)
        return;
    // Only a file in write-ahead mode has a log to checkpoint.
    SqliteQuery query(Pointer(this));
    if (!query.exec(QStringLiteral("PRAGMA journal_mode")) || !query.next()
        || query.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive) != 0)
        return;
    m_checkpointer.reset(new SqliteCheckpointer(m_filePath, m_key.get()));
    // Replaces SQLite's automatic checkpoint, which is a log hook too.
    sqlite3_wal_hook(m_handle, requestCheckpoint, m_checkpointer.get());
}

void SqliteDatabase::stopBackgroundCheckpoints()
{
    if (!m_checkpointer)
        return;
    // The commits checkpoint themselves again before the thread goes.
    if (m_handle)
        sqlite3_wal_autocheckpoint(m_handle, SqliteCheckpointer::checkpointPages);
    m_checkpointer.reset();
}

bool SqliteDatabase::close()
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    if (!m_handle)
        return true;
    if (m_autoCommitTimer)
        m_autoCommitTimer->emitPendingUpdate();
    // Its connection goes first: the last one to close empties the log into
    // the file and removes it.
    stopBackgroundCheckpoints();
    finalizeIdleQueries();
    const int result = sqlite3_close(m_handle);
    checkResult("close database", result, 0, m_filePath);
    if (result != SQLITE_OK)
        return false;
    m_handle = nullptr;
    m_filePath.clear();
    return true;
}

// Queries kept beyond a close (a mapper's cached statements, a service's
// member query) would make SQLite refuse it: an idle one's statement ends
// here, and the query prepares it again when it is next used on the reopened
// connection. One still stepping through its rows is in use, and keeps the
// connection open.
void SqliteDatabase::finalizeIdleQueries()
{
    LockOrder::MutexLocker locker(&m_queriesMutex);
    for (SqliteQuery *query : qAsConst(m_queries)) {
        if (!query->m_statement)
            continue;
        if (sqlite3_stmt_busy(query->m_statement))
            LOG << "Active database query:" << query->currentQuery();
        else
            query->finalizeStatement(true);
    }
}

bool SqliteDatabase::isOpen() const
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    return m_handle != nullptr;
}

bool SqliteDatabase::isReallyOpen() const
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    return m_handle != nullptr && m_openCompleted;
}

bool SqliteDatabase::isOpenEncrypted() const
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    return m_handle != nullptr && m_openedWithKey;
}

QString SqliteDatabase::filePath() const
{
    return m_filePath;
}

sqlite3 *SqliteDatabase::sqliteDatabaseHandle() const
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    return m_handle;
}

int SqliteDatabase::activeQueriesCount() const
{
    LockOrder::MutexLocker locker(&m_queriesMutex);
    return m_queries.size();
}

void SqliteDatabase::setBusyTimeout(int milliseconds)
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    m_busyTimeoutMs = milliseconds;
    if (m_handle)
        sqlite3_busy_timeout(m_handle, milliseconds);
}

void SqliteDatabase::setDefaultBusyTimeout(int milliseconds)
{
    defaultBusyTimeoutMs.storeRelaxed(milliseconds);
}

int SqliteDatabase::defaultBusyTimeout()
{
    return defaultBusyTimeoutMs.loadRelaxed();
}

void SqliteDatabase::registerQuery(SqliteQuery *query)
{
    LockOrder::MutexLocker locker(&m_queriesMutex);
    m_queries.insert(query);
}

void SqliteDatabase::releaseQuery(SqliteQuery *query)
{
    LockOrder::MutexLocker locker(&m_queriesMutex);
    m_queries.remove(query);
    if (m_lastExecutedQuery == query)
        m_lastExecutedQuery = nullptr;
}

// Under the lock releaseQuery() and lastQueryRowsModified() take: queries of
// one connection may run and end on different threads.
void SqliteDatabase::setLastExecutedQuery(SqliteQuery *query)
{
    LockOrder::MutexLocker locker(&m_queriesMutex);
    m_lastExecutedQuery = query;
}

int SqliteDatabase::prepareQuery(const QString &sql, sqlite3_stmt **statement)
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    return sqlite3_prepare16_v2(m_handle, sql.utf16(), sql.size() * 2, statement, nullptr);
}

QString SqliteDatabase::errorText() const
{
    const sqlite3 *handle = sqliteDatabaseHandle();
    if (!handle)
        return QStringLiteral("database not open");
    return QString::fromUtf16(static_cast<const ushort *>(sqlite3_errmsg16(m_handle)));
}

qint64 SqliteDatabase::lastInsertRowId() const
{
    return readWithConnectionLocked(sqliteDatabaseHandle(), sqlite3_last_insert_rowid);
}

int SqliteDatabase::lastQueryRowsModified() const
{
    {
        LockOrder::MutexLocker locker(&m_queriesMutex);
        if (m_lastExecutedQuery && m_lastExecutedQuery->preparedStatement()
            && sqlite3_stmt_readonly(m_lastExecutedQuery->preparedStatement())) {
            return 0;
        }
    }
    return readWithConnectionLocked(sqliteDatabaseHandle(), sqlite3_changes);
}

qint64 SqliteDatabase::totalRowsChanged() const
{
    return readWithConnectionLocked(sqliteDatabaseHandle(), sqlite3_total_changes);
}

void SqliteDatabase::checkResult(const char *operation, int result, int expected,
                                 const QString &context) const
{
    if (result == (expected >= 0 ? expected : SQLITE_OK))
        return;
    const sqlite3 *handle = sqliteDatabaseHandle();
    const QString message = handle ? errorText() : QString::fromUtf8(sqlite3_errstr(result));
    logError(operation, message, context);
}

void SqliteDatabase::logError(const char *operation, const QString &message, const QString &context) const
{
    if (context.isEmpty())
        LOG << "Error in" << operation << message;
    else
        LOG << "Error in" << operation << message << ":" << context;
}

int SqliteDatabase::startTransaction()
{
    if (m_transactionDepth == 0) {
        m_beginPending = true;
        m_beginFailed = false;
        m_readingWithoutLock = false;
        m_readStale = false;
        m_rollbackRequested = false;
    }
    return ++m_transactionDepth;
}

static bool isTransactionControlStatement(const QString &sql)
{
    const QStringRef start = sql.midRef(0, 16).trimmed();
    for (const char *word : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"}) {
        if (start.startsWith(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

void SqliteDatabase::beforeStatement(sqlite3_stmt *statement, const QString &sql)
{
    if (m_inTransactionStatement || m_transactionDepth == 0)
        return;
    // A savepoint goes inside the transaction as a write would: it is
    // there for writes, and its level must not be ended under it.
    const bool reads = sqlite3_stmt_readonly(statement) != 0 && !isTransactionControlStatement(sql);
    if (m_beginPending) {
        m_beginPending = false;
        m_beginFailed = !beginTransaction(reads);
        if (m_beginFailed)
            logError("begin transaction", errorText(), m_filePath);
    } else if (m_readingWithoutLock && !reads) {
        takeWriteLockOfReadingTransaction();
    }
}

// A writable connection takes the write lock at the BEGIN, before the
// transaction has read anything: only then does SQLite wait for another
// connection's lock for as long as the busy time-out allows. A transaction
// that has read is refused at once when another connection holds the lock
// (or committed since it read), and even a connection of this process that
// writes nothing, a background checkpoint's, holds the lock for a moment now
// and then. A transaction that starts by reading does not wait for the lock,
// though: most only read, and a read must not stand still for seconds behind
// another connection's write. It takes the lock when it is free, and begins
// deferred when it is not (see takeWriteLockOfReadingTransaction). A
// read-only connection begins deferred, and so does one whose immediate
// BEGIN could not have the lock (held past the time-out, or a statement of
// this connection still reading): its statements still go together, and a
// write refused then is reported as before.
bool SqliteDatabase::beginTransaction(bool reading)
{
    sqlite3 *handle = sqliteDatabaseHandle();
    if (handle && sqlite3_db_readonly(handle, "main") == 0) {
        if (reading) {
            // Without waiting; the connection's locks, in the order a
            // prepare takes them, keep another thread's statement from
            // running under the time-out of none.
            int result = SQLITE_OK;
            {
                LockOrder::MutexLocker locker(&m_connectionMutex);
                sqlite3_mutex *mutex = sqlite3_db_mutex(handle);
                sqlite3_mutex_enter(mutex);
                sqlite3_busy_timeout(handle, 0);
                result = stepQuietly(QStringLiteral("BEGIN IMMEDIATE"));
                sqlite3_busy_timeout(handle, m_busyTimeoutMs);
                sqlite3_mutex_leave(mutex);
            }
            if (result == SQLITE_OK)
                return true;
            if ((result & 0xff) == SQLITE_BUSY
                && execTransactionStatement(QStringLiteral("BEGIN"), true)) {
                m_readingWithoutLock = true;
                return true;
            }
        } else if (execTransactionStatement(QStringLiteral("BEGIN IMMEDIATE"))) {
            return true;
        }
        logError("begin immediate transaction", errorText(), m_filePath);
    }
    return execTransactionStatement(QStringLiteral("BEGIN"), true);
}

// The first write of a transaction begun for reading while another
// connection held the write lock. SQLite would refuse it at once if that
// lock is still held; instead the transaction lets go of its read and waits
// for the lock as any write does. When no other connection committed in
// between (a checkpoint held the lock, or a writer that rolled back), what
// it read is what it would read now, and it goes on as if it had held the
// lock from the start; otherwise its reads are stale, and its end rolls it
// back and reports the failure, as SQLite refuses such an upgrade.
void SqliteDatabase::takeWriteLockOfReadingTransaction()
{
    m_readingWithoutLock = false;
    qint64 readVersion = -1;
    if (stepQuietly(QStringLiteral("PRAGMA data_version"), &readVersion) != SQLITE_OK
        || stepQuietly(QStringLiteral("COMMIT")) != SQLITE_OK) {
        // A statement still reading keeps the read: the write tries its
        // luck with SQLite's own upgrade.
        return;
    }
    if (!execTransactionStatement(QStringLiteral("BEGIN IMMEDIATE"), true)) {
        logError("begin immediate transaction", errorText(), m_filePath);
        // Its statements still go together; the write is refused then.
        m_beginFailed = !execTransactionStatement(QStringLiteral("BEGIN"), true);
        m_readStale = !m_beginFailed;
        return;
    }
    qint64 version = -1;
    if (stepQuietly(QStringLiteral("PRAGMA data_version"), &version) != SQLITE_OK
        || version != readVersion) {
        m_readStale = true;
    }
}

int SqliteDatabase::stepQuietly(const QString &sql, qint64 *value)
{
    const bool wasInStatement = std::exchange(m_inTransactionStatement, true);
    sqlite3_stmt *statement = nullptr;
    int result = prepareQuery(sql, &statement);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW && value)
            *value = sqlite3_column_int64(statement, 0);
        if (result == SQLITE_ROW || result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    sqlite3_finalize(statement);
    m_inTransactionStatement = wasInStatement;
    return result;
}

bool SqliteDatabase::endTransaction()
{
    if (m_transactionDepth <= 0) {
        logError("end transaction", QStringLiteral("no transaction active"), m_filePath);
        return false;
    }
    if (--m_transactionDepth > 0)
        return true;

    const bool committed = finishOutermostTransaction();
    std::vector<std::function<void(bool)>> callbacks = std::exchange(m_transactionEndCallbacks, {});
    if (committed) {
        for (const auto &callback : callbacks)
            callback(true);
    } else {
        for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
            (*it)(false);
    }
    return committed;
}

void SqliteDatabase::whenTransactionEnds(std::function<void(bool committed)> callback)
{
    if (!callback)
        return;
    if (m_transactionDepth > 0)
        m_transactionEndCallbacks.push_back(std::move(callback));
    else
        callback(true);
}

bool SqliteDatabase::finishOutermostTransaction()
{
    // Nothing ran: a deferred BEGIN and its end take no lock.
    if (std::exchange(m_beginPending, false))
        m_beginFailed = !execTransactionStatement(QStringLiteral("BEGIN"), true);
    m_readingWithoutLock = false;
    if (std::exchange(m_readStale, false)) {
        ++m_failedCommits;
        logError("commit transaction",
                 QStringLiteral("another connection wrote what this transaction read before "
                                "its first write"),
                 m_filePath);
        if (!execTransactionStatement(QStringLiteral("ROLLBACK")))
            logError("rollback transaction", errorText(), m_filePath);
        // The COMMIT, refused now that nothing is open, tells the owner's
        // error handler as any refused COMMIT does: its writes were lost.
        execTransactionStatement(QStringLiteral("COMMIT"), true);
        return false;
    }
    if (m_beginFailed) {
        // Nothing was begun; the statements ran on their own, and what
        // became of each is not known here.
        m_beginFailed = false;
        ++m_failedCommits;
        return false;
    }
    if (m_rollbackRequested) {
        if (!execTransactionStatement(QStringLiteral("ROLLBACK")))
            logError("rollback transaction", errorText(), m_filePath);
        return false;
    }
    if (execTransactionStatement(QStringLiteral("COMMIT"), true))
        return true;

    // A COMMIT that fails (another connection holding the file, a full disk)
    // leaves the transaction open: undo it rather than leave it dangling or
    // take it for a success.
    ++m_failedCommits;
    logError("commit transaction", errorText(), m_filePath);
    if (sqlite3_get_autocommit(sqliteDatabaseHandle()) == 0) {
        if (!execTransactionStatement(QStringLiteral("ROLLBACK")))
            logError("rollback transaction", errorText(), m_filePath);
    }
    return false;
}

bool SqliteDatabase::tryWriteLock()
{
    if (!execTransactionStatement(QStringLiteral("BEGIN EXCLUSIVE")))
        return false;
    return execTransactionStatement(QStringLiteral("COMMIT"));
}

bool SqliteDatabase::execTransactionStatement(const QString &sql, bool reported)
{
    const bool wasInStatement = std::exchange(m_inTransactionStatement, true);
    const auto restore
            = qScopeGuard([this, wasInStatement] { m_inTransactionStatement = wasInStatement; });
    // While the last holder is letting go (an automatic transaction committed
    // by the destructor) no new holder may be made: that would delete the
    // connection a second time.
    if (ref.loadRelaxed() == 0)
        return execWithoutRows("transaction", sql);
    if (reported && m_errorHandler) {
        SqlQuery query(Pointer(this), m_errorHandler);
        return query.exec(sql);
    }
    SqliteQuery query(Pointer(this));
    return query.exec(sql);
}

void SqliteDatabase::setAutoTransactionEnabled(bool enabled)
{
    if (enabled && !m_autoCommitTimer) {
        m_autoCommitTimer = new SqliteAutoCommitTimer(this);
    } else if (!enabled) {
        delete m_autoCommitTimer;
        m_autoCommitTimer = nullptr;
    }
}

void SqliteDatabase::startAutoTransaction()
{
    if (m_autoCommitTimer)
        m_autoCommitTimer->scheduleUpdate();
}

void SqliteDatabase::commitAutoTransaction()
{
    if (m_autoCommitTimer)
        m_autoCommitTimer->emitPendingUpdate();
}

bool SqliteDatabase::rename(const QString &newPath, const SqlDatabaseKey *key)
{
    if (!isOpen()) {
        LOG << "Can not rename closed DB";
        return false;
    }
    if (!QFile::exists(m_filePath)) {
        LOG << "Can not rename database. Maybe it's in-memory instance.";
        return false;
    }
    if (newPath == m_filePath) {
        LOG << "Trying to rename but new name is exactly the same";
        return false;
    }
    if (m_transactionDepth >= 1) {
        LOG << "Renaming DB failed. There are active transations";
        return false;
    }
    if (QFile::exists(newPath)) {
        LOG << QStringLiteral("Renaming database failed, %1 exists").arg(newPath);
        return false;
    }

    const QString oldPath = m_filePath;
    LockOrder::MutexLocker locker(&m_connectionMutex);
    if (!close()) {
        LOG << "Could not close current DB. This must not happen";
        return false;
    }
    if (!QFile::rename(oldPath, newPath)) {
        LOG << QStringLiteral("Could not copy to file %1").arg(newPath);
        return false;
    }
    if (!openInternal(newPath, key)) {
        LOG << "Could not open DB after renaming";
        return false;
    }
    m_filePath = newPath;
    return true;
}

bool SqliteDatabase::execWithoutRows(const char *operation, const QString &sql)
{
    sqlite3_stmt *statement = nullptr;
    int result = prepareQuery(sql, &statement);
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW || result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    checkResult(operation, result, -1, m_filePath);
    sqlite3_finalize(statement);
    return result == SQLITE_OK;
}

bool SqliteDatabase::exportTo(const QString &path, const SqlDatabaseKey &key)
{
    // ATTACH opens with the connection's flags, which may lack "create": an
    // empty file is a valid new database.
    QFile emptyDatabase(path);
    FileSystemUtils::makePrivateFile(path);
    if (!emptyDatabase.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        logError("attach export database", emptyDatabase.errorString(), path);
        return false;
    }
    emptyDatabase.close();

    // The path and the key travel as bound values, never as SQL text.
    sqlite3_stmt *statement = nullptr;
    const QString attach = QStringLiteral("ATTACH DATABASE ?1 AS %1 KEY ?2").arg(QLatin1String(exportSchemaName));
    int result = prepareQuery(attach, &statement);
    if (result == SQLITE_OK) {
        const QByteArray pathBytes = path.toUtf8();
        const QByteArray keyLiteral = key.toRawKeyLiteral();
        sqlite3_bind_text(statement, 1, pathBytes.constData(), pathBytes.size(), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, keyLiteral.constData(), keyLiteral.size(), SQLITE_TRANSIENT);
        result = sqlite3_step(statement);
        if (result == SQLITE_DONE)
            result = SQLITE_OK;
    }
    checkResult("attach export database", result, -1, path);
    sqlite3_finalize(statement);
    if (result != SQLITE_OK)
        return false;

    // sqlcipher_export copies schema and rows but not the schema version.
    const int userVersion = [this] {
        sqlite3_stmt *versionStatement = nullptr;
        int version = 0;
        if (prepareQuery(QStringLiteral("PRAGMA main.user_version"), &versionStatement) == SQLITE_OK
            && sqlite3_step(versionStatement) == SQLITE_ROW) {
            version = sqlite3_column_int(versionStatement, 0);
        }
        sqlite3_finalize(versionStatement);
        return version;
    }();

    const bool exported =
        execWithoutRows("export database",
                        QStringLiteral("SELECT sqlcipher_export('%1')").arg(QLatin1String(exportSchemaName)))
        && execWithoutRows("export database",
                           QStringLiteral("PRAGMA %1.user_version = %2").arg(QLatin1String(exportSchemaName)).arg(userVersion));
    const bool detached =
        execWithoutRows("detach export database",
                        QStringLiteral("DETACH DATABASE %1").arg(QLatin1String(exportSchemaName)));
    return exported && detached;
}

void SqliteDatabase::setFileStepHook(FileStepHook hook)
{
    fileStepHook.store(hook);
}

bool SqliteDatabase::fileStepAllowed(FileStep step, const QString &path)
{
    const FileStepHook hook = fileStepHook.load();
    return !hook || hook(step, path);
}

bool SqliteDatabase::checkpointWriteAheadLog()
{
    // Moves everything of the write-ahead log into the main file and empties
    // the log; the first column says whether another connection stood in the
    // way. Without a write-ahead log there is nothing to do.
    sqlite3_stmt *statement = nullptr;
    int result = prepareQuery(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"), &statement);
    bool blocked = false;
    if (result == SQLITE_OK) {
        result = sqlite3_step(statement);
        if (result == SQLITE_ROW) {
            blocked = sqlite3_column_int(statement, 0) != 0;
            result = SQLITE_OK;
        } else if (result == SQLITE_DONE) {
            result = SQLITE_OK;
        }
    }
    checkResult("checkpoint database", result, -1, m_filePath);
    sqlite3_finalize(statement);
    if (blocked)
        logError("checkpoint database",
                 QStringLiteral("another connection holds the write-ahead log"), m_filePath);
    return result == SQLITE_OK && !blocked;
}

void SqliteDatabase::reopenAfterFailedSwap(const QString &path)
{
    // The old file is whole and still under its old key.
    const std::unique_ptr<SqlDatabaseKey> oldKey(m_key ? new SqlDatabaseKey(*m_key) : nullptr);
    if (m_handle)
        close();
    if (openInternal(path, oldKey.get())) {
        m_filePath = path;
        setupDatabase(m_openFlags);
    } else {
        logError("Rekey database",
                 QStringLiteral("could not open the database again with its old key"), path);
    }
}

bool SqliteDatabase::ensureEncrypted(const SqlDatabaseKey *key)
{
    LockOrder::MutexLocker locker(&m_connectionMutex);
    if (!m_handle || !key)
        return false;
    if (!QFile::exists(m_filePath)) {
        LOG << "Can not encrypt database. Maybe it's in-memory instance.";
        return false;
    }
    if (m_transactionDepth > 0) {
        LOG << "Encrypting database failed. There are active transactions";
        return false;
    }

    // No other connection may hold the file through the swap; whatever the
    // outcome, the connection left open checkpoints as before.
    stopBackgroundCheckpoints();
    const auto restartCheckpoints = qScopeGuard([this] {
        if (m_backgroundCheckpoints)
            startBackgroundCheckpoints();
    });
    const QString path = m_filePath;
    const QString encryptedPath = path + QStringLiteral("-encrypting");
    removeDatabaseFiles(encryptedPath);

    // Until the swap the old file and this connection stay as they are.
    if (!exportTo(encryptedPath, *key) || !checkpointWriteAheadLog()) {
        removeDatabaseFiles(encryptedPath);
        return false;
    }
    if (!close()) {
        removeDatabaseFiles(encryptedPath);
        return false;
    }
    // The old file's journal files belong to the old contents, which the
    // checkpoint put whole into the main file: they go before the new file
    // comes, so none is ever read against the new contents.
    if (!fileStepAllowed(FileStep::RemoveJournalFiles, path)
        || !removeDatabaseUtilityFilesWithForce(path)) {
        logError("Rekey database", QStringLiteral("could not remove the journal files"), path);
        removeDatabaseFiles(encryptedPath);
        reopenAfterFailedSwap(path);
        return false;
    }
    if (!fileStepAllowed(FileStep::ReplaceFile, path)
        || !FileSystemUtils::rename(encryptedPath, path)) {
        logError("Rekey database", QStringLiteral("could not replace the database file"), path);
        removeDatabaseFiles(encryptedPath);
        reopenAfterFailedSwap(path);
        return false;
    }
    if (!openInternal(path, key)) {
        logError("Rekey database", QStringLiteral("could not open the encrypted database"), path);
        return false;
    }
    m_filePath = path;
    setupDatabase(m_openFlags);
    return true;
}

bool SqliteDatabase::isEncryptedDatabase(const QString &path, bool checkReservedBytes)
{
    Q_UNUSED(checkReservedBytes)
    const QByteArray header = readFileStart(path, 100);
    if (header.size() < 100)
        return false;
    return !header.startsWith(QByteArray(plainDatabaseHeader, sizeof(plainDatabaseHeader)));
}

bool SqliteDatabase::isWeakEncryptedDatabase(const QString &path)
{
    return isEncryptedDatabase(path, false) && !isEncryptedDatabase(path, true);
}

bool SqliteDatabase::removeDatabaseUtilityFilesWithForce(const QString &path)
{
    for (const char *suffix : {"-shm", "-wal"}) {
        const QString companion = path + QLatin1String(suffix);
        const OsError error = FileSystemUtils::removeFileIfExists(companion);
        if (!error.ok()) {
            LOG << "File " << companion << " could not be deleted. OsError = " << error.toString();
            return false;
        }
    }
    return true;
}

QByteArray SqliteDatabase::readFileStart(const QString &path, qint64 size)
{
    QByteArray bytes;
    SqliteFileReader file(path);
    if (!file.isOpen())
        return bytes;
    bytes.resize(int(qBound<qint64>(0, qMin(size, file.size()), 1 << 30)));
    if (!file.read(bytes.data(), bytes.size(), 0))
        bytes.clear();
    return bytes;
}

bool SqliteDatabase::copyFile(const QString &source, const QString &target)
{
    SqliteFileReader file(source);
    QFile copy(target);
    if (!file.isOpen() || !copy.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const qint64 size = file.size();
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qint64 offset = 0; offset < size; offset += block.size()) {
        const int length = int(qMin<qint64>(block.size(), size - offset));
        if (!file.read(block.data(), length, offset) || copy.write(block.constData(), length) != length)
            return false;
    }
    return copy.flush();
}
