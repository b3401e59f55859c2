#pragma once

#include "shared/sqlite/SqliteQuery.h"

#include <optional>

class SqlErrorHandler;

// A statement whose failed preparations and executions are reported in one
// place: a detailed report in the log (secrets masked), then the owner's
// error handler. errorType() classifies the failure for the user.
class SqlQuery : public SqliteQuery
{
public:
    enum ErrorType {
        NoError = 0,
        SyntaxError = 1,
        ReadOnlyError = 2,
        AlreadyOpenError = 3,
        CorruptError = 4,
        ConstraintError = 5,
        DiskWriteError = 6,
        DiskFullError = 7,
        MissingTableOrColumnError = 8,
        AlreadyExistsError = 9,
        UnknownError = 10,
    };

    SqlQuery(SqliteDatabase::Pointer database, SqlErrorHandler *handler);
    ~SqlQuery() override;

    bool prepare(const QString &sql) override;
    bool exec() override;
    using SqliteQuery::exec;

    bool hadError() const { return m_hadError; }
    ErrorType errorType() const;
    static QString errorString(ErrorType type);
    SqlErrorHandler *errorHandler() const { return m_errorHandler; }
    void setAssertOnErrors(bool assertOnErrors) { m_assertOnErrors = assertOnErrors; }
    bool assertOnErrors() const { return m_assertOnErrors; }

    virtual void handleError();
    void checkForIndexUsage(const QString &sql);
    // Whether the query plan of the last execution used an index; empty
    // when no plan was examined.
    std::optional<bool> lastIndexUsage() const { return m_lastIndexUsage; }

    // The failure report, with the values of secret bindings masked.
    QString errorReport() const;
    static bool isSecretBinding(const QString &sql, const QString &placeholder);

    static bool m_debugSetup;
    static bool m_checkForIndexUsage;

private:
    bool m_assertOnErrors = true;
    bool m_hadError = false;
    std::optional<bool> m_lastIndexUsage;
    SqlErrorHandler *m_errorHandler;
};
