#pragma once

#include "shared/sqlite/SqliteDatabase.h"

// Strips a restored library of shared groups and sync state, so that it
// syncs afresh as the user's personal library only.
class RestoreJobCleanupHelper
{
public:
    // True when every statement ran. A failing statement rolls the whole
    // clean-up back: the library is never left half-cleaned.
    static bool cleanup(const SqliteDatabase::Pointer &database);
};
