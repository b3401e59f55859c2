/*
 * Wraps one sqlite3_backup handle: the constructor starts the copy, step() moves pages, and
 * finish() or the destructor releases the handle. A null handle covers both a backup that never
 * started and one already finished, and the methods test for it before calling SQLite.
 */
#include "SqliteOnlineBackup.h"

#include <sqlite3.h>

SqliteOnlineBackup::SqliteOnlineBackup(SqliteDatabase::Pointer source,
                                       SqliteDatabase::Pointer target)
    : m_source(std::move(source))
    , m_target(std::move(target))
{
    if (m_source && m_target && m_source->sqliteDatabaseHandle()
        && m_target->sqliteDatabaseHandle())
        m_backup = sqlite3_backup_init(m_target->sqliteDatabaseHandle(), "main",
                                       m_source->sqliteDatabaseHandle(), "main");
}

SqliteOnlineBackup::~SqliteOnlineBackup()
{
    finish();
}

SqliteOnlineBackup::StepResult SqliteOnlineBackup::step(int pages)
{
    if (!m_backup)
        return Failed;
    switch (sqlite3_backup_step(m_backup, pages)) {
    case SQLITE_OK:
        return Ok;
    case SQLITE_DONE:
        return Done;
    // The copy stays open after Busy, so the same step can be tried again.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Busy;
    default:
        return Failed;
    }
}

int SqliteOnlineBackup::pageCount() const
{
    return m_backup ? sqlite3_backup_pagecount(m_backup) : 0;
}

int SqliteOnlineBackup::remaining() const
{
    return m_backup ? sqlite3_backup_remaining(m_backup) : 0;
}

bool SqliteOnlineBackup::finish()
{
    if (!m_backup)
        return false;
    const int result = sqlite3_backup_finish(m_backup);
    // Cleared so that the destructor's own finish() does not release the handle twice.
    m_backup = nullptr;
    return result == SQLITE_OK;
}
