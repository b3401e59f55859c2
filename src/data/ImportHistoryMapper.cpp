/*
 * Reads and writes the import count and the ignore mark of a path in the table ImportHistory. The
 * folder and file calls pass straight on to the path methods, so a folder and a file of the same
 * path string meet in one row. The writing path methods first see to it that the row exists and
 * then run an UPDATE; the reading ones add no row and answer 0 or false for an unknown path.
 */
#include "ImportHistoryMapper.h"

#include "shared/sqlite/SqlQuery.h"

ImportHistoryMapper::ImportHistoryMapper(SqliteDatabase::Pointer database,
                                         SqlErrorHandler *errorHandler)
    : MapperBase(database, errorHandler)
{ }

int ImportHistoryMapper::importsFromFolder(const QString &folder)
{
    return importsFromPath(folder);
}

void ImportHistoryMapper::setImportsFromFolder(const QString &folder, int count)
{
    setImportsFromPath(folder, count);
}

void ImportHistoryMapper::incrementImportsFromFolder(const QString &folder)
{
    incrementImportsFromPath(folder);
}

void ImportHistoryMapper::setIgnoreFolder(const QString &folder, bool ignore)
{
    setIgnorePath(folder, ignore);
}

bool ImportHistoryMapper::isFolderIgnored(const QString &folder)
{
    return isPathIgnored(folder);
}

bool ImportHistoryMapper::isFileIgnored(const QString &file)
{
    return isPathIgnored(file);
}

void ImportHistoryMapper::setIgnoreFile(const QString &file, bool ignore)
{
    setIgnorePath(file, ignore);
}

void ImportHistoryMapper::clearHistory()
{
    cachedQuery(QStringLiteral("DELETE FROM ImportHistory"))->exec();
}

// A new row starts with count 0 and not ignored. Without it the UPDATE of the caller would match
// nothing and the change would be lost silently.
void ImportHistoryMapper::ensurePathIsKnown(const QString &path)
{
    SqlQuery *query = cachedQuery(QStringLiteral(
            "INSERT OR IGNORE INTO ImportHistory(path, importCount, ignore) VALUES(:path, 0, 0)"));
    query->bindValue(":path", path);
    query->exec();
}

int ImportHistoryMapper::importsFromPath(const QString &path)
{
    SqlQuery *query = cachedQuery(
            QStringLiteral("SELECT importCount FROM ImportHistory WHERE path = :path"));
    query->bindValue(":path", path);
    if (!query->exec() || !query->next())
        return 0;
    // The value is copied out before the reset, which ends the SELECT; a statement left on its row
    // would keep SQLite's read lock.
    const int count = query->value(0).toInt();
    query->reset();
    return count;
}

void ImportHistoryMapper::setImportsFromPath(const QString &path, int count)
{
    ensurePathIsKnown(path);
    SqlQuery *query = cachedQuery(QStringLiteral(
            "UPDATE ImportHistory SET importCount = :importCount WHERE path = :path"));
    query->bindValue(":importCount", count);
    query->bindValue(":path", path);
    query->exec();
}

void ImportHistoryMapper::incrementImportsFromPath(const QString &path)
{
    ensurePathIsKnown(path);
    // Counted in SQL, without reading the old value first: a new path goes from 0 to 1, the next
    // import takes it to 2.
    SqlQuery *query = cachedQuery(QStringLiteral(
            "UPDATE ImportHistory SET importCount = importCount+1 WHERE path = :path"));
    query->bindValue(":path", path);
    query->exec();
}

void ImportHistoryMapper::setIgnorePath(const QString &path, bool ignore)
{
    ensurePathIsKnown(path);
    SqlQuery *query = cachedQuery(
            QStringLiteral("UPDATE ImportHistory SET ignore = :ignore WHERE path = :path"));
    query->bindValue(":ignore", ignore ? 1 : 0);
    query->bindValue(":path", path);
    query->exec();
}

bool ImportHistoryMapper::isPathIgnored(const QString &path)
{
    SqlQuery *query
            = cachedQuery(QStringLiteral("SELECT ignore FROM ImportHistory WHERE path = :path"));
    query->bindValue(":path", path);
    // A failed query and a path without a row both read as not ignored.
    if (!query->exec() || !query->next())
        return false;
    const bool ignored = query->value(0).toBool();
    query->reset();
    return ignored;
}
