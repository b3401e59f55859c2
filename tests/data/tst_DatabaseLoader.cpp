#include "common/LogCapture.h"
#include "common/TestRegistry.h"
#include "data/LibraryTestDatabase.h"

#include "data/DataCleaner.h"
#include "data/DataRescue.h"
#include "data/DatabaseLoaderImpl.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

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
    QSignalSpy finished(&loader, &DatabaseLoader::finished);
    QSignalSpy renamed(&loader, &DatabaseLoader::databaseRenamed);
    LoadResult result;
    result.returned = loader.load(directory, account, name);
    if (result.returned && finished.isEmpty())
        finished.wait(30000);
    result.finishedCount = finished.count();
    result.error = loader.error();
    result.database = loader.takeDatabase();
    result.actions = loader.actions();
    for (const QList<QVariant> &arguments : renamed)
        result.renamedTo.append(arguments.at(0).toString());
    return result;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

Account newAccount()
{
    Account account;
    account.setProfileUuid(
            Corvanta::Uuid::createUuid().toString(Corvanta::Uuid::WithoutCurlyBrackets));
    return account;
}

} // namespace

class DatabaseLoaderTest : public QObject
{
    Q_OBJECT

private:
    void setRepairRequested(bool requested)
    {
        Settings::global()->setValue(Settings::General_RepairDatabase, requested,
                                     Settings::RunOnlyStorage);
    }

private slots:
    void init() { setRepairRequested(false); }
    void cleanup() { setRepairRequested(false); }

    void missingFileIsCreatedKeyedAndRecordedAsCurrent_data()
    {
        QTest::addColumn<bool>("repairRequested");
        QTest::addColumn<int>("actions");
        QTest::newRow("plain load") << false << int(DatabaseLoaderImpl::DatabaseCreated);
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
        QCOMPARE(result.returned, repairRequested);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QVERIFY(result.error.message.isNull());
        QCOMPARE(result.actions, actions);
        QVERIFY(result.renamedTo.isEmpty());
        QVERIFY(result.database && result.database->isOpen());
        QVERIFY(loader.takeDatabase() == nullptr);

        const QString path = Locations::localDatabaseFilePath(dir.path(), name);
        QVERIFY(SqliteDatabase::isEncryptedDatabase(path, true));
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, DataCleaner::SCHEMA_VERSION_KEY),
                 86);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database,
                                               DataCleaner::COMPATIBLE_SCHEMA_VERSION_KEY),
                 75);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database,
                                               DataCleaner::LAST_RUN_SCHEMA_VERSION_KEY),
                 86);
        QCOMPARE(DataCleaner::getSchemaVersion(result.database, "onlineDataVersion"), 2);
        QCOMPARE(SqliteUtils::countRows(result.database, QStringLiteral("RunsSinceLastCleanup")),
                 repairRequested ? 0 : 1);
        QVERIFY(SqliteUtils::exec(result.database,
                                  QStringLiteral("SELECT reprintEdition FROM Documents")));
    }

    void memoryDatabaseMakesNoFileAndFinishesAtOnce()
    {
        QTemporaryDir dir;
        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, dir.path(), newAccount(),
                                          SqliteDatabase::MEMORY_DATABASE_FILE_NAME);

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
        LogCapture log;
        const LoadResult result = runLoad(loader, dir.path(), account, name);

        QVERIFY(!result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::OpenFailedError));
        QCOMPARE(result.error.message, QStringLiteral("Unable to open %1").arg(name));
        QVERIFY(result.database && !result.database->isOpen());
        QVERIFY(loader.takeDatabase() == nullptr);
        QVERIFY(log.text().contains(QStringLiteral("Opening database failed")));
    }

    void databaseLockedByAnotherConnectionGivesLocked()
    {
        LibraryTestDatabase library;
        QVERIFY(library.db);
        // A pending write: others may still read, but not write.
        QVERIFY(library.exec(QStringLiteral("BEGIN IMMEDIATE")));

        const int busyTimeout = SqliteDatabase::defaultBusyTimeout();
        SqliteDatabase::setDefaultBusyTimeout(100);
        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result
                = runLoad(loader, library.folder(), library.account(), QStringLiteral("library"));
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
        DataCleaner().markAsUpToDate(library.db);
        // The forced repair's metadata cleaning reads this table.
        QVERIFY(library.exec(QStringLiteral("DROP TABLE DocumentContributors")));
        const Account account = library.account();
        const QString folder = library.folder();
        library.db.reset();
        setRepairRequested(true);

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, folder, account, QStringLiteral("library"));

        QVERIFY(result.returned);
        QCOMPARE(result.finishedCount, 1);
        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::UpgradeError));
        QVERIFY(!result.error.message.isEmpty());
        QVERIFY(result.actions & DatabaseLoaderImpl::UpgradeTaskRan);
        QVERIFY(result.database && !result.database->isOpen());
        QVERIFY(loader.takeDatabase() == nullptr);
    }

    void newerSchemaIsRefused()
    {
        LibraryTestDatabase library;
        DataCleaner().markAsUpToDate(library.db);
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
        QVERIFY(library.exec(QStringLiteral("CREATE TABLE Marker (x INTEGER)")));
        const Account account = library.account();
        const QString folder = library.folder();
        const QString oldPath = library.path();
        library.db.reset();
        const QString newPath = Locations::localDatabaseFilePath(folder, account.newDatabaseKey());
        for (const QString &suffix : occupied)
            QVERIFY(writeFile(newPath + suffix, "held" + suffix.toUtf8()));

        DatabaseLoaderImpl loader(Notification::Pointer(), {});
        const LoadResult result = runLoad(loader, folder, account, QStringLiteral("library"));

        QCOMPARE(result.error.code, int(DatabaseLoader::OpenError::NoError));
        QCOMPARE(result.renamedTo, QStringList {account.newDatabaseKey()});
        QCOMPARE(result.database->filePath(), newPath);
        QVERIFY(SqliteUtils::containsTable(result.database, QStringLiteral("Marker")));
        QVERIFY(!QFileInfo::exists(oldPath));
        QVERIFY(SqliteDatabase::isEncryptedDatabase(newPath, true));
        if (!backupSuffix.isEmpty())
            QCOMPARE(readFile(newPath + backupSuffix), QByteArray("held"));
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
        QVERIFY(!(result.actions & DatabaseLoaderImpl::DatabaseCreated));
        QVERIFY(SqliteDatabase::isEncryptedDatabase(path, true));
        QVERIFY(SqliteUtils::containsTable(result.database, QStringLiteral("Documents")));
    }
};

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

        DataRescue(dir.path()).backup(true, QStringLiteral("*.sqlite"));
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(readFile(file + QStringLiteral(".backup")), QByteArray("older"));
        QCOMPARE(readFile(file + QStringLiteral(".2.backup")), QByteArray("current"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("other"));

        // Backups do not match the filter: a second run leaves them alone.
        DataRescue(dir.path()).backup(true, QStringLiteral("*.sqlite"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 3);
    }

    void backupWithoutRenameCopies()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("b.sqlite"));
        QVERIFY(writeFile(file, "data"));
        DataRescue(dir.path()).backup(false, QStringLiteral("*.sqlite"));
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
        Settings::global()->setValue(Settings::FolderMonitoring_Enabled, true);

        DataRescue(dir.path()).resetFolderMonitoring(removeDatabase);
        QCOMPARE(QFileInfo::exists(monitor), !removeDatabase);
        QCOMPARE(Settings::global()->value(Settings::FolderMonitoring_Enabled).toBool(), false);
        Settings::global()->remove(Settings::FolderMonitoring_Enabled);
    }
};

CORVANTA_TEST_CLASS(DatabaseLoaderTest)
CORVANTA_TEST_CLASS(DataRescueTest)
#include "tst_DatabaseLoader.moc"
