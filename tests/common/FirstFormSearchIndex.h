#pragma once

#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"
#include "shared/sqlite/SqliteQuery.h"

#include <QString>

// Writes a field index in its first form (one text column holding every
// field, the field offsets beside it), with one row of text no document has
// and a recent index token, as a program of that time left it.
inline bool writeFirstFormSearchIndex(const QString &path, const SqlDatabaseKey &key)
{
    SqliteDatabase::Pointer db = SqliteDatabase::create();
    if (!db->open(path, SqliteDatabase::ReadWrite | SqliteDatabase::Create, &key))
        return false;
    SqliteQuery query(db);
    for (const char *statement :
         {"CREATE TABLE SchemaVersion (key VARCHAR PRIMARY KEY, value INTEGER NOT NULL)",
          "CREATE TABLE Documents (id VARCHAR NOT NULL,docid INTEGER NOT NULL UNIQUE,"
          "fieldNames VARCHAR,fieldOffsets VARCHAR,PRIMARY KEY (id))",
          "CREATE VIRTUAL TABLE DocumentFullText USING fts4(content, tokenize=unicode61)",
          "CREATE TRIGGER Documents_Delete BEFORE DELETE ON Documents BEGIN "
          "DELETE FROM DocumentFullText WHERE docid = old.docid; END",
          "CREATE TABLE UpdateTokens (key VARCHAR PRIMARY KEY NOT NULL,value BLOB)",
          "CREATE VIRTUAL TABLE DocumentTerms USING fts4aux(DocumentFullText)",
          "INSERT INTO SchemaVersion VALUES ('version', 1)",
          "INSERT INTO Documents VALUES ('stale', 1, 'title abstract', '0 12')",
          "INSERT INTO DocumentFullText (docid, content) "
          "VALUES (1, 'Stale protein about glacier')",
          "INSERT INTO UpdateTokens VALUES ('documents', '4000000000')"}) {
        if (!query.exec(QString::fromLatin1(statement)))
            return false;
    }
    return true;
}
