/*
 * Drives the handler that opens, creates and removes SQLite files, and judges a load by two
 * results: the pointer it returns and the OpenError it writes through its last argument. The load
 * tests work in a QTemporaryDir of their own, so they cannot meet each other's databases. Schema
 * files are written by writeSchema() and passed as paths, and their statements are run just for a
 * database that is new. Removal goes by name alone, in the data location.
 */
#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "shared/DatabaseLockHolder.h"

#include "shared/account/Account.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteQuery.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

Q_DECLARE_METATYPE(LocalDatabaseHandler::OpenError)

namespace {

// Returns the path for the handler's schema list. The QFile closes as it leaves scope, so the text
// is written out before the path is used.
QString writeSchema(const QTemporaryDir &dir, const QString &name, const QByteArray &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(text);
    return path;
}

} // namespace

class LocalDatabaseHandlerTest : public QObject
{
    Q_OBJECT

private slots:
    void newDatabaseFromSchema()
    {
        QTemporaryDir dir;
        // Windows line ends, blank lines and an SQL comment in front of the second statement: both
        // tables must still be made.
        const QString first = writeSchema(dir, QStringLiteral("library.sql"),
                                          "CREATE TABLE Documents (\r\n  id INTEGER PRIMARY KEY\r\n);\r\n\r\n"
                                          "-- folders\r\nCREATE TABLE Folders (id INTEGER);\r\n\r\n");
        const QString second = writeSchema(dir, QStringLiteral("settings.sql"), "CREATE TABLE Settings (key TEXT PRIMARY KEY, value);\n");
        // None of the three nested folders exists yet, so loading has to make them before the
        // file.
        const QString folder = dir.filePath(QStringLiteral("a/b/c"));
        Account account;
        account.setProfileUuid(Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));

        // Starts as a failure, so the NoError below can only have been written by the call.
        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::OpenFailed;
        SqliteDatabase::Pointer db = LocalDatabaseHandler::loadDatabase(folder, account, QStringLiteral("library"),
                                                                        {first, second}, &error);
        QCOMPARE(error, LocalDatabaseHandler::NoError);
        QVERIFY(db && db->isReallyOpen());
        QVERIFY(db->isOpenEncrypted());
        QCOMPARE(db->filePath(), folder + QStringLiteral("/library.sqlite"));
        // Both schema files end up in the one database, two tables from the first and one from the
        // second.
        QCOMPARE(SqliteUtils::tableList(db), (QStringList{"Documents", "Folders", "Settings"}));
        QVERIFY(LocalDatabaseHandler::unloadDatabase(db));

        // An existing database is left as it is.
        const QString more = writeSchema(dir, QStringLiteral("more.sql"), "CREATE TABLE Extra (x);\n");
        db = LocalDatabaseHandler::loadDatabase(folder, account, QStringLiteral("library"), {more}, &error);
        QCOMPARE(error, LocalDatabaseHandler::NoError);
        QVERIFY(!SqliteUtils::containsTable(db, QStringLiteral("Extra")));
        db.reset();

        // Another user's key does not open it, and says so.
        Account other;
        // Folder and name stay the same and just the profile UUID differs, which is enough to turn
        // the result into WrongKey.
        other.setProfileUuid(Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
        LogCapture log;
        QVERIFY(!LocalDatabaseHandler::loadDatabase(folder, other, QStringLiteral("library"), {}, &error));
        QCOMPARE(error, LocalDatabaseHandler::WrongKey);
        QVERIFY(log.text().contains(QStringLiteral("Could not open database %1/library.sqlite").arg(folder)));
    }

    void failingSchemaLeavesNoHalfBuiltDatabase()
    {
        QTemporaryDir dir;
        // The first statement is valid and the second is not, so the schema fails part-way, when
        // there may already be something to leave behind.
        const QString schema = writeSchema(dir, QStringLiteral("broken.sql"),
                                           "CREATE TABLE Documents (id INTEGER);\n\nCREATE TABLE Broken (;\n\nCREATE TABLE After (x);\n");
        LogCapture log;
        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::NoError;
        // The broken statement's warning is expected. ignoreMessage() also fails the test if no
        // matching warning comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^SQL Error:")));
        SqliteDatabase::Pointer db = LocalDatabaseHandler::loadUnencryptedDatabase(dir.path(), QStringLiteral("half"), {schema}, &error);
        QVERIFY(!db);
        QCOMPARE(error, LocalDatabaseHandler::OpenFailed);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("half.sqlite"))));
        QVERIFY(log.text().contains(QStringLiteral("Could not create the database schema of")));
    }

    void memoryDatabasesIgnoreTheAccount()
    {
        QTemporaryDir dir;
        const QString schema = writeSchema(dir, QStringLiteral("s.sql"), "CREATE TABLE T (x);\n");
        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::OpenFailed;
        // The memory file name outweighs both other arguments: the empty account leads to no
        // encryption, and the folder is not even created.
        SqliteDatabase::Pointer db = LocalDatabaseHandler::loadDatabase(dir.filePath(QStringLiteral("unused")), Account(),
                                                                        SqliteDatabase::MEMORY_DATABASE_FILE_NAME, {schema}, &error);
        QCOMPARE(error, LocalDatabaseHandler::NoError);
        QVERIFY(!db->isOpenEncrypted());
        QVERIFY(SqliteUtils::containsTable(db, QStringLiteral("T")));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("unused"))));

        // No schema files: a new database without tables; no error pointer.
        SqliteDatabase::Pointer empty = LocalDatabaseHandler::loadUnencryptedDatabase(dir.path(), QStringLiteral("empty"), {}, nullptr);
        QVERIFY(empty && SqliteUtils::tableList(empty).isEmpty());
    }

    void lockedDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("locked.sqlite"));
        QVERIFY(SqliteUtils::exec(SqliteDatabase::create(path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, nullptr),
                                  QStringLiteral("CREATE TABLE T (x)")));
        DatabaseLockHolder holder;
        // The holder's exclusive transaction has to be in place before the load starts, or the
        // load would find a free database and report no lock.
        QVERIFY(holder.start(path, SqliteDatabase::ReadWrite, DatabaseLockHolder::NoKey, {QStringLiteral("BEGIN EXCLUSIVE")}));

        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        // Shortens the wait for the lock, which is certain to run out here. The default is shared
        // by later connections, so the old value is put back straight after the load and before
        // the checks: a failing QCOMPARE returns from the method and would skip it.
        SqliteDatabase::setDefaultBusyTimeout(100);
        LocalDatabaseHandler::OpenError error = LocalDatabaseHandler::NoError;
        SqliteDatabase::Pointer db = LocalDatabaseHandler::loadUnencryptedDatabase(dir.path(), QStringLiteral("locked"), {}, &error);
        SqliteDatabase::setDefaultBusyTimeout(busyTimeout);
        QCOMPARE(error, LocalDatabaseHandler::DatabaseLocked);
        // A locked database still comes back as an open connection, so a caller has to look at the
        // error as well as the pointer.
        QVERIFY(db && db->isReallyOpen());
        QVERIFY(holder.release());
    }

    void removingDatabases()
    {
        const QString path = Locations::localDatabaseFilePath(Locations::dataLocation(), QStringLiteral("gone"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Closed before the removal, since Windows does not delete a file that is still held open.
        file.close();
        QVERIFY(LocalDatabaseHandler::removeDatabase(QStringLiteral("gone")));
        QVERIFY(!QFile::exists(path));
        // Removing a database that has no file counts as success.
        QVERIFY(LocalDatabaseHandler::removeDatabase(QStringLiteral("never")));
        QCOMPARE(LocalDatabaseHandler::settingsTableName(), QStringLiteral("Settings"));
    }
};

CORVANTA_TEST_CLASS(LocalDatabaseHandlerTest)
#include "tst_LocalDatabaseHandler.moc"
