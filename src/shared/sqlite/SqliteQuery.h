#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QString>
#include <QVariant>
#include <QVector>

struct sqlite3_stmt;

// One prepared statement on a connection: binds values by name or position,
// executes, steps through the rows and converts columns to variants. Misuse
// and SQLite failures are logged; nothing is thrown.
class SqliteQuery
{
public:
    explicit SqliteQuery(SqliteDatabase::Pointer database);
    virtual ~SqliteQuery();

    SqliteQuery(const SqliteQuery &) = delete;
    SqliteQuery &operator=(const SqliteQuery &) = delete;

    virtual bool prepare(const QString &sql);
    bool finish();
    static bool isAutoTransactionQuery(const QString &sql);

    bool bindValue(const QString &name, const QVariant &value);
    bool bindValue(const char *name, const QVariant &value);
    bool bindValue(int position, const QVariant &value);
    bool reset();

    virtual bool exec();
    bool exec(const QString &sql);
    // The first call after exec() returns the row exec() stepped to.
    bool next();
    QVariant value(int column) const;

    bool hasResult() const { return m_state == Positioned; }
    bool hasActiveQuery() const;
    int columnCount() const;
    QString columnName(int column) const;
    QString currentQuery() const { return m_sql; }
    int lastResultCode() const { return m_lastResult; }

    int boundVariableCount() const;
    QString boundVariableName(int position) const;
    QVariant boundValue(int position) const;

    sqlite3_stmt *preparedStatement() const { return m_statement; }
    SqliteDatabase::Pointer database() const { return m_database; }

private:
    enum State { NoStatement = 0, Prepared = 1, Executed = 2, Positioned = 3 };

    bool makeBindable();
    bool bindAt(int index, const QVariant &value);
    void finalizeStatement();

    SqliteDatabase::Pointer m_database;
    State m_state = NoStatement;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    int m_lastResult = 0;
    int m_pendingStepResult = -1;
    QVector<QVariant> m_boundValues;
    bool m_autoTransaction = false;
};
