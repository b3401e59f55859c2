#pragma once

#include "shared/sqlite/ExceptionSqlQuery.h"

// The query of upgrade steps and repair passes: a failure throws, and every
// statement that changed rows is logged with its row count and bound values,
// so the log of a run shows exactly what it changed.
class ExceptionSqlQueryToLog : public ExceptionSqlQuery
{
public:
    explicit ExceptionSqlQueryToLog(SqliteDatabase::Pointer database);

    // A statement that does not compile is thrown with its own text: the
    // query layer keeps the previous statement as the current one.
    bool prepare(const QString &sql) override;
    bool exec() override;
    using ExceptionSqlQuery::exec;
};
