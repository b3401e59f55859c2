#pragma once

#include "shared/sqlite/SqlForeignKey.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class SqliteQuery;

// Schema and maintenance helpers for loading, upgrading, repairing and backing
// up databases. Failures are logged by the statements and come back as false,
// empty or invalid results.
class SqliteUtils
{
public:
    struct SchemaEntry
    {
        QString name;
        QString type;
        QString sql; // normalised
    };

    static QVector<SchemaEntry> schema(SqliteDatabase::Pointer db, const QString &tableName);
    static bool containsTable(SqliteDatabase::Pointer db, const QString &name);
    static QStringList tableList(SqliteDatabase::Pointer db);
    static int columnIndex(SqliteQuery *query, const QString &name);
    static bool exec(SqliteDatabase::Pointer db, const QString &sql);
    static bool beginTransaction(SqliteDatabase::Pointer db);
    static bool commitTransaction(SqliteDatabase::Pointer db);
    static bool rollbackTransaction(SqliteDatabase::Pointer db);
    static QVariant queryResultOneData(SqliteDatabase::Pointer db, const QString &sql);
    static int countRows(SqliteDatabase::Pointer db, const QString &table);
    static void disableFSync(SqliteDatabase::Pointer db);
    static bool deleteAndCascade(SqliteDatabase::Pointer db, const QVector<SqlForeignKey> &keys,
                                 const QString &deleteStatement);
    static bool deleteRowsWithInvalidForeignKeys(SqliteDatabase::Pointer db,
                                                 const QVector<SqlForeignKey> &keys);
    static bool removeDatabaseFile(const QString &path);
    // Runs a script statement by statement. A statement ends at a ";" that
    // ends a line and completes it, so trigger bodies keep their inner ";".
    static bool importSql(SqliteDatabase::Pointer db, const QString &script);
    // Splits a script the way importSql runs it.
    static QStringList splitSqlScript(const QString &script);
};

// The canonical text of a schema statement, for comparing schemas.
QString normalizeSql(const QString &sql);
bool shouldAddSpaceBetween(QChar before, QChar after);
