/*
 * Forwards statement requests to the mapper's own query cache; the three calls differ in who holds
 * the statement and for how long.
 */
#include "MapperBase.h"

MapperBase::MapperBase(SqliteDatabase::Pointer database, SqlErrorHandler *errorHandler)
    : m_database(database)
    , m_queryCache(database, errorHandler)
{
}

MapperBase::~MapperBase() = default;

SqlQuery *MapperBase::cachedQuery(const QString &sql)
{
    return m_queryCache.cachedQuery(sql);
}

SqlQueryCache::Lease MapperBase::leaseQuery(const QString &sql)
{
    return m_queryCache.lease(sql);
}

SqlQuery *MapperBase::newQuery(const QString &sql)
{
    return m_queryCache.newQuery(sql);
}
