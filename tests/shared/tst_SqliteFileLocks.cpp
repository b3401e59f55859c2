#include "common/TestRegistry.h"

#include "libCorvanta/Uuid.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <fcntl.h>
#include <unistd.h>

// A close() of any descriptor of a file drops every POSIX lock the process
// holds on it, SQLite's included. While a connection is in a write
// transaction, the file steps the program takes on an open library must
// leave its locks in place: another process still sees the database's
// shared lock and the log's write lock, and its own write is refused busy.

namespace {

const char *const ProbePathVariable = "CORVANTA_LOCK_PROBE_PATH";
const char *const ProbeUserVariable = "CORVANTA_LOCK_PROBE_USER";

// Whether another process holds a lock that a write lock on the range would
// meet.
bool lockedByAnother(const QString &path, off_t start, off_t length)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct flock request
    {
    };
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    const bool locked = ::fcntl(descriptor, F_GETLK, &request) == 0 && request.l_type != F_UNLCK;
    // This process holds no lock of its own on the file.
    ::close(descriptor);
    return locked;
}

// Reports what it finds: "shared=1 write=1 begin=busy" when the parent's
// locks are all there.
int libraryLockProbe()
{
    const QString path = qEnvironmentVariable(ProbePathVariable);
    // SQLite's unix locks: readers of a database in write-ahead mode hold a
    // shared lock on 510 bytes at 1 GiB + 2; the writer holds byte 120 of
    // the shared-memory file.
    const bool shared = lockedByAnother(path, 0x40000002, 510);
    const bool write = lockedByAnother(path + QStringLiteral("-shm"), 120, 1);
    const QString user = qEnvironmentVariable(ProbeUserVariable);
    const SqlDatabaseKey key(Corvanta::Uuid::fromString(user));
    SqliteDatabase::setDefaultBusyTimeout(0);
    const SqliteDatabase::Pointer database = SqliteDatabase::create(
            path, SqliteDatabase::ReadWrite, user.isEmpty() ? nullptr : &key);
    const char *begin = "unopened";
    if (database->isReallyOpen()) {
        sqlite3 *handle = database->sqliteDatabaseHandle();
        const int result = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        begin = result == SQLITE_BUSY ? "busy" : result == SQLITE_OK ? "ok" : "failed";
        if (result == SQLITE_OK)
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    std::printf("shared=%d write=%d begin=%s\n", int(shared), int(write), begin);
    std::fflush(stdout);
    return 0;
}

CORVANTA_TEST_CHILD(libraryLockProbe, libraryLockProbe)

using FileStep = std::function<void(const QString &path, QList<SqliteDatabase::Pointer> *kept)>;

} // namespace

Q_DECLARE_METATYPE(FileStep)

class SqliteFileLocksTest : public QObject
{
    Q_OBJECT

private slots:
    void fileStepsKeepTheLocksOfAnOpenLibrary_data()
    {
        QTest::addColumn<FileStep>("step");
        // The background checkpointer's connection, and any other made
        // while the library is open.
        QTest::newRow("a second connection opens for writing")
                << FileStep([](const QString &path, QList<SqliteDatabase::Pointer> *kept) {
                       kept->append(SqliteDatabase::create(path, SqliteDatabase::ReadWrite,
                                                           nullptr));
                   });
        QTest::newRow("the header is read")
                << FileStep([](const QString &path, QList<SqliteDatabase::Pointer> *) {
                       SqliteDatabase::isEncryptedDatabase(path, true);
                   });
        // The checks before a load: writable, not text, not another
        // program's database; the load itself then finds the file locked.
        QTest::newRow("a load of the same file")
                << FileStep([](const QString &path, QList<SqliteDatabase::Pointer> *kept) {
                       LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::NoError;
                       const QFileInfo file(path);
                       kept->append(LocalDatabaseHandler::loadUnencryptedDatabase(
                               file.absolutePath(), file.completeBaseName(), {}, &error));
                   });
    }

    void fileStepsKeepTheLocksOfAnOpenLibrary()
    {
        QFETCH(FileStep, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("library.sqlite"));
        const QString user = Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets);
        const SqlDatabaseKey key(Corvanta::Uuid::fromString(user));
        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        SqliteDatabase::setDefaultBusyTimeout(100);
        const auto restore = qScopeGuard([busyTimeout] {
            SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        });
        // Unkeyed for the load's row, which opens without a key.
        const bool keyed = QByteArray(QTest::currentDataTag()) != "a load of the same file";
        const SqliteDatabase::Pointer database = SqliteDatabase::create(
                path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, keyed ? &key : nullptr);
        QVERIFY(database->isReallyOpen());
        QVERIFY(SqliteUtils::exec(database, QStringLiteral("CREATE TABLE Documents (title)")));
        QVERIFY(SqliteUtils::exec(database, QStringLiteral("INSERT INTO Documents VALUES ('a')")));

        database->startTransaction();
        QVERIFY(SqliteUtils::exec(database, QStringLiteral("INSERT INTO Documents VALUES ('b')")));
        QList<SqliteDatabase::Pointer> kept;
        step(path, &kept);

        qputenv(ProbePathVariable, QFile::encodeName(path));
        qputenv(ProbeUserVariable, keyed ? user.toLatin1() : QByteArray());
        QByteArray output;
        QByteArray errors;
        const int status = TestRegistry::runChild(QStringLiteral("libraryLockProbe"), &errors, &output);
        qunsetenv(ProbePathVariable);
        qunsetenv(ProbeUserVariable);
        QCOMPARE(status, 0);
        QCOMPARE(output.trimmed(), QByteArray("shared=1 write=1 begin=busy"));

        QVERIFY(database->endTransaction());
        kept.clear();
        QCOMPARE(SqliteUtils::queryResultOneData(database, QStringLiteral("PRAGMA integrity_check"))
                         .toString(),
                 QStringLiteral("ok"));
        QCOMPARE(SqliteUtils::queryResultOneData(database,
                                                 QStringLiteral("SELECT count(*) FROM Documents"))
                         .toInt(),
                 2);
    }
};

CORVANTA_TEST_CLASS(SqliteFileLocksTest)
#include "tst_SqliteFileLocks.moc"
