#include "SqlSavepoint.h"

#include <atomic>

#include "shared/sqlite/SqliteQuery.h"

SqlSavepoint::SqlSavepoint(SqliteDatabase::Pointer database)
    : m_database(database)
    , m_transaction(database)
{
    // Nested steps each get a name of their own.
    static std::atomic<int> counter {0};
    m_name = QStringLiteral("step%1").arg(++counter);
    m_begun = exec(QStringLiteral("SAVEPOINT ") + m_name);
}

SqlSavepoint::~SqlSavepoint()
{
    if (m_begun)
        exec(QStringLiteral("RELEASE ") + m_name);
}

void SqlSavepoint::rollback()
{
    // A failure that ended the whole transaction (a full disk, say) leaves
    // no savepoint to go back to: the transaction's own end reports it.
    if (m_begun)
        exec(QStringLiteral("ROLLBACK TO ") + m_name);
}

bool SqlSavepoint::exec(const QString &statement)
{
    SqliteQuery query(m_database);
    return query.exec(statement);
}
