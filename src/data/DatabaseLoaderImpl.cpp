/*
 * Carries one database load through a chain of steps on the caller's thread, with only the upgrade
 * itself moved to a pool thread. load() clears what the last run left and calls open(), which
 * opens, keys, renames and stamps the file; schemaMigrationComplete() takes the upgrade result and
 * may start the id migration, whose signals lead to the last step. The ways to succeed and to fail
 * meet in finish(), the one place that emits finished(). m_error, m_database and m_finished carry
 * the outcome from step to step, so a step that records an error must still reach finish().
 */
#include "DatabaseLoaderImpl.h"

#include <QDateTime>
#include <QFileInfo>
#include <QFutureInterface>

#include "data/DataRescue.h"
#include "data/DocumentMapper.h"
#include "data/IdConverterMapperImpl.h"
#include "libCorvanta/Uuid.h"
#include "remote/ApplicationOAuth2.h"
#include "remote/IdConverterServiceImpl.h"
#include "remote/OApiRequestIds.h"
#include "shared/account/OAuth2Session.h"
#include "shared/account/Account.h"
#include "shared/jobs/HandOverOrder.h"
#include "shared/jobs/WatchedPoolRun.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/settings/Settings.h"
#include "shared/sqlite/DatabaseSettingStore.h"
#include "shared/sqlite/LocalDatabaseHandler.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteQuery.h"

// Outside any namespace, as the resource initialiser requires.
static void registerDatabaseSchemaResources()
{
    Q_INIT_RESOURCE(databaseSchema);
}

namespace {

// Names the version entry that tells how far the server ids are migrated. A stored value of 2 or
// more makes schemaMigrationComplete() skip the id migration; a new database gets the current
// value at once, as it holds no old ids.
const char ONLINE_DATA_VERSION_KEY[] = "onlineDataVersion";
const int CURRENT_ONLINE_DATA_VERSION = 2;

// Read anew at each call: in open() a true value starts the upgrade task even when nothing is due,
// and in clean(), on the pool thread, it turns the mode into ForceRepair.
bool repairRequested()
{
    return Settings::global()->value(Settings::General_RepairDatabase).toBool();
}

} // namespace

// A null notification is replaced by one with an empty icon and text, so the later steps use it
// without a check. The setting store may stay null and is tested before each use.
DatabaseLoaderImpl::DatabaseLoaderImpl(const QSharedPointer<Notification> &notification,
                                       const QSharedPointer<DatabaseSettingStore> &settingStore)
    : m_settingStore(settingStore)
    , m_watcher(new QFutureWatcher<DataCleaner::Error>(this))
    , m_notification(notification ? notification
                                  : QSharedPointer<Notification>::create(QIcon(), QString(), false))
{
    // schemaMigrationComplete has two overloads; QOverload<> picks the one without arguments,
    // which fetches the result from the watcher itself.
    connect(m_watcher, &QFutureWatcher<DataCleaner::Error>::finished, this,
            QOverload<>::of(&DatabaseLoaderImpl::schemaMigrationComplete));
}

DatabaseLoaderImpl::~DatabaseLoaderImpl()
{
    // A running task holds its own reference to the database; wait for it so
    // that nothing writes after the loader is gone.
    m_watcher->waitForFinished();
    resetDatabase();
}

// Only swaps the pointer: the new store receives a database when open() next reaches its
// setDatabase() call, and the old store keeps the one it had.
void DatabaseLoaderImpl::setSettingStore(const QSharedPointer<DatabaseSettingStore> &settingStore)
{
    m_settingStore = settingStore;
}

// Resources linked in from a static library are not registered by themselves, so the initialiser
// runs before the paths are handed out.
QStringList DatabaseLoaderImpl::schemaPaths()
{
    registerDatabaseSchemaResources();
    return {QStringLiteral(":/DataStoreSchema.sql"), QStringLiteral(":/RemoteDataStoreSchema.sql")};
}

// m_finished is cleared first because open() may run through to finish() within this call. An
// up-to-date library without a session is done at once and gives false; a due upgrade gives true.
bool DatabaseLoaderImpl::load(const QString &dataDirectory, const Account &account,
                              const QString &databaseName)
{
    m_finished = false;
    m_error = OpenError();
    m_databaseName = databaseName;
    // An id migration left over from an earlier load is cut off first, or its completion would
    // write a version into the database of the new load.
    dropIdMigration();
    resetDatabase();
    m_actions = 0;
    open(dataDirectory, account, databaseName, schemaPaths());
    return !m_finished;
}

// Moves the reference out. With m_database null, neither the destructor nor the next load()
// detaches the setting store, which goes on serving the database that the caller now holds.
SqliteDatabase::Pointer DatabaseLoaderImpl::takeDatabase()
{
    SqliteDatabase::Pointer database = m_database;
    m_database.reset();
    return database;
}

// Detaches the setting store before letting go, so the store is not left with a database that the
// loader has given up.
void DatabaseLoaderImpl::resetDatabase()
{
    if (!m_database)
        return;
    if (m_settingStore)
        m_settingStore->setDatabase(SqliteDatabase::Pointer());
    m_database.reset();
}

// Static, with all it needs passed in, so the task does not reach into the loader's members from
// the pool thread.
DataCleaner::Error DatabaseLoaderImpl::clean(SqliteDatabase::Pointer database,
                                             QSharedPointer<Notification> notification)
{
    DataCleaner cleaner;
    const DataCleaner::RepairMode mode
            = repairRequested() ? DataCleaner::ForceRepair : DataCleaner::RepairIfNeeded;
    return cleaner.upgradeAndRepair(database, mode, notification);
}

void DatabaseLoaderImpl::open(const QString &dataDirectory, const Account &account,
                              const QString &databaseName, const QStringList &schemaPaths)
{
    // An in-memory database has no file, so the file checks, the keying, the rename and the
    // background checkpoints are skipped for it.
    const bool inMemory = databaseName == SqliteDatabase::MEMORY_DATABASE_FILE_NAME;
    const QString path = Locations::localDatabaseFilePath(dataDirectory, databaseName);
    // This and the encryption state are read before the file is opened, since opening creates a
    // missing file and keying changes a plain one.
    const bool existed = !inMemory && QFileInfo::exists(path);
    const bool encrypted = !inMemory && SqliteDatabase::isEncryptedDatabase(path, true);

    const SqlDatabaseKey key(Corvanta::Uuid::fromString(account.profileUuid()));
    LocalDatabaseHandler::OpenError status = LocalDatabaseHandler::NoError;
    if (encrypted) {
        m_database = LocalDatabaseHandler::loadDatabase(dataDirectory, account, databaseName,
                                                        schemaPaths, &status);
    } else {
        m_database = LocalDatabaseHandler::loadUnencryptedDatabase(dataDirectory, databaseName,
                                                                   schemaPaths, &status);
        // A plain file is given the account's key as soon as it has opened without error, before
        // any other step writes to it.
        if (m_database && status == LocalDatabaseHandler::NoError && !inMemory)
            m_database->ensureEncrypted(&key);
    }
    // A null database without a status counts as OpenFailed, so the code after the error checks
    // can use m_database without testing it.
    if (!m_database && status == LocalDatabaseHandler::NoError)
        status = LocalDatabaseHandler::OpenFailed;

    // Each failure its own text: the user's remedy differs (restore a
    // backup, sign in with the library's account, put the library back in
    // place of another file, fix the permissions).
    QString failure;
    switch (status) {
    case LocalDatabaseHandler::OpenFailed:
        failure = tr("Unable to open %1").arg(databaseName);
        break;
    case LocalDatabaseHandler::Damaged:
        failure = tr("Unable to open %1: the file is damaged").arg(databaseName);
        break;
    case LocalDatabaseHandler::WrongKey:
        failure = tr("Unable to open %1: it cannot be read with this account's key; it may "
                     "belong to another account")
                          .arg(databaseName);
        break;
    case LocalDatabaseHandler::NotOurDatabase:
        failure = tr("Unable to open %1: the file is not a library").arg(databaseName);
        break;
    case LocalDatabaseHandler::NotWritable:
        failure = tr("Unable to open %1: you do not have permission to change the file")
                          .arg(databaseName);
        break;
    // DatabaseLocked lands here because it has an error code of its own below; NoError leaves the
    // text empty and the load goes on.
    default:
        break;
    }
    if (!failure.isEmpty()) {
        m_error = {OpenError::OpenFailedError, failure};
        finish();
        return;
    }
    if (status == LocalDatabaseHandler::DatabaseLocked) {
        m_error = {OpenError::LockedError,
                   tr("Unable to open %1, database is locked").arg(databaseName)};
        finish();
        return;
    }

    // m_databaseName keeps the old name on purpose of the later comparison:
    // schemaMigrationComplete() sees the difference and announces the new name.
    if (!inMemory && !Account::isNewFormatDatabaseKey(databaseName))
        renameToNewFormat(dataDirectory, account, key);

    // Imports and syncs commit on the window's thread: the log's checkpoint,
    // with its syncs of the disk, goes to a thread of its own.
    if (!inMemory)
        m_database->setBackgroundCheckpoints(true);

    if (m_settingStore)
        m_settingStore->setDatabase(m_database);

    DataCleaner cleaner;
    {
        SqlTransaction transaction(m_database);
        // A new database is built from the current schema, so it is marked as up to date. Without
        // the mark the check below could run upgrade steps on tables that already have their final
        // form. An in-memory database takes this branch at every load.
        if (!existed) {
            m_actions |= DatabaseCreated;
            cleaner.markAsUpToDate(m_database);
            try {
                DataCleaner::setSchemaVersion(m_database,
                                              QString::fromLatin1(ONLINE_DATA_VERSION_KEY),
                                              CURRENT_ONLINE_DATA_VERSION);
            } catch (const ExceptionSqlQuery::Exception &exception) {
                LOG << "Failed to write online schema version" << exception.error();
            }
        }
        updateRunsSinceLastCleanup();
        DocumentMapper::populateDocumentsTable(m_database);
        transaction.end();
    }

    const bool due = cleaner.requiresUpgradeOrRepair(m_database, DataCleaner::RepairIfNeeded)
            || repairRequested();
    if (due) {
        m_actions |= UpgradeTaskRan;
        // The task gets its own references, so the loader touches neither
        // the database nor the notification while it runs.
        QFutureInterface<DataCleaner::Error> task;
        // Reported as started before the watcher gets the future, so the destructor's
        // waitForFinished() waits for a task that the pool has not begun yet.
        task.reportStarted();
        m_watcher->setFuture(task.future());
        QObject *watcher = m_watcher;
        WatchedPoolRun::startUnwatched(
                [task, database = m_database, notification = m_notification, watcher]() mutable {
                    const DataCleaner::Error result = clean(database, notification);
                    // Let go of the database before the loader hears of the
                    // end: the last reference closes it, and its files must
                    // not change once the loader's owner moves on (a restore
                    // removes the folder it was checked in).
                    database.reset();
                    // The future tells the watcher through events posted to it;
                    // the task's reference goes with them.
                    HandOverOrder::post(watcher, [&] {
                        task.reportResult(result);
                        task.reportFinished();
                        task = QFutureInterface<DataCleaner::Error>();
                    });
                });
    } else {
        // With nothing due the same closing steps run at once on an empty result, which is how
        // finished() can be emitted inside load().
        schemaMigrationComplete(DataCleaner::Error());
    }
}

// A file that already has the new name is backed up before the rename. A failed rename is only
// logged: the load goes on under the old name, and the next load with that name tries again.
void DatabaseLoaderImpl::renameToNewFormat(const QString &dataDirectory, const Account &account,
                                           const SqlDatabaseKey &key)
{
    const QString newPath
            = Locations::localDatabaseFilePath(dataDirectory, account.newDatabaseKey());
    const QFileInfo newFile(newPath);
    if (newFile.exists()) {
        DataRescue(newFile.absolutePath()).backup(true, newFile.fileName());
        LOG << "Database backup created";
    }
    if (m_database->rename(newPath, &key))
        LOG << "Database renamed. Now:" << m_database->filePath();
    else
        LOG << "Database could not be renamed. Filename is:" << m_database->filePath();
}

void DatabaseLoaderImpl::updateRunsSinceLastCleanup()
{
    SqliteQuery query(m_database);
    query.prepare(QStringLiteral("INSERT INTO RunsSinceLastCleanup VALUES (:time)"));
    query.bindValue(":time", QDateTime::currentDateTime());
    query.exec();
}

void DatabaseLoaderImpl::schemaMigrationComplete()
{
    m_watcher->waitForFinished();
    HandOverOrder::received(m_watcher);
    schemaMigrationComplete(m_watcher->future().resultAt(0));
}

// Only UpgradeError and NewerSchemaError fail the load; with another code it goes on.
void DatabaseLoaderImpl::schemaMigrationComplete(const DataCleaner::Error &result)
{
    if (result.code == DataCleaner::Error::UpgradeError)
        m_error = {OpenError::UpgradeError, result.message};
    else if (result.code == DataCleaner::Error::NewerSchemaError)
        m_error = {OpenError::NewerSchemaError, result.message};

    // completeBaseName() cuts only the last suffix, so a file a.b.sqlite is compared as a.b. The
    // new name is announced even after a failed upgrade, and before finished().
    const QString filePath = m_database->filePath();
    const QString baseName = QFileInfo(filePath).completeBaseName();
    if (m_databaseName != SqliteDatabase::MEMORY_DATABASE_FILE_NAME && baseName != m_databaseName) {
        LOG << "Database has been renamed to" << filePath;
        emit databaseRenamed(baseName);
    }
    if (m_error.code != OpenError::NoError
        || ApplicationOAuth2::session().accessToken().isEmpty()) {
        // Without a session the migration waits for a later load.
        finish();
        return;
    }
    try {
        if (DataCleaner::getSchemaVersion(m_database, ONLINE_DATA_VERSION_KEY)
            >= CURRENT_ONLINE_DATA_VERSION) {
            finish();
            return;
        }
        startIdMigration();
    } catch (const ExceptionSqlQuery::Exception &exception) {
        m_error = {OpenError::IdMigrationError, exception.error()};
        finish();
    }
}

// The object needs no parent: startIdMigration() puts it into a unique_ptr, which owns it until
// dropIdMigration() hands it to the service. An override must therefore return a new object at
// each call.
OApiRequestIds *DatabaseLoaderImpl::createIdRequest()
{
    return new OApiRequestIds(nullptr);
}

// The mapper and the request come first because the service is given plain pointers to them. The
// signals are connected before migrateIds(), so one sent during that call is not missed.
void DatabaseLoaderImpl::startIdMigration()
{
    m_actions |= IdMigrationStarted;
    m_idRequest.reset(createIdRequest());
    m_idMapper = std::make_unique<IdConverterMapperImpl>(m_database, nullptr);
    m_idConverter = std::make_unique<IdConverterServiceImpl>(m_idMapper.get(), m_idRequest.get());
    connect(m_idConverter.get(), &IdConverterService::migrationProgress, this,
            &DatabaseLoaderImpl::idMigrationProgress);
    connect(m_idConverter.get(), &IdConverterService::migrationCompleted, this,
            &DatabaseLoaderImpl::idMigrationComplete);
    connect(m_idConverter.get(), &IdConverterService::migrationFailed, this,
            &DatabaseLoaderImpl::idMigrationFailed);
    m_notification->setText(tr("Migrating sync data for documents and groups..."));
    m_notification->setBusy(true);
    m_idConverter->migrateIds();
}

void DatabaseLoaderImpl::dropIdMigration()
{
    if (!m_idConverter)
        return;
    m_idConverter->disconnect(this);
    // The service may be inside one of its signals, and its mapper holds the
    // database: all three go together from the event loop.
    IdConverterService *service = m_idConverter.release();
    m_idRequest.release()->setParent(service);
    // QObject emits destroyed() before it deletes its children, so the mapper goes before the
    // request. The lambda has no context object and thus runs even when the loader is already
    // gone.
    connect(service, &QObject::destroyed, [mapper = m_idMapper.release()] { delete mapper; });
    service->deleteLater();
}

void DatabaseLoaderImpl::idMigrationProgress(int done, int total)
{
    m_notification->setText(tr("Migrating sync data for documents and groups (%1 of %2 done)...")
                                    .arg(done)
                                    .arg(total));
}

void DatabaseLoaderImpl::idMigrationComplete()
{
    // Uuids that did not reach the file leave the library unmigrated: the
    // version stays, and the next load migrates again.
    const QString saveError = m_idMapper ? m_idMapper->saveError() : QString();
    if (!saveError.isNull()) {
        m_error = {OpenError::IdMigrationError, saveError};
        finish();
        return;
    }
    try {
        DataCleaner::setSchemaVersion(m_database, QString::fromLatin1(ONLINE_DATA_VERSION_KEY),
                                      CURRENT_ONLINE_DATA_VERSION);
    } catch (const ExceptionSqlQuery::Exception &exception) {
        m_error = {OpenError::IdMigrationError, exception.error()};
    }
    finish();
}

// A failed id migration fails the whole load, although the schema is in order: finish() then gives
// up the opened database.
void DatabaseLoaderImpl::idMigrationFailed(const ApiError &error)
{
    m_error = {OpenError::IdMigrationError, error.toString()};
    finish();
}

// The error, the replaced database and m_finished are settled before the signal, since a receiver
// may call error() or takeDatabase() from inside it and load() reads m_finished after it.
void DatabaseLoaderImpl::finish()
{
    dropIdMigration();
    m_notification->setBusy(false);
    if (m_error.code != OpenError::NoError) {
        LOG << "Opening database failed" << m_error.message;
        resetDatabase();
        m_database = SqliteDatabase::create();
    }
    m_finished = true;
    emit finished();
}

#include "moc_DatabaseLoaderImpl.cpp"
