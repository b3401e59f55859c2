#include "common/LibraryLockProbe.h"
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


// A close() of any descriptor of a file drops every POSIX lock the process
// holds on it, SQLite's included. While a connection is in a write
// transaction, the file steps the program takes on an open library must
// leave its locks in place: another process still sees the database's
// shared lock and the log's write lock, and its own write is refused busy.

namespace {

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

        QCOMPARE(probeDatabaseLocksFromAnotherProcess(path, keyed ? user : QString()),
                 QByteArray("shared=1 write=1 begin=busy"));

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
