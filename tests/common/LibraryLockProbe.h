#pragma once

#include "common/TestRegistry.h"

#include "libCorvanta/Uuid.h"
#include "shared/sqlite/SqlDatabaseKey.h"
#include "shared/sqlite/SqliteDatabase.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace LibraryLockProbe {

inline const char *const ProbePathVariable = "CORVANTA_LOCK_PROBE_PATH";
inline const char *const ProbeUserVariable = "CORVANTA_LOCK_PROBE_USER";

// Whether another process holds a lock that a write lock on the range would
// meet.
inline bool lockedByAnother(const QString &path, off_t start, off_t length)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct flock request
    {
    };
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = start;
    request.l_len = length;
    const bool locked = ::fcntl(descriptor, F_GETLK, &request) == 0 && request.l_type != F_UNLCK;
    // This process holds no lock of its own on the file.
    ::close(descriptor);
    return locked;
}

// Reports what it finds: "shared=1 write=1 begin=busy" when the parent's
// locks are all there.
inline int libraryLockProbe()
{
    const QString path = qEnvironmentVariable(ProbePathVariable);
    // SQLite's unix locks: readers of a database in write-ahead mode hold a
    // shared lock on 510 bytes at 1 GiB + 2; the writer holds byte 120 of
    // the shared-memory file.
    const bool shared = lockedByAnother(path, 0x40000002, 510);
    const bool write = lockedByAnother(path + QStringLiteral("-shm"), 120, 1);
    const QString user = qEnvironmentVariable(ProbeUserVariable);
    const SqlDatabaseKey key(Corvanta::Uuid::fromString(user));
    SqliteDatabase::setDefaultBusyTimeout(0);
    const SqliteDatabase::Pointer database = SqliteDatabase::create(
            path, SqliteDatabase::ReadWrite, user.isEmpty() ? nullptr : &key);
    const char *begin = "unopened";
    if (database->isReallyOpen()) {
        sqlite3 *handle = database->sqliteDatabaseHandle();
        const int result = sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        begin = result == SQLITE_BUSY ? "busy" : result == SQLITE_OK ? "ok" : "failed";
        if (result == SQLITE_OK)
            sqlite3_exec(handle, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    std::printf("shared=%d write=%d begin=%s\n", int(shared), int(write), begin);
    std::fflush(stdout);
    return 0;
}

// Registered once whatever the number of files that include this header.
inline const int registered = TestRegistry::addChild("libraryLockProbe", libraryLockProbe);

} // namespace LibraryLockProbe

// What another process finds of the locks a connection of this process holds
// on a database in write-ahead mode while it is in a write transaction:
// "shared=1 write=1 begin=busy" when they are all there (the database's
// shared lock, the log's write lock, and its own write refused at once).
// keyUser: the user id of the database's key, empty for none.
inline QByteArray probeDatabaseLocksFromAnotherProcess(const QString &path, const QString &keyUser)
{
    using namespace LibraryLockProbe;
    Q_UNUSED(registered)
    qputenv(ProbePathVariable, QFile::encodeName(path));
    qputenv(ProbeUserVariable, keyUser.toLatin1());
    QByteArray output;
    QByteArray errors;
    const int status = TestRegistry::runChild(QStringLiteral("libraryLockProbe"), &errors, &output);
    qunsetenv(ProbePathVariable);
    qunsetenv(ProbeUserVariable);
    if (status != 0)
        return "the probe ended with " + QByteArray::number(status) + ": " + errors;
    return output.trimmed();
}
