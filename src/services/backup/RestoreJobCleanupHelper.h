#pragma once

#include "shared/sqlite/SqliteDatabase.h"

class ExceptionSqlQuery;

// Strips a restored library of shared groups and sync state, so that it
// syncs afresh as the user's personal library only, and of what only the
// file says: settings naming accounts, keys, servers or places, and files
// outside the library's folders.
class RestoreJobCleanupHelper
{
public:
    // True when every statement ran. A failing statement rolls the whole
    // clean-up back: the library is never left half-cleaned.
    static bool cleanup(const SqliteDatabase::Pointer &database);

private:
    static bool dropForeignRows(const SqliteDatabase::Pointer &database, ExceptionSqlQuery &query);
};
