#pragma once

#include "shared/sqlite/SqlQueryCache.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QSharedData>

class SqlErrorHandler;
class SqlQuery;

// Base of every SQL mapper: holds the database and the mapper's own cache of
// prepared statements, whose failures go to the owner's error handler.
class MapperBase : public QSharedData
{
public:
    MapperBase(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler);
    ~MapperBase();

    MapperBase(const MapperBase &) = delete;
    MapperBase &operator=(const MapperBase &) = delete;

    // Owned by the cache: use at once, never delete.
    SqlQuery *cachedQuery(const QString &sql);
    // Lent out of the cache for as long as the lease lasts (see
    // SqlQueryCache::Lease): for a statement used across calls that may
    // come back to the mapper.
    SqlQueryCache::Lease leaseQuery(const QString &sql);
    // Owned by the caller.
    SqlQuery *newQuery(const QString &sql);
    SqliteDatabase::Pointer database() const { return m_database; }

private:
    SqliteDatabase::Pointer m_database;
    // Declared after the database: destroyed first, so every statement is
    // finalised before the mapper lets go of the connection.
    SqlQueryCache m_queryCache;
};
