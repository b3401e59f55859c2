#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QCache>
#include <QString>

class SqlErrorHandler;
class SqlQuery;

// Up to 100 prepared statements of one owner, keyed by their exact text; the
// least recently used is dropped first. Callers use a cached statement at
// once and never delete it, or lease one for as long as they need it.
class SqlQueryCache
{
public:
    static const int MaximumSize = 100;

    // A statement lent out of the cache: while the lease lasts the cache
    // neither finalises it nor hands it to anyone else, so a caller that
    // asks for the same text meanwhile (re-entered code) gets a statement of
    // its own. At its end the statement is reset and cached again, unless
    // the cache already holds one for the text, was cleared meanwhile, or
    // the statement could not be prepared (a later lease prepares afresh,
    // against the schema of then).
    class Lease
    {
    public:
        Lease(Lease &&other) noexcept;
        ~Lease();
        Lease(const Lease &) = delete;
        Lease &operator=(const Lease &) = delete;
        Lease &operator=(Lease &&) = delete;

        SqlQuery *get() const { return m_query; }
        SqlQuery *operator->() const { return m_query; }

    private:
        friend class SqlQueryCache;
        Lease(SqlQueryCache *cache, const QString &sql, SqlQuery *query, int generation);

        SqlQueryCache *m_cache;
        QString m_sql;
        SqlQuery *m_query;
        int m_generation;
    };

    SqlQueryCache(SqliteDatabase::Pointer database, SqlErrorHandler *handler);
    ~SqlQueryCache();

    SqlQueryCache(const SqlQueryCache &) = delete;
    SqlQueryCache &operator=(const SqlQueryCache &) = delete;

    SqlQuery *cachedQuery(const QString &sql);
    // Leases must end before the cache does.
    Lease lease(const QString &sql);
    // A new prepared statement that the caller owns.
    SqlQuery *newQuery(const QString &sql);
    // Finalises every statement held; those lent out are finalised when
    // their lease ends.
    void clear();

private:
    void giveBack(const QString &sql, SqlQuery *query, int generation);

    QCache<QString, SqlQuery> m_cache;
    SqliteDatabase::Pointer m_database;
    SqlErrorHandler *m_errorHandler;
    // Counts clear() calls: a lease from before one is not cached again.
    int m_generation = 0;
};
