#include "SqlQueryCache.h"

#include "shared/sqlite/SqlQuery.h"

SqlQueryCache::Lease::Lease(SqlQueryCache *cache, const QString &sql, SqlQuery *query,
                            int generation)
    : m_cache(cache)
    , m_sql(sql)
    , m_query(query)
    , m_generation(generation)
{
}

SqlQueryCache::Lease::Lease(Lease &&other) noexcept
    : m_cache(other.m_cache)
    , m_sql(std::move(other.m_sql))
    , m_query(other.m_query)
    , m_generation(other.m_generation)
{
    other.m_query = nullptr;
}

SqlQueryCache::Lease::~Lease()
{
    if (m_query)
        m_cache->giveBack(m_sql, m_query, m_generation);
}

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
    // One that could not be prepared is prepared afresh, against the schema
    // of now.
    const SqlQuery *cached = m_cache.object(sql);
    if (!cached || !cached->isPrepared())
        m_cache.insert(sql, newQuery(sql), 1);
    return m_cache.object(sql);
}

SqlQueryCache::Lease SqlQueryCache::lease(const QString &sql)
{
    SqlQuery *query = m_cache.take(sql);
    if (query && !query->isPrepared()) {
        delete query;
        query = nullptr;
    }
    if (!query)
        query = newQuery(sql);
    return Lease(this, sql, query, m_generation);
}

void SqlQueryCache::giveBack(const QString &sql, SqlQuery *query, int generation)
{
    if (generation != m_generation || !query->isPrepared() || m_cache.contains(sql)) {
        delete query;
        return;
    }
    // A statement stepped part way holds a read lock until it is reset.
    if (query->hasActiveQuery())
        query->reset();
    m_cache.insert(sql, query, 1);
}

SqlQuery *SqlQueryCache::newQuery(const QString &sql)
{
    auto *query = new SqlQuery(m_database, m_errorHandler);
    query->prepare(sql);
    return query;
}

void SqlQueryCache::clear()
{
    m_cache.clear();
    ++m_generation;
}
