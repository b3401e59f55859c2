#pragma once

#include "shared/sqlite/SqliteDatabase.h"

struct sqlite3_backup;

// SQLite's online backup of one open connection's main database into
// another's, copied a number of pages at a time while the source stays in use.
class SqliteOnlineBackup
{
public:
    enum StepResult { Ok, Done, Busy, Failed };

    SqliteOnlineBackup(SqliteDatabase::Pointer source, SqliteDatabase::Pointer target);
    ~SqliteOnlineBackup();

    SqliteOnlineBackup(const SqliteOnlineBackup &) = delete;
    SqliteOnlineBackup &operator=(const SqliteOnlineBackup &) = delete;

    // False when SQLite could not start the backup.
    bool isValid() const { return m_backup != nullptr; }
    StepResult step(int pages);
    int pageCount() const;
    int remaining() const;
    // False when SQLite reports an error for the backup as a whole (a step
    // that failed, or the target could not be written).
    bool finish();

private:
    SqliteDatabase::Pointer m_source;
    SqliteDatabase::Pointer m_target;
    sqlite3_backup *m_backup = nullptr;
};
