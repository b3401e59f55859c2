#pragma once

#include <QExplicitlySharedDataPointer>
#include <QFlags>
#include <QMutex>
#include <QSet>
#include <QSharedData>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "libCorvanta/Uuid.h"

struct sqlite3;
struct sqlite3_stmt;
class SqlDatabaseKey;
class SqliteCheckpointer;
class SqlErrorHandler;
class SqliteAutoCommitTimer;
class SqliteQuery;

// One SQLite (SQLCipher) connection. Opening proves at once that the file can
// be read, so a wrong key shows at open; the connection then runs with
// foreign keys on and, when writable, the write-ahead log. Nested transaction
// levels are counted and only the outermost one talks to SQLite.
class SqliteDatabase : public QSharedData
{
public:
    using Pointer = QExplicitlySharedDataPointer<SqliteDatabase>;

    enum OpenFlag {
        ReadOnly = 0x1,
        ReadWrite = 0x2,
        Create = 0x4,
        NoWriteAheadLog = 0x8, // keep SQLite's default journal (temporary backup copies)
    };
    Q_DECLARE_FLAGS(OpenFlags, OpenFlag)

    static const QString MEMORY_DATABASE_FILE_NAME;
    // How long a statement waits for another connection's lock before it
    // fails with "database is locked".
    static const int DefaultBusyTimeoutMs = 5000;

    SqliteDatabase();
    ~SqliteDatabase();

    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    static Pointer create();
    // Never null: callers test isReallyOpen().
    static Pointer create(const QString &path, OpenFlags flags, const SqlDatabaseKey *key);
    bool open(const QString &path, OpenFlags flags, const SqlDatabaseKey *key);
    // Another file opened under the key this connection was opened with (none
    // when it had none), for a copy of it: the key stays inside the class.
    Pointer createUnderSameKey(const QString &path, OpenFlags flags) const;
    // A read-only connection of this file under the same key, with a page
    // cache of its own, for reading what this connection has committed
    // beside it (on another thread, or on this one without its lock). Null while this connection holds a transaction (the
    // reader would not see its writes), for a database in memory, or when
    // the file cannot be opened. It has no lock of its own: one thread at a
    // time uses it.
    Pointer openCommittedReader() const;
    // The user the key of this connection was built for (a library's
    // account); null when it had no key or none of a user.
    Corvanta::Uuid keyUserId() const;
    bool close();

    bool isOpen() const;
    bool isReallyOpen() const;
    bool isOpenEncrypted() const;
    // SQLite's result code of the step that made the last open fail (0 after
    // a successful open): tells a wrong key or a damaged file (SQLITE_NOTADB,
    // SQLITE_CORRUPT) from a file that is only locked or unreadable.
    int openErrorCode() const { return m_openErrorCode; }
    QString filePath() const;
    sqlite3 *sqliteDatabaseHandle() const;
    bool hasActiveTransaction() const { return m_transactionDepth > 0; }
    int activeQueriesCount() const;

    void setBusyTimeout(int milliseconds);
    // The busy time-out of connections created from now on.
    static void setDefaultBusyTimeout(int milliseconds);
    static int defaultBusyTimeout();
    int busyTimeout() const { return m_busyTimeoutMs; }

    // Statement bookkeeping, used by SqliteQuery.
    void registerQuery(SqliteQuery *query);
    void releaseQuery(SqliteQuery *query);
    void setLastExecutedQuery(SqliteQuery *query);
    int prepareQuery(const QString &sql, sqlite3_stmt **statement);
    QString errorText() const;
    qint64 lastInsertRowId() const;
    int lastQueryRowsModified() const;
    // The rows this connection's statements changed since it opened: what a
    // reader opened beside it (openCommittedReader) has not seen once it grew.
    qint64 totalRowsChanged() const;
    // Logs SQLite's message when result is not the expected code (a
    // negative expected code means SQLITE_OK).
    void checkResult(const char *operation, int result, int expected, const QString &context) const;
    void logError(const char *operation, const QString &message, const QString &context) const;

    // Returns the new depth. The outermost level's BEGIN waits for the
    // level's first statement: one that reads begins without waiting for
    // another connection's write lock (see beforeStatement).
    int startTransaction();
    // True when the level ended as asked: an inner level always, the
    // outermost level when its COMMIT succeeded. A failed COMMIT is rolled
    // back and gives false, as does a requested rollback.
    bool endTransaction();
    void rollbackTransaction() { m_rollbackRequested = true; }
    // Runs once the outermost level open now has ended, with whether its
    // changes reached the file: what a write inside a transaction did is
    // known only at the COMMIT that carries it, which may be an outer
    // level's long after. Those of a failed level run last-first, so that
    // each undoes its own part as a stack. At once, as committed, when no
    // transaction is open. On the thread that ends the transaction.
    void whenTransactionEnds(std::function<void(bool committed)> callback);
    // Outermost COMMITs that failed since the connection was made, and write
    // statements refused for the file's sake (a full disk, a failing device,
    // a lock not had): a caller that saw the count move knows some write it
    // made never reached the file.
    int failedCommits() const { return m_failedCommits.load(); }
    void countRefusedWrite() { ++m_failedCommits; }
    // Told when a BEGIN or COMMIT fails, so a write lost at its commit (a
    // full disk) reaches the user as a failed statement would; null for none.
    void setErrorHandler(SqlErrorHandler *handler) { m_errorHandler = handler; }
    bool tryWriteLock();
    // Called by a statement of this connection right before it steps: the
    // outermost level's BEGIN goes first, or a level begun for reading takes
    // the write lock before its first write.
    void beforeStatement(sqlite3_stmt *statement, const QString &sql);

    void setAutoTransactionEnabled(bool enabled);
    // Called before every INSERT, UPDATE and DELETE.
    void startAutoTransaction();
    // Commits gathered writes at once.
    void commitAutoTransaction();

    bool rename(const QString &newPath, const SqlDatabaseKey *key);
    // Brings the file to encryption with the key: a plain file is encrypted,
    // an encrypted one re-keyed. The data is copied into a new file that
    // then replaces the old one; true only once the new file is in place and
    // open. A failure at any step leaves the old file readable with its old
    // key and the connection open on it, without journal files of the old
    // contents beside the new ones.
    bool ensureEncrypted(const SqlDatabaseKey *key);

    // The file steps of ensureEncrypted and the background checkpoint, for
    // fault injection: a hook that returns false makes the step fail as a
    // failing file system would.
    enum class FileStep { RemoveJournalFiles, ReplaceFile, Checkpoint };
    using FileStepHook = bool (*)(FileStep step, const QString &path);
    static void setFileStepHook(FileStepHook hook);
    static bool fileStepAllowed(FileStep step, const QString &path);

    // The write-ahead log's checkpoints run on a thread of their own instead
    // of in the commit that fills the log; kept across reopens of the file.
    void setBackgroundCheckpoints(bool enabled);

    // Whether the file does not start with SQLite's plain header. SQLCipher
    // encrypts the whole header, so the reserved-bytes check has nothing to
    // read and is not made.
    static bool isEncryptedDatabase(const QString &path, bool checkReservedBytes);
    static bool isWeakEncryptedDatabase(const QString &path);
    static bool removeDatabaseUtilityFilesWithForce(const QString &path);
    // The first bytes of a database file (fewer when it is shorter; empty
    // when it cannot be read), and a copy of a whole one, read through
    // SQLite's file layer: closing a descriptor of the file anywhere else
    // would drop the locks every connection of this process holds on it,
    // while SQLite keeps a descriptor open until those locks are let go.
    static QByteArray readFileStart(const QString &path, qint64 size);
    static bool copyFile(const QString &source, const QString &target);

private:
    bool openInternal(const QString &path, const SqlDatabaseKey *key);
    int tryPrepareDummyStatement();
    void setupDatabase(OpenFlags flags);
    void startBackgroundCheckpoints();
    void stopBackgroundCheckpoints();
    void finalizeIdleQueries();
    // The outermost level's BEGIN: immediate on a writable connection,
    // without waiting when the level starts by reading.
    bool beginTransaction(bool reading);
    void takeWriteLockOfReadingTransaction();
    // A statement's result code, nothing logged (an expected refusal).
    int stepQuietly(const QString &sql, qint64 *value = nullptr);
    bool finishOutermostTransaction();
    bool execWithoutRows(const char *operation, const QString &sql);
    // A reported statement's failure goes to the error handler too.
    bool execTransactionStatement(const QString &sql, bool reported = false);
    bool exportTo(const QString &path, const SqlDatabaseKey &key);
    bool checkpointWriteAheadLog();
    void reopenAfterFailedSwap(const QString &path);

    sqlite3 *m_handle = nullptr;
    QString m_filePath;
    QSet<SqliteQuery *> m_queries;
    mutable QMutex m_queriesMutex;
    SqliteQuery *m_lastExecutedQuery = nullptr;
    // Read from other threads (whether a transaction is open), written by
    // the thread that starts and ends the transactions.
    std::atomic<int> m_transactionDepth {0};
    bool m_rollbackRequested = false;
    bool m_beginFailed = false;
    // The outermost level waits for its first statement to begin.
    bool m_beginPending = false;
    // Begun deferred, for reading, while another connection held the write
    // lock; its first write takes the lock then.
    bool m_readingWithoutLock = false;
    // Another connection committed between this level's reads and its first
    // write: what it read is stale, so it is rolled back at its end.
    bool m_readStale = false;
    bool m_inTransactionStatement = false;
    std::vector<std::function<void(bool)>> m_transactionEndCallbacks;
    std::atomic<int> m_failedCommits {0};
    OpenFlags m_openFlags = OpenFlags(ReadWrite | Create);
    bool m_openedWithKey = false;
    // A page cache of its own even without a key (see openCommittedReader).
    bool m_privateCache = false;
    // Without SQLite's lock of the connection (see openCommittedReader).
    bool m_oneThreadAtATime = false;
    std::unique_ptr<SqlDatabaseKey> m_key; // the key of the last open, for reopening
    SqliteAutoCommitTimer *m_autoCommitTimer = nullptr;
    bool m_backgroundCheckpoints = false;
    std::unique_ptr<SqliteCheckpointer> m_checkpointer;
    SqlErrorHandler *m_errorHandler = nullptr;
    bool m_openCompleted = false;
    int m_openErrorCode = 0;
    int m_busyTimeoutMs;
    mutable QRecursiveMutex m_connectionMutex;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SqliteDatabase::OpenFlags)
