/*
 * Joins two timer signals to the database's transaction depth: updateScheduled adds a level and
 * update takes it off, so the two must come in pairs.
 */
#include "SqliteAutoCommitTimer.h"

#include "shared/sqlite/SqliteDatabase.h"

SqliteAutoCommitTimer::SqliteAutoCommitTimer(SqliteDatabase *database)
    : m_database(database)
{
    setMinimumDelay(100);
    setMaximumDelay(2000);
    connect(this, &UpdateTimer::updateScheduled, this, &SqliteAutoCommitTimer::beginAutoCommit);
    connect(this, &UpdateTimer::update, this, &SqliteAutoCommitTimer::autocommit);
}

void SqliteAutoCommitTimer::beginAutoCommit()
{
    m_database->startTransaction();
}

void SqliteAutoCommitTimer::autocommit()
{
    m_database->endTransaction();
}

#include "moc_SqliteAutoCommitTimer.cpp"
