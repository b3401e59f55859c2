#pragma once

#include <QFlags>
#include <QString>
#include <QStringList>
#include <QVector>

#include "shared/sqlite/ExceptionBase.h"
#include "shared/sqlite/SqliteDatabase.h"

// Changes a table's column set by rebuilding it: reads the definition
// (columns with their flags, compound key, foreign keys, named indexes), lets
// the caller edit it, then copies the rows into a new table put in the old
// one's place, keeping its AUTOINCREMENT counter. Opens no transaction: the
// caller's rollback undoes a failure part-way.
class SqliteTableSchemaModifier
{
public:
    enum ColumnFlag { NotNull = 1, Unique = 2, PrimaryKey = 4, AutoIncrement = 8 };
    Q_DECLARE_FLAGS(ColumnFlags, ColumnFlag)

    struct ColumnDescriptor
    {
        QString name;
        QString oldName; // the column that fills it; empty for an inserted one
        QString type;
        ColumnFlags flags;
        QString defaultValue; // the expression that fills an inserted column
        int primaryKeyIndex = 0;
    };

    struct ForeignKey
    {
        QString column;
        QString referencedTable;
        QString referencedColumn;
    };

    struct Index
    {
        QString name;
        QString table;
        QStringList columns;
    };

    struct Schema
    {
        QVector<ColumnDescriptor> columns;
        QVector<ForeignKey> foreignKeys;
        QVector<Index> indexes;
    };

    class ModifyException : public ExceptionBase
    {
    public:
        explicit ModifyException(const QString &message)
            : ExceptionBase(message)
        { }
    };

    SqliteTableSchemaModifier() = default;
    virtual ~SqliteTableSchemaModifier();

    SqliteTableSchemaModifier(const SqliteTableSchemaModifier &) = delete;
    SqliteTableSchemaModifier &operator=(const SqliteTableSchemaModifier &) = delete;

    void begin(SqliteDatabase::Pointer database, const QString &table);
    void finish();
    void abort();

    int indexOf(const QString &name) const;
    bool hasColumn(const QString &name) const { return indexOf(name) >= 0; }
    ColumnFlags columnFlags(const QString &name) const;

    void changeColumnFlags(const QString &name, ColumnFlags flags);
    void changeColumnType(const QString &name, const QString &type);
    void insertColumn(int position, const QString &name, const QString &type, ColumnFlags flags,
                      const QString &defaultValue);
    void insertColumnAfter(const QString &anchor, const QString &name, const QString &type,
                           ColumnFlags flags, const QString &defaultValue);
    void removeColumn(const QString &name);
    void renameColumn(const QString &oldName, const QString &newName);
    void addForeignKey(const ForeignKey &key);

    static QString attributesToString(ColumnFlags flags);
    static ColumnFlags stringToAttributes(const QString &text);
    static bool hasCompoundPrimaryKey(const QVector<ColumnDescriptor> &columns);
    static QStringList getCompoundPrimaryKeyColumns(const QString &createSql);
    static ColumnFlags extractExtraFlags(const QString &createSql, const QString &column);
    static QString writeCompoundPrimaryKey(const QVector<ColumnDescriptor> &columns);
    static QString writeSchema(const QVector<ColumnDescriptor> &columns,
                               const QVector<ForeignKey> &foreignKeys);
    static int findMatchingBrace(const QString &text, int start, QChar open, QChar close);
    // Leaves exactly one autoincrement counter row for the table, holding
    // the value (a rebuilt table starts its counter over).
    static void restoreAutoIncrementValue(SqliteDatabase::Pointer database, const QString &table,
                                          qint64 value);
    static void debugPrintSchema(const QVector<ColumnDescriptor> &) { }

private:
    Schema readSchema();
    void copyData(const QString &newTable);
    void reset();

    QVector<ColumnDescriptor> m_originalColumns;
    QVector<ColumnDescriptor> m_columns;
    QVector<ForeignKey> m_foreignKeys;
    QVector<Index> m_indexes;
    QString m_tableName;
    SqliteDatabase::Pointer m_database;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SqliteTableSchemaModifier::ColumnFlags)
