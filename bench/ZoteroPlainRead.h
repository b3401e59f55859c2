#pragma once

#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QString>

#include <benchmark/benchmark.h>

// The reference of the Zotero benchmarks: every row of every table the
// Zotero reader uses, every column read, nothing built. The number of values
// read; -1 when the database or a table does not read.
inline qint64 readZoteroTablesPlain(const QString &path)
{
    const SqliteDatabase::Pointer database
            = SqliteDatabase::create(path, SqliteDatabase::ReadOnly, nullptr);
    if (!database->isReallyOpen())
        return -1;
    qint64 values = 0;
    for (const char *table :
         {"version", "itemTypes", "fields", "creators", "creatorTypes", "items", "deletedItems",
          "itemData", "itemDataValues", "itemCreators", "collections", "collectionItems",
          "itemNotes", "itemAttachments", "tags", "itemTags"}) {
        SqliteQuery query(database);
        if (!query.exec(QStringLiteral("SELECT * FROM ") + QLatin1String(table)))
            return -1;
        const int columns = query.columnCount();
        while (query.next()) {
            for (int column = 0; column < columns; ++column)
                benchmark::DoNotOptimize(query.value(column));
            values += columns;
        }
    }
    return values;
}
