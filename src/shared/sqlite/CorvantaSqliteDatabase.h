#pragma once

#include "shared/sqlite/SqlDatabaseKey.h"

#include <QString>

// Brings an encrypted database that still carries a revoked key to the
// current key before it is opened for work.
class CorvantaSqliteDatabase
{
public:
    // True when the file can now be opened with the current key (of the
    // user, or the account-independent key for an empty user id).
    static bool prepareEncryptedDatabaseToBeOpened(const QString &path, const QString &userId);

    static int revokedKeyCount();
    static SqlDatabaseKey revokedKey(int index, const QString &userId);
};
