#pragma once

#include "shared/sqlite/ExceptionBase.h"
#include "shared/sqlite/SqlQuery.h"

// A statement whose failures are thrown instead of reported, for code that
// aborts a whole sequence of statements at the first failure.
class ExceptionSqlQuery : public SqlQuery
{
public:
    class Exception : public ExceptionBase
    {
    public:
        QString query;
    };

    explicit ExceptionSqlQuery(SqliteDatabase::Pointer database);

    void handleError() override;
};
