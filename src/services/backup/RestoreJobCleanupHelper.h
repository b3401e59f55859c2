#pragma once

#include <QSet>
#include <QString>

#include "shared/sqlite/SqliteDatabase.h"

class ExceptionSqlQuery;

// Strips a restored library of shared groups and sync state, so that it
// syncs afresh as the user's personal library only, and of what only the
// file says: settings naming accounts, keys, servers or places, files
// outside the library's folders that are not on this disk with the content
// the library records (unless the library it replaces links them too), and
// the journal of imports cut short.
class RestoreJobCleanupHelper
{
public:
    // True when every statement ran. A failing statement rolls the whole
    // clean-up back: the library is never left half-cleaned.
    // linkedHere: the files the library on this disk links, as
    // filesLinkedBy() gives them; they stay whatever their content.
    static bool cleanup(const SqliteDatabase::Pointer &database,
                        const QSet<QString> &linkedHere = {});
    // The local files a library's file rows name, links resolved.
    static QSet<QString> filesLinkedBy(const SqliteDatabase::Pointer &library);

private:
    // False when rows that must go could not be dropped.
    static bool dropForeignRows(ExceptionSqlQuery &query, const QSet<QString> &linkedHere);
};
