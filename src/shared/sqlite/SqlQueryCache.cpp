#include "SqlQueryCache.h"

#include "shared/sqlite/SqlQuery.h"

SqlQueryCache::SqlQueryCache(SqliteDatabase::Pointer database, SqlErrorHandler *handler)
    : m_cache(MaximumSize)
    , m_database(std::move(database))
    , m_errorHandler(handler)
{
}

SqlQueryCache::~SqlQueryCache()
{
    // The statements hold their own references, so the connection outlives
    // them whatever the order.
    m_database.reset();
    m_cache.clear();
}

SqlQuery *SqlQueryCache::cachedQuery(const QString &sql)
{
    if (!m_cache.contains(sql))
        m_cache.insert(sql, newQuery(sql), 1);
    return m_cache.object(sql);
}

SqlQuery *SqlQueryCache::newQuery(const QString &sql)
{
    auto *query = new SqlQuery(m_database, m_errorHandler);
    query->prepare(sql);
    return query;
}
