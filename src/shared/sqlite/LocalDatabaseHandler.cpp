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
#include <QRegularExpression>
#include <QTextCodec>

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
// schema work must not even start on it. Asked of the system without opening
// the file: closing a descriptor of it would drop the locks of any connection
// of this process on it.
bool isUnwritableDatabaseFile(const QString &path)
{
    if (path == SqliteDatabase::MEMORY_DATABASE_FILE_NAME)
        return false;
    if (::faccessat(AT_FDCWD, QFile::encodeName(path).constData(), W_OK, AT_EACCESS) == 0)
        return false;
    return errno == EACCES || errno == EPERM || errno == EROFS;
}

// The first table the schema files make: the one every database of that
// kind has, in all its versions.
QString firstSchemaTable(const QStringList &schemaFiles)
{
    static const QRegularExpression createTable(
            QStringLiteral("CREATE\\s+TABLE\\s+(?:IF\\s+NOT\\s+EXISTS\\s+)?[\"`\\[]?(\\w+)"),
            QRegularExpression::CaseInsensitiveOption);
    for (const QString &schemaFile : schemaFiles) {
        QFile file(schemaFile);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpressionMatch match = createTable.match(QString::fromUtf8(file.readAll()));
        if (match.hasMatch())
            return match.captured(1);
    }
    return QString();
}

// Text: the file's first block reads as UTF-8 without control characters
// but white space. Neither kind of database does: the plain header holds a
// NUL, and encrypted pages are random bytes.
bool isTextFile(const QString &path)
{
    const QByteArray head = SqliteDatabase::readFileStart(path, 4096);
    if (head.isEmpty())
        return false;
    QTextCodec::ConverterState state;
    const QString text
            = QTextCodec::codecForName("UTF-8")->toUnicode(head.constData(), head.size(), &state);
    // A character cut at the end of the block is still text.
    if (state.invalidChars > 0 || (state.remainingChars > 0 && head.size() < 4096))
        return false;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control && c != QLatin1Char('\n')
            && c != QLatin1Char('\r') && c != QLatin1Char('\t') && c != QLatin1Char('\f'))
            return false;
    }
    return true;
}

// A plain database that already holds tables, but not the schema's first:
// another program's file, which must not be filled, encrypted or even
// switched to another journal mode. Read without writing.
bool isOtherPlainDatabase(const QString &path, const QStringList &schemaFiles)
{
    if (QFileInfo(path).size() == 0 || SqliteDatabase::isEncryptedDatabase(path, true))
        return false;
    const QString expected = firstSchemaTable(schemaFiles);
    if (expected.isEmpty())
        return false;
    const SqliteDatabase::Pointer database
            = SqliteDatabase::create(path, SqliteDatabase::ReadOnly, nullptr);
    if (!database->isReallyOpen())
        return false;
    const QStringList tables = SqliteUtils::tableList(database);
    database->close();
    return !tables.isEmpty() && !tables.contains(expected, Qt::CaseInsensitive);
}

// Text, or another program's plain database.
bool isNotOurDatabase(const QString &path, const QStringList &schemaFiles)
{
    if (path == SqliteDatabase::MEMORY_DATABASE_FILE_NAME || !QFileInfo(path).isFile())
        return false;
    return isTextFile(path) || isOtherPlainDatabase(path, schemaFiles);
}

// Why a file that is there did not open as a database. A file the key
// reads the first page of but not the rest is damaged; whole pages without
// the plain header are what another key's file looks like; anything else
// is no database at all.
LocalDatabaseHandler::OpenError unopenedFileError(const SqliteDatabase::Pointer &database,
                                                  const QString &path, const SqlDatabaseKey *key)
{
    const int code = database->openErrorCode() & 0xff;
    if (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)
        return LocalDatabaseHandler::OpenFailed;
    if (code == SQLITE_CORRUPT)
        return LocalDatabaseHandler::Damaged;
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

// The refusals decided before anything opens the file for writing.
bool refusedBeforeOpening(const QString &path, const QStringList &schemaFiles,
                          LocalDatabaseHandler::OpenError *error)
{
    if (isUnwritableDatabaseFile(path)) {
        LOG << "The database" << path << "cannot be written";
        setOpenError(error, LocalDatabaseHandler::NotWritable);
        return true;
    }
    if (isNotOurDatabase(path, schemaFiles)) {
        LOG << "The file" << path << "is not a database of this program";
        setOpenError(error, LocalDatabaseHandler::NotOurDatabase);
        return true;
    }
    return false;
}

} // namespace

SqliteDatabase::Pointer LocalDatabaseHandler::loadDatabase(const QString &directory, const Account &account,
                                                           QString name, const QStringList &schemaFiles,
                                                           OpenError *error)
{
    if (name == SqliteDatabase::MEMORY_DATABASE_FILE_NAME)
        return loadUnencryptedDatabase(directory, name, schemaFiles, error);
    const QString path = pathForDatabase(name, directory);
    if (refusedBeforeOpening(path, schemaFiles, error))
        return SqliteDatabase::Pointer();
    CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(path, account.profileUuid());
    const SqlDatabaseKey key(Corvanta::Uuid::fromString(account.profileUuid()));
    return openDatabase(path, &key, schemaFiles, error);
}

SqliteDatabase::Pointer LocalDatabaseHandler::loadUnencryptedDatabase(const QString &directory, QString name,
                                                                      const QStringList &schemaFiles,
                                                                      OpenError *error)
{
    const QString path = pathForDatabase(name, directory);
    if (refusedBeforeOpening(path, schemaFiles, error))
        return SqliteDatabase::Pointer();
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
