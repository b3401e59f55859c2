#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QCache>
#include <QString>

class SqlErrorHandler;
class SqlQuery;

// Up to 100 prepared statements of one owner, keyed by their exact text; the
// least recently used is dropped first. Callers use a cached statement at
// once and never delete it.
class SqlQueryCache
{
public:
    static const int MaximumSize = 100;

    SqlQueryCache(SqliteDatabase::Pointer database, SqlErrorHandler *handler);
    ~SqlQueryCache();

    SqlQueryCache(const SqlQueryCache &) = delete;
    SqlQueryCache &operator=(const SqlQueryCache &) = delete;

    SqlQuery *cachedQuery(const QString &sql);
    // A new prepared statement that the caller owns.
    SqlQuery *newQuery(const QString &sql);

private:
    QCache<QString, SqlQuery> m_cache;
    SqliteDatabase::Pointer m_database;
    SqlErrorHandler *m_errorHandler;
};
