/*
 * Reads and repairs databases through SqliteQuery objects that live for one call on the caller's
 * connection. A table or column that a statement works on goes into the SQL as text, since SQLite
 * can bind only values. Scripts are split first and then run one statement at a time, while stored
 * schema statements pass through normalizeSql() so that two databases can be compared.
 */
#include "SqliteUtils.h"

#include "libCorvanta/FileSystemUtils.h"
#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QDebug>
#include <QRegExp>

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>

// Filtering on tbl_name instead of name brings in the table's indexes and triggers too. Indexes
// SQLite makes on its own have NULL as sql and come out with an empty text.
QVector<SqliteUtils::SchemaEntry> SqliteUtils::schema(SqliteDatabase::Pointer db, const QString &tableName)
{
    QVector<SchemaEntry> entries;
    SqliteQuery query(db);
    if (!query.prepare(QStringLiteral("SELECT name, type, sql FROM sqlite_master WHERE tbl_name = :tableName"))
        || !query.bindValue(":tableName", tableName) || !query.exec()) {
        return entries;
    }
    while (query.next())
        entries.append({query.value(0).toString(), query.value(1).toString(), normalizeSql(query.value(2).toString())});
    // The query asks for no order, so sorting lets two lists be compared entry by entry; type
    // decides when a trigger bears its table's name.
    std::sort(entries.begin(), entries.end(), [](const SchemaEntry &a, const SchemaEntry &b) {
        return a.name != b.name ? a.name < b.name : a.type < b.type;
    });
    return entries;
}

bool SqliteUtils::containsTable(SqliteDatabase::Pointer db, const QString &name)
{
    SqliteQuery query(db);
    return query.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :name"))
           && query.bindValue(":name", name) && query.exec() && query.next();
}

QStringList SqliteUtils::tableList(SqliteDatabase::Pointer db)
{
    QStringList tables;
    SqliteQuery query(db);
    if (!query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name ASC")))
        return tables;
    while (query.next())
        tables.append(query.value(0).toString());
    return tables;
}

int SqliteUtils::columnIndex(SqliteQuery *query, const QString &name)
{
    const int count = query->columnCount();
    for (int column = 0; column < count; ++column) {
        if (query->columnName(column).compare(name, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

bool SqliteUtils::exec(SqliteDatabase::Pointer db, const QString &sql)
{
    SqliteQuery query(db);
    return query.exec(sql);
}

bool SqliteUtils::beginTransaction(SqliteDatabase::Pointer db)
{
    return exec(db, QStringLiteral("BEGIN TRANSACTION"));
}

bool SqliteUtils::commitTransaction(SqliteDatabase::Pointer db)
{
    return exec(db, QStringLiteral("COMMIT"));
}

bool SqliteUtils::rollbackTransaction(SqliteDatabase::Pointer db)
{
    return exec(db, QStringLiteral("ROLLBACK"));
}

QVariant SqliteUtils::queryResultOneData(SqliteDatabase::Pointer db, const QString &sql)
{
    SqliteQuery query(db);
    if (query.exec(sql) && query.next())
        return query.value(0);
    return QVariant();
}

// An invalid variant converts to 0, so a failed query looks like an empty table.
int SqliteUtils::countRows(SqliteDatabase::Pointer db, const QString &table)
{
    return queryResultOneData(db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt();
}

void SqliteUtils::disableFSync(SqliteDatabase::Pointer db)
{
    // SQLite refuses to change either setting inside a transaction, so an open automatic one has
    // to be committed first.
    db->commitAutoTransaction();
    SqliteQuery query(db);
    query.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    query.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
}

// Each key becomes a temporary trigger. With table child, column parent_id, foreignTable parent
// and foreignColumn id, deleting a parent row first runs DELETE FROM child WHERE parent_id =
// OLD.id. Rows deleted by one trigger fire the others, so chains of keys cascade too.
bool SqliteUtils::deleteAndCascade(SqliteDatabase::Pointer db, const QVector<SqlForeignKey> &keys,
                                   const QString &deleteStatement)
{
    SqliteQuery query(db);
    QStringList triggers;
    for (const SqlForeignKey &key : keys) {
        const QString name = QStringLiteral("delete_trigger_%1_%2").arg(key.table, key.column);
        const QString create = QStringLiteral("CREATE TEMPORARY TRIGGER %1 DELETE ON %2 BEGIN DELETE FROM %3 WHERE %4 = OLD.%5; END")
                                   .arg(name, key.foreignTable, key.table, key.column, key.foreignColumn);
        if (!query.exec(create))
            return false;
        triggers.append(name);
    }
    query.exec(deleteStatement);
    // A temporary trigger lives as long as its connection; left in place it would cascade later
    // deletes as well.
    for (const QString &trigger : triggers) {
        if (!query.exec(QStringLiteral("DROP TRIGGER %1").arg(trigger)))
            return false;
    }
    return true;
}

// Keys run once, in the given order: when one key cleans a table that another refers to, the
// cleaning key has to come first. Rows with a NULL reference stay. A failing key makes the result
// false but does not stop the others.
bool SqliteUtils::deleteRowsWithInvalidForeignKeys(SqliteDatabase::Pointer db, const QVector<SqlForeignKey> &keys)
{
    bool ok = true;
    for (const SqlForeignKey &key : keys) {
        SqliteQuery query(db);
        const QString sql = QStringLiteral("DELETE FROM %1 WHERE (%2 IS NOT NULL) AND (%2 NOT IN (SELECT %3 FROM %4))")
                                .arg(key.table, key.column, key.foreignColumn, key.foreignTable);
        if (!query.exec(sql)) {
            ok = false;
            continue;
        }
        const int removed = db->lastQueryRowsModified();
        if (removed > 0) {
            LOG << "Removed" << removed << "entries from" << key.table << "where" << key.column
                << "did not exist in" << key.foreignTable;
        }
    }
    return ok;
}

bool SqliteUtils::removeDatabaseFile(const QString &path)
{
    bool ok = true;
    // The old database's side files must not stay beside a new one. They are often absent, so
    // ENOENT is no failure.
    for (const QString &file : {path, path + QStringLiteral("-shm"), path + QStringLiteral("-wal")}) {
        const OsError error = FileSystemUtils::removeFile(file);
        if (!error.ok() && error.value() != ENOENT) {
            qWarning() << "Failed to remove database file" << file << error.toString();
            ok = false;
        }
    }
    return ok;
}

QStringList SqliteUtils::splitSqlScript(const QString &script)
{
    QStringList statements;
    QString pending;
    const QStringList pieces = script.split(QStringLiteral(";\n"), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        // The split took the ";" away. A trigger ending in "BEGIN DELETE FROM a;\nEND;\n" arrives
        // as two pieces: the first is still incomplete and gets its newline back, then "END;"
        // completes it.
        pending += piece + QLatin1Char(';');
        // A ";" at a line end inside a trigger body does not end the
        // statement: keep gathering until SQLite says it is complete.
        if (sqlite3_complete(pending.toUtf8().constData())) {
            statements.append(pending);
            pending.clear();
        } else {
            pending += QLatin1Char('\n');
        }
    }
    if (!pending.trimmed().isEmpty())
        statements.append(pending);
    return statements;
}

// Stops at the first failing statement without undoing those before it; a caller who wants all or
// nothing needs a transaction around the call.
bool SqliteUtils::importSql(SqliteDatabase::Pointer db, const QString &script)
{
    SqliteQuery query(db);
    const QStringList statements = splitSqlScript(script);
    for (const QString &statement : statements) {
        if (!query.prepare(statement))
            return false;
        // A piece of only white space or comments compiles to nothing.
        if (query.preparedStatement() && !query.exec())
            return false;
    }
    return true;
}

// The underscore is no word character here, so a space next to one goes as well: the text is for
// comparing, not for running.
bool shouldAddSpaceBetween(QChar before, QChar after)
{
    const auto isWordCharacter = [](QChar c) {
        const ushort u = c.unicode();
        if (u < 0x80)
            return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
        return c.isLetterOrNumber();
    };
    return isWordCharacter(before) && isWordCharacter(after);
}

// A space is added tentatively and taken back once the next character shows it was not needed.
// "CREATE TABLE t ( id  INTEGER )" loses the spaces around the parentheses and one of the two
// after id, giving "CREATE TABLE t(id INTEGER)".
QString normalizeSql(const QString &sql)
{
    QString result;
    bool inComment = false;
    bool inQuotes = false;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (inComment) {
            if (c == QLatin1Char('/') && i > 0 && sql.at(i - 1) == QLatin1Char('*'))
                inComment = false;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('*')) {
            inComment = true;
            continue;
        }
        // Quoted text is copied with its spaces, and a doubled quote as in 'it''s' closes and
        // reopens at once. A space before an opening quote stays, which the pattern at the end
        // needs.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            result += c;
            inQuotes = !inQuotes;
            continue;
        }
        if (inQuotes) {
            result += c;
            continue;
        }
        if (c.isSpace()) {
            if (result.isEmpty() || i == sql.size() - 1 || result.endsWith(QLatin1Char(' ')))
                continue;
            result += QLatin1Char(' ');
            continue;
        }
        if (result.endsWith(QLatin1Char(' ')) && result.size() >= 2
            && !shouldAddSpaceBetween(result.at(result.size() - 2), c)) {
            result.chop(1);
        }
        result += c;
    }
    // SQLite quotes the name when it renames a table, so CREATE TABLE "files"(id INTEGER) has to
    // equal the unquoted form.
    result.replace(QRegExp(QStringLiteral("CREATE TABLE \"([^\\)]+)\"")), QStringLiteral("CREATE TABLE \\1"));
    return result;
}
