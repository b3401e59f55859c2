/*
 * Holds an editable picture of one table between begin() and finish(). begin() reads the live
 * definition into lists, the edit methods change only those lists, and finish() writes them out as
 * a new table, fills it and swaps it in. Each column's oldName ties it to the column that supplies
 * its data, so renamed and moved columns still find their values. A non-empty m_tableName marks a
 * session in progress, to be ended with finish() or abort(). The static helpers convert between
 * SQL text and flags and keep no state.
 */
#include "SqliteTableSchemaModifier.h"

#include <QRegExp>

#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/ExceptionSqlQuery.h"
#include "shared/sqlite/SqliteUtils.h"

namespace {

const QString primaryKeyKeyword = QStringLiteral("PRIMARY KEY");

// Pairs a flag with its SQL spelling. One table serves both attributesToString() and
// stringToAttributes(), so the two directions agree.
struct FlagKeyword
{
    SqliteTableSchemaModifier::ColumnFlag flag;
    const char *keyword;
};

// The order in which a column definition writes its keywords.
const FlagKeyword flagKeywords[] = {
        {SqliteTableSchemaModifier::PrimaryKey, "PRIMARY KEY"},
        {SqliteTableSchemaModifier::NotNull, "NOT NULL"},
        {SqliteTableSchemaModifier::Unique, "UNIQUE"},
        {SqliteTableSchemaModifier::AutoIncrement, "AUTOINCREMENT"},
};

QVariant columnValue(const SqliteQuery &query, const QString &name)
{
    for (int column = 0; column < query.columnCount(); ++column) {
        if (query.columnName(column).compare(name, Qt::CaseInsensitive) == 0)
            return query.value(column);
    }
    return QVariant();
}

} // namespace

// A name still set means the session was not ended; the edits are dropped, and nothing is written
// to the table here.
SqliteTableSchemaModifier::~SqliteTableSchemaModifier()
{
    if (!m_tableName.isEmpty())
        LOG << "SQLiteTableSchemaModifier destroyed before changes were saved";
}

void SqliteTableSchemaModifier::begin(SqliteDatabase::Pointer database, const QString &table)
{
    m_tableName = table;
    m_database = database;
    // readSchema() works from m_tableName and m_database, so both must be set by now. The lists it
    // fills replace whatever an earlier session left.
    const Schema schema = readSchema();
    m_originalColumns = schema.columns;
    m_columns = schema.columns;
    m_foreignKeys = schema.foreignKeys;
    m_indexes = schema.indexes;
}

SqliteTableSchemaModifier::Schema SqliteTableSchemaModifier::readSchema()
{
    Schema schema;
    ExceptionSqlQuery query(m_database);
    // The table's own row: an index row carries the same tbl_name.
    query.prepare(QStringLiteral(
            "SELECT sql FROM sqlite_master WHERE tbl_name = :tableName AND type = 'table'"));
    query.bindValue(":tableName", m_tableName);
    query.exec();
    const QString createSql = query.next() ? query.value(0).toString() : QString();
    const QStringList compoundKey = getCompoundPrimaryKeyColumns(createSql);

    query.exec(QStringLiteral("PRAGMA TABLE_INFO(%1)").arg(m_tableName));
    while (query.next()) {
        ColumnDescriptor column;
        column.name = columnValue(query, QStringLiteral("name")).toString();
        // Equal at first; renameColumn() later changes name alone.
        column.oldName = column.name;
        column.type = columnValue(query, QStringLiteral("type")).toString();
        if (columnValue(query, QStringLiteral("notnull")).toInt() != 0)
            column.flags |= NotNull;
        // SQLite reports 0 for a column outside the key. Only membership is taken from here; the
        // order within the key comes from compoundKey.
        if (columnValue(query, QStringLiteral("pk")).toInt() != 0)
            column.flags |= PrimaryKey;
        column.flags |= extractExtraFlags(createSql, column.name);
        // With PRIMARY KEY(b,a), b gets 0 and a gets 1. A column not found in the list gives -1,
        // which is raised to 0.
        column.primaryKeyIndex = qMax(0, compoundKey.indexOf(column.name));
        schema.columns.append(column);
    }

    query.exec(QStringLiteral("PRAGMA foreign_key_list(%1)").arg(m_tableName));
    while (query.next()) {
        schema.foreignKeys.append({columnValue(query, QStringLiteral("from")).toString(),
                                   columnValue(query, QStringLiteral("table")).toString(),
                                   columnValue(query, QStringLiteral("to")).toString()});
    }

    query.exec(QStringLiteral("PRAGMA index_list(%1)").arg(m_tableName));
    while (query.next()) {
        const QString name = columnValue(query, QStringLiteral("name")).toString();
        // SQLite makes these indexes itself for UNIQUE and PRIMARY KEY constraints. The new table
        // gets its own from its definition, and CREATE INDEX refuses names with this prefix.
        if (name.startsWith(QLatin1String("sqlite_")))
            continue;
        Index index {name, m_tableName, {}};
        // A second query, because running this on the outer one would end the walk through the
        // index list.
        ExceptionSqlQuery columns(m_database);
        columns.exec(QStringLiteral("PRAGMA index_info(%1)").arg(name));
        while (columns.next())
            index.columns.append(columnValue(columns, QStringLiteral("name")).toString());
        schema.indexes.append(index);
    }
    return schema;
}

// The order matters: rows are copied while the old table still exists, the counter is read before
// DROP TABLE deletes it, and the indexes come last because their names stay taken until the old
// table is gone.
void SqliteTableSchemaModifier::finish()
{
    // Docs is rebuilt as NewDocs. That name must be free, or CREATE TABLE fails.
    const QString newTable = QStringLiteral("New%1").arg(m_tableName);
    ExceptionSqlQuery query(m_database);
    query.exec(QStringLiteral("CREATE TABLE %1 (%2)")
                       .arg(newTable, writeSchema(m_columns, m_foreignKeys)));
    copyData(newTable);

    bool autoIncrement = false;
    for (const ColumnDescriptor &column : qAsConst(m_columns))
        autoIncrement = autoIncrement || column.flags.testFlag(AutoIncrement);
    // Stays -1 when there is no counter to restore, as for a table that has never had a row
    // inserted.
    qint64 sequence = -1;
    // SQLITE_SEQUENCE exists only once some AUTOINCREMENT table has been created; the CREATE TABLE
    // above has seen to that, even if the flag is new to this table.
    if (autoIncrement) {
        query.exec(QStringLiteral("SELECT seq FROM SQLITE_SEQUENCE WHERE name = '%1'")
                           .arg(m_tableName));
        if (query.next())
            sequence = query.value(0).toLongLong();
        else
            LOG << "Unable to save auto-increment value from table" << m_tableName;
        // Ends the read first, since SQLite won't drop a table while a SELECT is still open on the
        // connection.
        query.finish();
    }

    query.exec(QStringLiteral("DROP TABLE %1").arg(m_tableName));
    query.exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(newTable, m_tableName));
    // Copying advances the new counter only to the highest key copied. If the old counter stood at
    // 12 and the highest remaining row is 9, the next key would be 10 instead of 13, reusing a
    // deleted row's key.
    if (autoIncrement && sequence >= 0)
        restoreAutoIncrementValue(m_database, m_tableName, sequence);
    for (const Index &index : qAsConst(m_indexes))
        query.exec(QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                           .arg(index.name, index.table, index.columns.join(QLatin1Char(','))));
    reset();
}

// The INSERT names no columns, so the SELECT must follow the order of m_columns, as writeSchema()
// does. Columns a, b renamed to c, and an inserted d with default 0 give SELECT a, b, 0.
void SqliteTableSchemaModifier::copyData(const QString &newTable)
{
    QStringList sources;
    for (const ColumnDescriptor &column : qAsConst(m_columns))
        sources.append(column.oldName.isEmpty() ? column.defaultValue : column.oldName);
    const QString select = QStringLiteral("SELECT ") + sources.join(QStringLiteral(", "))
            + QStringLiteral(" FROM %1").arg(m_tableName);
    ExceptionSqlQuery query(m_database);
    query.exec(QStringLiteral("INSERT INTO %1 %2").arg(newTable, select));
}

// Edits live only in memory until finish(), so forgetting them is enough.
void SqliteTableSchemaModifier::abort()
{
    reset();
}

// Ends the session: the empty name keeps the destructor quiet, and the database reference is let
// go. m_foreignKeys and m_indexes keep their contents until the next begin() overwrites them.
void SqliteTableSchemaModifier::reset()
{
    m_tableName.clear();
    m_database.reset();
    m_originalColumns.clear();
    m_columns.clear();
}

// Matches the current name exactly, including case, so a renamed column is found only under its
// new name.
int SqliteTableSchemaModifier::indexOf(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns.at(i).name == name)
            return i;
    }
    return -1;
}

SqliteTableSchemaModifier::ColumnFlags
SqliteTableSchemaModifier::columnFlags(const QString &name) const
{
    const int index = indexOf(name);
    if (index < 0)
        throw ModifyException(QStringLiteral("Could not find column ") + name
                              + QStringLiteral(" to fetch flags"));
    return m_columns.at(index).flags;
}

// Replaces the whole set. To add one flag, combine it with the result of columnFlags().
void SqliteTableSchemaModifier::changeColumnFlags(const QString &name, ColumnFlags flags)
{
    const int index = indexOf(name);
    if (index < 0)
        throw ModifyException(
                QStringLiteral("Could not change column flags for non-existent column ") + name);
    m_columns[index].flags = flags;
}

void SqliteTableSchemaModifier::changeColumnType(const QString &name, const QString &type)
{
    const int index = indexOf(name);
    if (index < 0)
        throw ModifyException(QStringLiteral("Could not find column ") + name
                              + QStringLiteral(" to change type"));
    m_columns[index].type = type;
}

// oldName stays empty, which tells copyData() to fill the column from defaultValue. The position
// must lie between 0 and the number of columns.
void SqliteTableSchemaModifier::insertColumn(int position, const QString &name, const QString &type,
                                             ColumnFlags flags, const QString &defaultValue)
{
    ColumnDescriptor column;
    column.name = name;
    column.type = type;
    column.flags = flags;
    column.defaultValue = defaultValue;
    // No place in the key yet; if the column is flagged PrimaryKey in a compound key,
    // writeCompoundPrimaryKey() finds it one.
    column.primaryKeyIndex = -1;
    m_columns.insert(position, column);
}

void SqliteTableSchemaModifier::insertColumnAfter(const QString &anchor, const QString &name,
                                                  const QString &type, ColumnFlags flags,
                                                  const QString &defaultValue)
{
    const int index = indexOf(anchor);
    if (index < 0)
        throw ModifyException(QStringLiteral("Could not find column ") + anchor
                              + QStringLiteral(" to rename to ") + name);
    // A last-place anchor gives the list's size, which appends.
    insertColumn(index + 1, name, type, flags, defaultValue);
}

void SqliteTableSchemaModifier::removeColumn(const QString &name)
{
    const int index = indexOf(name);
    if (index < 0)
        throw ModifyException(QStringLiteral("Could not find column ") + name
                              + QStringLiteral(" to remove"));
    // The column now misses from both the new table and the SELECT, so its data goes with the old
    // table.
    m_columns.remove(index);
}

void SqliteTableSchemaModifier::renameColumn(const QString &oldName, const QString &newName)
{
    const int index = indexOf(oldName);
    if (index < 0)
        throw ModifyException(QStringLiteral("Could not find old column ") + oldName
                              + QStringLiteral(" to rename"));
    // oldName is left alone: after a is renamed to b and then to c, the data is still read from a.
    m_columns[index].name = newName;
}

void SqliteTableSchemaModifier::addForeignKey(const ForeignKey &key)
{
    m_foreignKeys.append(key);
}

// NotNull with Unique gives "NOT NULL UNIQUE". No flags give an empty string, which writeSchema()
// checks for before adding a space.
QString SqliteTableSchemaModifier::attributesToString(ColumnFlags flags)
{
    QStringList keywords;
    for (const FlagKeyword &entry : flagKeywords) {
        if (flags.testFlag(entry.flag))
            keywords.append(QString::fromLatin1(entry.keyword));
    }
    return keywords.join(QLatin1Char(' '));
}

// Finds the keywords anywhere in the text but only in capitals, unlike extractExtraFlags(), which
// ignores case.
SqliteTableSchemaModifier::ColumnFlags
SqliteTableSchemaModifier::stringToAttributes(const QString &text)
{
    ColumnFlags flags;
    for (const FlagKeyword &entry : flagKeywords) {
        if (text.contains(QLatin1String(entry.keyword)))
            flags |= entry.flag;
    }
    return flags;
}

// A single key column keeps its keyword inline, as AUTOINCREMENT requires; two or more need a
// clause of their own.
bool SqliteTableSchemaModifier::hasCompoundPrimaryKey(const QVector<ColumnDescriptor> &columns)
{
    int keyColumns = 0;
    for (const ColumnDescriptor &column : columns) {
        if (column.flags.testFlag(PrimaryKey))
            ++keyColumns;
    }
    return keyColumns > 1;
}

// Reads the form that writeCompoundPrimaryKey() writes, with no space before the bracket or after
// the commas: PRIMARY KEY(b,a) gives b, a. An inline key has no bracket there and gives an empty
// list.
QStringList SqliteTableSchemaModifier::getCompoundPrimaryKeyColumns(const QString &createSql)
{
    QRegExp expression(QStringLiteral("%1\\((.*)\\)").arg(primaryKeyKeyword), Qt::CaseSensitive);
    // Stops at the first closing bracket; a greedy match would run on into a FOREIGN KEY clause
    // that follows.
    expression.setMinimal(true);
    if (expression.indexIn(createSql) < 0)
        return QStringList();
    return expression.cap(1).split(QLatin1Char(','));
}

// Cuts the text inside the table's brackets at commas and reads the keywords after the column's
// name. In (id INTEGER, t TEXT UNIQUE), t gives Unique. Without a match it logs and returns no
// flags.
SqliteTableSchemaModifier::ColumnFlags
SqliteTableSchemaModifier::extractExtraFlags(const QString &createSql, const QString &column)
{
    const int open = createSql.indexOf(QLatin1Char('('));
    // Nested pairs, as in VARCHAR(10), are stepped over, so this is the bracket that closes the
    // column list.
    const int close = open < 0
            ? -1
            : findMatchingBrace(createSql, open, QLatin1Char('('), QLatin1Char(')'));
    if (open < 0 || close < 0)
        return ColumnFlags();
    const QStringList parts = createSql.mid(open + 1, close - open - 1).split(QLatin1Char(','));
    for (const QString &part : parts) {
        const QString definition = part.trimmed();
        if (!definition.startsWith(column))
            continue;
        const QString rest = definition.mid(column.size());
        ColumnFlags flags;
        if (rest.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive))
            flags |= AutoIncrement;
        if (rest.contains(QLatin1String("UNIQUE"), Qt::CaseInsensitive))
            flags |= Unique;
        if (rest.contains(QLatin1String("NOT NULL"), Qt::CaseInsensitive))
            flags |= NotNull;
        if (rest.contains(primaryKeyKeyword, Qt::CaseInsensitive))
            flags |= PrimaryKey;
        return flags;
    }
    LOG << "Could not find extra attributes for column" << column;
    return ColumnFlags();
}

// Writes the key in its own order, not that of the columns: a with place 1 and b with place 0 give
// PRIMARY KEY(b,a).
QString SqliteTableSchemaModifier::writeCompoundPrimaryKey(const QVector<ColumnDescriptor> &columns)
{
    QVector<const ColumnDescriptor *> keyColumns;
    for (const ColumnDescriptor &column : columns) {
        if (column.flags.testFlag(PrimaryKey))
            keyColumns.append(&column);
    }
    QStringList names;
    // One slot for each key column; an empty string marks it as free.
    for (int i = 0; i < keyColumns.size(); ++i)
        names.append(QString());
    // A key clause the reader could not parse gives every column position 0:
    // those fill the free places, so the key still covers all of them.
    QVector<const ColumnDescriptor *> unplaced;
    for (const ColumnDescriptor *column : qAsConst(keyColumns)) {
        const int position = column->primaryKeyIndex;
        // A place that is negative, out of range or taken leaves the column to the second pass.
        // With a at 0, b at 1 and an inserted c at -1, c ends up in slot 2.
        if (position >= 0 && position < names.size() && names.at(position).isEmpty())
            names[position] = column->name;
        else
            unplaced.append(column);
    }
    for (const ColumnDescriptor *column : qAsConst(unplaced)) {
        const int free = names.indexOf(QString());
        if (free >= 0)
            names[free] = column->name;
    }
    return QStringLiteral("PRIMARY KEY(%1)").arg(names.join(QLatin1Char(',')));
}

// Builds the text between the brackets of CREATE TABLE. Table-level clauses must follow the last
// column, so the compound key and the foreign keys are added after the join.
QString SqliteTableSchemaModifier::writeSchema(const QVector<ColumnDescriptor> &columns,
                                               const QVector<ForeignKey> &foreignKeys)
{
    const bool compound = hasCompoundPrimaryKey(columns);
    QStringList definitions;
    for (const ColumnDescriptor &column : columns) {
        QString definition = column.name + QLatin1Char(' ') + column.type;
        ColumnFlags flags = column.flags;
        // SQLite accepts one PRIMARY KEY per table, so the inline keyword gives way to the clause
        // below.
        if (compound)
            flags &= ~ColumnFlags(PrimaryKey);
        const QString keywords = attributesToString(flags);
        if (!keywords.isEmpty())
            definition += QLatin1Char(' ') + keywords;
        definitions.append(definition);
    }
    QString text = definitions.join(QStringLiteral(", "));
    if (compound)
        text += QStringLiteral(", ") + writeCompoundPrimaryKey(columns);
    for (const ForeignKey &key : foreignKeys)
        text += QStringLiteral(", FOREIGN KEY (%1) REFERENCES %2(%3)")
                        .arg(key.column, key.referencedTable, key.referencedColumn);
    return text;
}

// Returns the index of the bracket that closes the one at start: in "(a(b)c)", start 0 gives 6 and
// start 2 gives 4. Unbalanced text gives -1.
int SqliteTableSchemaModifier::findMatchingBrace(const QString &text, int start, QChar open,
                                                 QChar close)
{
    int depth = 0;
    for (int i = start; i < text.size(); ++i) {
        if (text.at(i) == open) {
            ++depth;
        } else if (text.at(i) == close) {
            if (depth == 1)
                return i;
            // A closing bracket came before any opening one.
            if (depth <= 0)
                return -1;
            --depth;
        }
    }
    return -1;
}

void SqliteTableSchemaModifier::restoreAutoIncrementValue(SqliteDatabase::Pointer database,
                                                          const QString &table, qint64 value)
{
    ExceptionSqlQuery query(database);
    // SQLite keeps no unique constraint on the name here, so an insert alone would add a second
    // row beside the one that copying created.
    query.prepare(QStringLiteral("DELETE FROM SQLITE_SEQUENCE WHERE name = :tableName"));
    query.bindValue(":tableName", table);
    query.exec();
    query.prepare(QStringLiteral("INSERT INTO SQLITE_SEQUENCE (name, seq) VALUES (:tableName, "
                                 ":value)"));
    query.bindValue(":tableName", table);
    query.bindValue(":value", value);
    query.exec();
}
