#include "importExport/watchFolders/DatabaseLoaderForWatchFoldersImpl.h"

#include <QEventLoop>
#include <QFile>

#include "shared/account/Account.h"
#include "shared/log/ApplicationLog.h"
#include "shared/settings/Locations.h"
#include "shared/sqlite/LocalDatabaseHandler.h"

// Outside any namespace, as the resource initialiser requires.
static void registerMonitorSchemaResource()
{
    Q_INIT_RESOURCE(monitorSchema);
}

DatabaseLoaderForWatchFoldersImpl::DatabaseLoaderForWatchFoldersImpl()
{
    registerMonitorSchemaResource();
}

bool DatabaseLoaderForWatchFoldersImpl::load(const QString &directory, const Account &account,
                                             const QString &name)
{
    m_finished = false;
    m_errorCode = OpenError::NoError;
    m_errorMessage.clear();
    m_database.reset();

    const QString dataDirectory = Locations::dataLocation();
    const QString newPath = Locations::localDatabaseFilePath(dataDirectory, name);
    const QString oldPath = Locations::localDatabaseFilePath(dataDirectory, QStringLiteral("monitor"));
    // The in-memory fallback has no file of its own and never adopts the old one.
    const bool mayAdopt = name != SqliteDatabase::MEMORY_DATABASE_FILE_NAME;
    if (mayAdopt && !QFile::exists(newPath) && QFile::exists(oldPath))
        open(directory, account, QStringLiteral("monitor"), schemaPaths());
    else
        open(directory, account, name, schemaPaths());
    return !m_finished;
}

DatabaseLoader::OpenError DatabaseLoaderForWatchFoldersImpl::error() const
{
    OpenError result;
    result.code = m_errorCode;
    result.message = m_errorMessage;
    return result;
}

SqliteDatabase::Pointer DatabaseLoaderForWatchFoldersImpl::takeDatabase()
{
    SqliteDatabase::Pointer database = m_database;
    m_database.reset();
    return database;
}

void DatabaseLoaderForWatchFoldersImpl::resetDatabase()
{
    m_database.reset();
}

QStringList DatabaseLoaderForWatchFoldersImpl::schemaPaths()
{
    return {QStringLiteral(":/MonitorSchema.sql")};
}

void DatabaseLoaderForWatchFoldersImpl::open(const QString &directory, const Account &account,
                                             const QString &name, const QStringList &schemaPaths)
{
    LocalDatabaseHandler::OpenError openError = LocalDatabaseHandler::NoError;
    m_database = LocalDatabaseHandler::loadUnencryptedDatabase(directory, name, schemaPaths, &openError);
    if (openError == LocalDatabaseHandler::DatabaseLocked) {
        m_errorCode = OpenError::LockedError;
        m_errorMessage = tr("Unable to open %1, database is locked").arg(name);
    } else if (openError != LocalDatabaseHandler::NoError || !m_database) {
        m_errorCode = OpenError::OpenFailedError;
        m_errorMessage = tr("Unable to open %1").arg(name);
    } else if (!Account::isNewFormatMonitorDatabaseKey(name)) {
        // Adopted under the name every later opening of the account asks
        // for: on a file system that tells case apart, any other spelling
        // would not be found again.
        const QString newName = account.profileUuid() + QStringLiteral("-monitor");
        if (m_database->rename(Locations::localDatabaseFilePath(directory, newName), nullptr))
            LOG << "Monitor database renamed. Now:" << m_database->filePath();
        else
            LOG << "Monitor database could not be renamed. Filename is:" << m_database->filePath();
    }
    finish();
}

void DatabaseLoaderForWatchFoldersImpl::finish()
{
    if (m_errorCode != OpenError::NoError) {
        LOG << "Opening database failed" << m_errorMessage;
        m_database = SqliteDatabase::create();
    }
    m_finished = true;
    emit finished();
}

DatabaseLoader::OpenError DatabaseLoaderForWatchFoldersImpl::openFor(
        const QString &directory, const Account &account, const QString &name,
        const QSharedPointer<DatabaseLoader> &loader, SqliteDatabase::Pointer *database)
{
    const QSharedPointer<DatabaseLoader> usedLoader
            = loader ? loader : QSharedPointer<DatabaseLoader>(new DatabaseLoaderForWatchFoldersImpl);
    const auto attempt = [&](const QString &attemptName) {
        QEventLoop loop;
        QObject::connect(usedLoader.data(), &DatabaseLoader::finished, &loop, &QEventLoop::quit);
        if (usedLoader->load(directory, account, attemptName))
            loop.exec();
        *database = usedLoader->takeDatabase();
        return usedLoader->error();
    };
    const OpenError error = attempt(name);
    // What is written then lives as long as the object: better than losing
    // every write at once.
    if (error.code != OpenError::NoError)
        attempt(SqliteDatabase::MEMORY_DATABASE_FILE_NAME);
    return error;
}

#include "moc_DatabaseLoaderForWatchFoldersImpl.cpp"
