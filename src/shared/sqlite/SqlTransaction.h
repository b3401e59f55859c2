#pragma once

#include "shared/sqlite/SqliteDatabase.h"

// The scope of one transaction level: begun at construction, ended at the end
// of the scope (also when it is left by an exception). end() ends it early and
// tells whether the changes were committed.
class SqlTransaction
{
public:
    explicit SqlTransaction(SqliteDatabase::Pointer database);
    ~SqlTransaction();

    SqlTransaction(const SqlTransaction &) = delete;
    SqlTransaction &operator=(const SqlTransaction &) = delete;

    void rollback();
    // False when the outermost level rolled back or its COMMIT failed.
    bool end();

private:
    SqliteDatabase::Pointer m_database;
    bool m_ended = false;
};
