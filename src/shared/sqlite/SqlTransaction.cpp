/*
 * Pairs each startTransaction() with one endTransaction(), so the connection's depth count stays
 * balanced.
 */
#include "SqlTransaction.h"

SqlTransaction::SqlTransaction(SqliteDatabase::Pointer database)
    : m_database(std::move(database))
{
    m_database->startTransaction();
}

SqlTransaction::~SqlTransaction()
{
    end();
}

void SqlTransaction::rollback()
{
    m_database->rollbackTransaction();
}

bool SqlTransaction::end()
{
    // The destructor calls again after an early end().
    if (m_ended)
        return false;
    m_ended = true;
    return m_database->endTransaction();
}
