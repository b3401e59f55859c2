#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QStringList>

#include <sqlite3.h>

// Records the statements SQLite runs on a connection, so tests can count the
// BEGIN and COMMIT that really reach the engine.
class StatementTrace
{
public:
    explicit StatementTrace(SqliteDatabase::Pointer database)
        : m_database(database)
    {
        sqlite3_trace_v2(database->sqliteDatabaseHandle(), SQLITE_TRACE_STMT, &StatementTrace::callback, this);
    }

    ~StatementTrace() { sqlite3_trace_v2(m_database->sqliteDatabaseHandle(), 0, nullptr, nullptr); }

    StatementTrace(const StatementTrace &) = delete;
    StatementTrace &operator=(const StatementTrace &) = delete;

    QStringList statements;

private:
    static int callback(unsigned, void *context, void *statement, void *)
    {
        auto *trace = static_cast<StatementTrace *>(context);
        trace->statements.append(QString::fromUtf8(sqlite3_sql(static_cast<sqlite3_stmt *>(statement))));
        return 0;
    }

    SqliteDatabase::Pointer m_database;
};
