/*
 * Wraps the throwing query so that failed statements carry their text and row-changing ones are
 * logged after they ran.
 */
#include "ExceptionSqlQueryToLog.h"

#include "shared/log/ApplicationLog.h"

ExceptionSqlQueryToLog::ExceptionSqlQueryToLog(SqliteDatabase::Pointer database)
    : ExceptionSqlQuery(std::move(database))
{ }

bool ExceptionSqlQueryToLog::prepare(const QString &sql)
{
    try {
        return ExceptionSqlQuery::prepare(sql);
    } catch (Exception &exception) {
        exception.query = sql;
        // A bare throw passes on the same exception object, keeping its derived type and the text
        // just set.
        throw;
    }
}

bool ExceptionSqlQueryToLog::exec()
{
    const bool result = ExceptionSqlQuery::exec();
    const int rows = database()->lastQueryRowsModified();
    // Statements that changed nothing return here and leave no log entry.
    if (rows < 1)
        return result;
    LOG << "query" << currentQuery() << "modified" << rows << "rows";
    const int count = boundVariableCount();
    for (int position = 0; position < count; ++position) {
        const QString value = isSecretBinding(currentQuery(), boundVariableName(position))
                ? QStringLiteral("<hidden>")
                : boundValue(position).toString();
        LOG << "boundValue[" << position << "] = " << value;
    }
    return result;
}
