#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <vector>

struct sqlite3_stmt;
struct sqlite3_mutex;

// Values of result rows copied out of their statement as they are stored,
// made into variants later and on any thread: a Reader's value() is what
// SqliteQuery::value() gives for the column. Reading rows this way leaves
// the making of strings and variants to other threads.
class SqliteStoredValues
{
public:
    int size() const { return int(m_kinds.size()); }
    bool isNull(int index) const { return m_kinds[size_t(index)] == Null; }
    void reserve(int values, int bytes);

    // Reads the values in their order, each once: value() is what
    // SqliteQuery::value() gave for its column.
    class Reader
    {
    public:
        explicit Reader(const SqliteStoredValues &values)
            : m_values(values)
        { }
        bool atEnd() const { return m_at >= m_values.m_kinds.size(); }
        bool isNull() const { return m_values.m_kinds[m_at] == Null; }
        QVariant value() const;
        void next();

    private:
        const SqliteStoredValues &m_values;
        size_t m_at = 0;
        // The entry of the value at m_at, if its kind has one.
        size_t m_entry = 0;
    };

private:
    friend class SqliteQuery;

    enum Kind : quint8 { Null, Integer, Real, Latin1Text, Utf16Text, Blob, NullBlob };
    // Most columns of a wide row are NULL: such a value is its kind alone,
    // and only the others take an entry.
    static bool hasEntry(Kind kind) { return kind != Null && kind != NullBlob; }
    struct Entry
    {
        // The number, or where the bytes start in m_bytes.
        union {
            qint64 integer;
            double real;
            qint64 offset;
        };
        int size;
    };
    static QVariant variant(Kind kind, const char *bytes, int size, qint64 integer, double real);

    std::vector<Kind> m_kinds;
    std::vector<Entry> m_entries;
    QByteArray m_bytes;
};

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
    // Appends the column's value, as value() would give it, to values.
    void copyValue(int column, SqliteStoredValues *values) const;
    // Appends count columns from first on, as copyValue() does each.
    void copyValues(int first, int count, SqliteStoredValues *values) const;
    // What value(column).toInt() and value(column).toString() give, without
    // the variant.
    int intValue(int column) const;
    QString stringValue(int column) const;
    // What value(column).toBool() gives; the stored forms of a flag (the
    // words, 0 and 1, NULL) without the variant.
    bool boolValue(int column) const;
    // The bytes of a column stored as plain ASCII text (no NUL), valid until
    // the next step; false for any other value, which value() reads.
    bool asciiText(int column, const char **bytes, int *size) const;
    // The column's value as bytes that two values share exactly when SQL's
    // "=" (binary collation) finds them equal, to join rows in memory; a null
    // array for NULL, which equals nothing.
    QByteArray equalityKey(int column) const;

    // Holds the connection's lock while a row's columns are read, so that
    // each column read does not take and give it back on its own.
    class RowLock
    {
    public:
        explicit RowLock(const SqliteQuery &query);
        ~RowLock();
        RowLock(const RowLock &) = delete;
        RowLock &operator=(const RowLock &) = delete;

    private:
        const SqliteQuery &m_query;
        sqlite3_mutex *m_mutex;
    };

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
    // Whether the query holds its statement, or will prepare it again at its
    // next use (its connection closed meanwhile): false after a failed prepare.
    bool isPrepared() const { return m_statement || m_finalizedAtClose; }
    SqliteDatabase::Pointer database() const { return m_database; }

private:
    // Finalises the statements of the queries still alive at its close.
    friend class SqliteDatabase;

    enum State { NoStatement = 0, Prepared = 1, Executed = 2, Positioned = 3 };

    bool makeBindable();
    void resetAfterFailedStep();
    static bool isWriteRefused(int result);
    bool bindAt(int index, const QVariant &value);
    // At the connection's close nothing is reported (its lock is held then,
    // with the list of queries), and the query keeps its text and bound
    // values to prepare its statement again when it is next used.
    void finalizeStatement(bool closing = false);
    bool prepareAgainAfterClose();
    static bool isPlainAscii(const unsigned char *bytes, int size);
    // The column as stored; for texts, the bytes value() makes its string of.
    SqliteStoredValues::Kind readColumn(int column, const char **bytes, int *size,
                                        qint64 *integer, double *real) const;
    // The same, and the copy, for a caller that holds the connection's lock.
    SqliteStoredValues::Kind readLockedColumn(int column, const char **bytes, int *size,
                                              qint64 *integer, double *real) const;
    void copyLockedValue(int column, SqliteStoredValues *values) const;
    struct ColumnValue
    {
        SqliteStoredValues::Kind kind = SqliteStoredValues::Null;
        const char *bytes = nullptr;
        int size = 0;
        qint64 integer = 0;
        double real = 0;
        QVariant variant() const;
    };
    ColumnValue readColumn(int column) const;

    SqliteDatabase::Pointer m_database;
    // Row locks this query's thread holds: a column read under one takes
    // no lock of its own.
    mutable int m_heldRowLocks = 0;
    State m_state = NoStatement;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    int m_lastResult = 0;
    int m_pendingStepResult = -1;
    QVector<QVariant> m_boundValues;
    bool m_autoTransaction = false;
    bool m_finalizedAtClose = false;
};
