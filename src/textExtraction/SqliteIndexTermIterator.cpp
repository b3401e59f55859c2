/*
 * Walks the vocabulary of an fts4aux table: find() binds the first term and starts the prepared
 * statement, then next() copies one row at a time into the members that the accessors read.
 */
#include "SqliteIndexTermIterator.h"

#include "shared/sqlite/SqliteQuery.h"

SqliteIndexTermIterator::SqliteIndexTermIterator(SqliteDatabase::Pointer database,
                                                 const QString &table)
    : m_database(database)
    , m_query(new SqliteQuery(database))
    , m_table(table)
{
    // The row with col '*' is the total over all columns.
    m_query->prepare(
            QStringLiteral("SELECT term, documents FROM %1 WHERE term >= :term AND col = '*'")
                    .arg(table));
}

SqliteIndexTermIterator::~SqliteIndexTermIterator()
{
    delete m_query;
}

void SqliteIndexTermIterator::find(const QString &term)
{
    // No term is current until next() is called.
    m_currentTerm = QString();
    m_frequency = 0;
    m_query->bindValue(":term", term);
    m_query->exec();
}

bool SqliteIndexTermIterator::next()
{
    if (m_query->hasActiveQuery() && m_query->next()) {
        m_currentTerm = m_query->value(0).toString();
        m_frequency = m_query->value(1).toInt();
        return true;
    }
    // Past the last row the accessors give a null term and 0.
    m_currentTerm = QString();
    m_frequency = 0;
    return false;
}
