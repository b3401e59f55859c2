#pragma once

#include "shared/sqlite/SqliteDatabase.h"

#include <QProcess>
#include <QStringList>

// Holds a lock on a database from a second process, for as long as the test
// wants: the child opens the file, runs the statements (keeping each one
// open, so a SELECT keeps its read lock), says "locked", and lets go when the
// test closes its standard input, or a given time after that.
class DatabaseLockHolder
{
public:
    enum Key { NoKey, AccountIndependentKey };

    DatabaseLockHolder() = default;
    ~DatabaseLockHolder();

    DatabaseLockHolder(const DatabaseLockHolder &) = delete;
    DatabaseLockHolder &operator=(const DatabaseLockHolder &) = delete;

    // True once the child holds the lock.
    bool start(const QString &path, SqliteDatabase::OpenFlags flags, Key key, const QStringList &statements);
    // Returns at once; the child lets go about that many milliseconds later,
    // while this thread may be blocked on the lock.
    void releaseAfter(int milliseconds);
    // True when the child let go and ended normally.
    bool release();

private:
    QProcess m_process;
};
