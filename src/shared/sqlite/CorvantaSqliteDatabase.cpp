#include "CorvantaSqliteDatabase.h"

#include "shared/log/ApplicationLog.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Keys that files may still carry, tried in this order: a flag byte saying
// whether the key bytes are kept transformed, then the 32 key bytes.
const unsigned char g_SqliteKey_Revoked[][33] = {
    {1, 0xd2, 0xa1, 0xf1, 0xa3, 0x34, 0xee, 0xc5, 0x47, 0xbe, 0xc6, 0x77, 0x8c, 0xe9, 0xbc, 0x49, 0x8b,
     0xb8, 0x1e, 0x76, 0x73, 0x9b, 0xdd, 0x1e, 0x76, 0x0a, 0xb8, 0xe4, 0xa7, 0xa4, 0x50, 0xcb, 0x26},
    {0, 0xcd, 0x6f, 0x79, 0x31, 0x95, 0xb0, 0xeb, 0x9e, 0xc7, 0xf8, 0x5e, 0x40, 0xc3, 0x46, 0x96, 0x43,
     0xb9, 0xd5, 0xa8, 0x20, 0xd4, 0xed, 0xa2, 0x36, 0x22, 0x8b, 0x47, 0x94, 0xe0, 0x6c, 0xb9, 0xe5},
};
const int g_SqliteKey_RevokedCount = 2;

} // namespace

int CorvantaSqliteDatabase::revokedKeyCount()
{
    return g_SqliteKey_RevokedCount;
}

SqlDatabaseKey CorvantaSqliteDatabase::revokedKey(int index, const QString &userId)
{
    const unsigned char *entry = g_SqliteKey_Revoked[index];
    SqlDatabaseKey::Bytes bytes;
    std::copy(entry + 1, entry + 33, bytes.begin());
    return SqlDatabaseKey(entry[0] != 0, bytes, Corvanta::Uuid::fromString(userId));
}

bool CorvantaSqliteDatabase::prepareEncryptedDatabaseToBeOpened(const QString &path, const QString &userId)
{
    const SqlDatabaseKey key(Corvanta::Uuid::fromString(userId));
    if (SqliteDatabase::create(path, SqliteDatabase::ReadOnly, &key)->isReallyOpen()) {
        LOG_VERBOSE << "Database" << path << "already using default db key";
        return true;
    }

    for (int index = 0; index < g_SqliteKey_RevokedCount; ++index) {
        const SqlDatabaseKey revoked = revokedKey(index, userId);
        SqliteDatabase::Pointer database = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &revoked);
        if (!database->isReallyOpen()) {
            LOG << "Database" << path << "can't be opened with key number:" << index;
            continue;
        }
        LOG << "Database" << path << ": can be opened using revoked key number:" << index;
        const bool migrated = database->ensureEncrypted(&key);
        LOG << "Database" << path << ": migration to new key result:" << migrated;
        return migrated;
    }

    // A file made before the base key was changed: the earlier base keys are
    // revoked keys of their own.
    const QList<SqlDatabaseKey::Bytes> previous = SqlDatabaseKey::previousBaseKeys();
    for (int index = 0; index < previous.size(); ++index) {
        const SqlDatabaseKey earlier(false, previous.at(index), Corvanta::Uuid::fromString(userId));
        SqliteDatabase::Pointer database
                = SqliteDatabase::create(path, SqliteDatabase::ReadWrite, &earlier);
        if (!database->isReallyOpen())
            continue;
        LOG << "Database" << path << ": can be opened using an earlier base key";
        const bool migrated = database->ensureEncrypted(&key);
        LOG << "Database" << path << ": migration to new key result:" << migrated;
        return migrated;
    }

    LOG << "Database" << path << "can't be open with any key. isEncryptedDatabase:"
        << SqliteDatabase::isEncryptedDatabase(path, true) << "size:" << QFileInfo(path).size();
    return false;
}
