#include "LocalDatabaseHandler.h"

#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/CorvantaSqliteDatabase.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqlQuery.h"
#include "shared/sqlite/SqlTransaction.h"
#include "shared/sqlite/SqliteUtils.h"

#include <QAtomicInt>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

QAtomicInt fileSyncDisabled(0);

void setOpenError(LocalDatabaseHandler::OpenError *error, LocalDatabaseHandler::OpenError value)
{
    if (error)
        *error = value;
}

QString pathForDatabase(const QString &name, const QString &directory)
{
    if (name == SqliteDatabase::MEMORY_DATABASE_FILE_NAME)
        return name;
    const QString path = Locations::localDatabaseFilePath(directory, name);
    const QDir folder = QFileInfo(path).absoluteDir();
    if (!folder.exists())
        QDir().mkpath(folder.absolutePath());
    return path;
}

// Runs every statement of the schema files in one transaction. A new
// database is either built whole or not at all.
bool createSchema(SqliteDatabase::Pointer database, const QStringList &schemaFiles)
{
    SqlTransaction transaction(database);
    SqlQuery query(database, nullptr);
    for (const QString &schemaFile : schemaFiles) {
        QFile file(schemaFile);
        const QString text = file.open(QIODevice::ReadOnly | QIODevice::Text) ? QString::fromUtf8(file.readAll())
                                                                              : QString();
        if (!file.isOpen())
            LOG << "Could not read schema file" << schemaFile;
        const QStringList statements = text.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts);
        for (const QString &statement : statements) {
            if (statement.trimmed().isEmpty())
                continue;
            if (!query.exec(statement)) {
                transaction.rollback();
                transaction.end();
                return false;
            }
        }
    }
    query.finish();
    return transaction.end();
}

SqliteDatabase::Pointer prepareDatabase(SqliteDatabase::Pointer database, const QStringList &schemaFiles,
                                        LocalDatabaseHandler::OpenError *error)
{
    if (fileSyncDisabled.loadRelaxed())
        SqliteUtils::disableFSync(database);
    if (!database->tryWriteLock()) {
        setOpenError(error, LocalDatabaseHandler::DatabaseLocked);
        return database;
    }
    if (!SqliteUtils::tableList(database).isEmpty())
        return database;
    if (createSchema(database, schemaFiles))
        return database;

    // A half-built database would pass for a complete one at the next start.
    const QString path = database->filePath();
    LOG << "Could not create the database schema of" << path;
    LocalDatabaseHandler::unloadDatabase(database);
    if (path != SqliteDatabase::MEMORY_DATABASE_FILE_NAME)
        SqliteUtils::removeDatabaseFile(path);
    setOpenError(error, LocalDatabaseHandler::OpenFailed);
    return SqliteDatabase::Pointer();
}

// A file that is there but cannot be opened for writing. SQLite would open
// it read-only and fail only at the first change; the key migration and the
// schema work must not even start on it. Opening for writing changes nothing.
bool isUnwritableDatabaseFile(const QString &path)
{
    if (path == SqliteDatabase::MEMORY_DATABASE_FILE_NAME)
        return false;
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return false;
    }
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

// Why a file that is there did not open as a database. With a key, whole
// pages without the plain header are what another key's file looks like;
// anything else is no database at all.
LocalDatabaseHandler::OpenError unopenedFileError(const SqliteDatabase::Pointer &database,
                                                  const QString &path, const SqlDatabaseKey *key)
{
    const int code = database->openErrorCode() & 0xff;
    if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
        return LocalDatabaseHandler::OpenFailed;
    const qint64 size = QFileInfo(path).size();
    const qint64 encryptedPageSize = 1024;
    if (key && size > 0 && size % encryptedPageSize == 0
        && SqliteDatabase::isEncryptedDatabase(path, true))
        return LocalDatabaseHandler::WrongKey;
    return LocalDatabaseHandler::Damaged;
}

SqliteDatabase::Pointer openDatabase(const QString &path, const SqlDatabaseKey *key, const QStringList &schemaFiles,
                                     LocalDatabaseHandler::OpenError *error)
{
    SqliteDatabase::Pointer database = SqliteDatabase::create();
    setOpenError(error, LocalDatabaseHandler::NoError);
    if (!database->open(path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, key)) {
        LOG << "Could not open database" << path;
        setOpenError(error, unopenedFileError(database, path, key));
        return SqliteDatabase::Pointer();
    }
    return prepareDatabase(database, schemaFiles, error);
}

} // namespace

SqliteDatabase::Pointer LocalDatabaseHandler::loadDatabase(const QString &directory, const Account &account,
                                                           QString name, const QStringList &schemaFiles,
                                                           OpenError *error)
{
    if (name == SqliteDatabase::MEMORY_DATABASE_FILE_NAME)
        return loadUnencryptedDatabase(directory, name, schemaFiles, error);
    const QString path = pathForDatabase(name, directory);
    if (isUnwritableDatabaseFile(path)) {
        LOG << "The database" << path << "cannot be written";
        setOpenError(error, NotWritable);
        return SqliteDatabase::Pointer();
    }
    CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, account.profileUuid());
    const SqlDatabaseKey key(Corvanta::Uuid::fromString(account.profileUuid()));
    return openDatabase(path, &key, schemaFiles, error);
}

SqliteDatabase::Pointer LocalDatabaseHandler::loadUnencryptedDatabase(const QString &directory, QString name,
                                                                      const QStringList &schemaFiles,
                                                                      OpenError *error)
{
    const QString path = pathForDatabase(name, directory);
    if (isUnwritableDatabaseFile(path)) {
        LOG << "The database" << path << "cannot be written";
        setOpenError(error, NotWritable);
        return SqliteDatabase::Pointer();
    }
    return openDatabase(path, nullptr, schemaFiles, error);
}

bool LocalDatabaseHandler::unloadDatabase(SqliteDatabase::Pointer database)
{
    return database->close();
}

QString LocalDatabaseHandler::settingsTableName()
{
    return QStringLiteral("Settings");
}

bool LocalDatabaseHandler::removeDatabase(const QString &name)
{
    const QString path = Locations::localDatabaseFilePath(Locations::dataLocation(), name);
    if (QFile::exists(path) && !QFile::remove(path)) {
        qWarning() << "Failed to remove" << path;
        return false;
    }
    return true;
}

void LocalDatabaseHandler::setFileSyncDisabled(bool disabled)
{
    fileSyncDisabled.storeRelaxed(disabled ? 1 : 0);
}
