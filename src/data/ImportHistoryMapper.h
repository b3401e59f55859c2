/*
 * Puts the ImportHistoryManager interface on top of the database mapper base, so that callers
 * holding the interface need not know of the database. The public overrides speak of folders and
 * files; the private methods behind them know paths and hold the SQL for single rows.
 */
#pragma once

#include "data/ImportHistoryManager.h"
#include "localData/MapperBase.h"

// The import history kept in the library table "ImportHistory"; folders and
// files share one row per path.
class ImportHistoryMapper : public MapperBase, public ImportHistoryManager
{
public:
    ImportHistoryMapper(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);

    int importsFromFolder(const QString &folder) override;
    void setImportsFromFolder(const QString &folder, int count) override;
    void incrementImportsFromFolder(const QString &folder) override;
    void setIgnoreFolder(const QString &folder, bool ignore) override;
    bool isFolderIgnored(const QString &folder) override;
    bool isFileIgnored(const QString &file) override;
    void setIgnoreFile(const QString &file, bool ignore) override;
    void clearHistory() override;

private:
    // Has to run before an UPDATE of the path's row.
    void ensurePathIsKnown(const QString &path);
    int importsFromPath(const QString &path);
    void setImportsFromPath(const QString &path, int count);
    void incrementImportsFromPath(const QString &path);
    void setIgnorePath(const QString &path, bool ignore);
    // False for an unknown path too.
    bool isPathIgnored(const QString &path);
};
