#include "ExceptionSqlQuery.h"

ExceptionSqlQuery::ExceptionSqlQuery(SqliteDatabase::Pointer database)
    : SqlQuery(std::move(database), nullptr)
{
}

void ExceptionSqlQuery::handleError()
{
    Exception exception;
    exception.query = currentQuery();
    exception.setError(database()->errorText());
    throw exception;
}
