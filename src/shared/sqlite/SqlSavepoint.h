#pragma once

#include "shared/sqlite/SqlTransaction.h"

// A step inside the current transaction (or a transaction of its own) that
// can be undone alone: rollback() takes back what ran since construction and
// keeps the rest of the transaction. Used where old rows are replaced by new
// ones, so a refused insert never leaves the old rows deleted.
class SqlSavepoint
{
public:
    explicit SqlSavepoint(SqliteDatabase::Pointer database);
    ~SqlSavepoint();

    SqlSavepoint(const SqlSavepoint &) = delete;
    SqlSavepoint &operator=(const SqlSavepoint &) = delete;

    void rollback();

private:
    bool exec(const QString &statement);

    SqliteDatabase::Pointer m_database;
    SqlTransaction m_transaction;
    QString m_name;
    bool m_begun = false;
};
