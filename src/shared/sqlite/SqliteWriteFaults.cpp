/*
 * Wraps SQLite's default file system in one that hands calls on to it, apart from chosen writes to
 * one write-ahead log. install() registers the wrapper, faultOpen() gives each opened file a
 * method table that leads back here, and faultWrite() counts transactions and decides which fail.
 * The test's calls and the files' writes meet in one Faults object under its mutex. install() has
 * to come before failTransaction(), which otherwise finds no file system to resolve the path with
 * and arms nothing.
 */
#include "SqliteWriteFaults.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <string>

namespace {

// What one open file of the failing file system holds: SQLite's own file
// follows it in the same allocation.
struct FaultFile
{
    // Must stay the first member: SQLite passes a sqlite3_file pointer, which the functions below
    // cast to FaultFile.
    sqlite3_file base;
    sqlite3_file *real;
    // Valid until the file closes (SQLite keeps it so); null for temporary files.
    const char *name;
    bool writeAheadLog;
};

// A write-ahead log is a header of 32 bytes, then frames of a 24-byte
// header and a page; the header of a transaction's last frame carries the
// database size after it, that of every other frame 0.
const int logHeaderSize = 32;
const int frameHeaderSize = 24;

// The mutex guards everything but real, which install() sets once and failTransaction() reads
// without it. An empty target matches no file.
struct Faults
{
    std::mutex mutex;
    sqlite3_vfs *real = nullptr;
    std::string target;
    int nth = 0;
    bool persistent = false;
    int code = SQLITE_FULL;
    int written = 0;
    int failed = 0;
    // True from a transaction's first write to the page of its commit frame, or to its failure.
    bool inTransaction = false;
    // Decided once, at the transaction's first write.
    bool failing = false;
    // The commit frame's header went: its page ends the transaction.
    bool lastWrite = false;
};

Faults &faults()
{
    static Faults state;
    return state;
}

sqlite3_file *realOf(sqlite3_file *file)
{
    return reinterpret_cast<FaultFile *>(file)->real;
}

// The caller holds the mutex. The names are compared as text, so target must be spelled as SQLite
// spells the full path of the log.
bool isTarget(const FaultFile *file, const Faults &state)
{
    return file->writeAheadLog && file->name && !state.target.empty() && state.target == file->name;
}

// Clearing pMethods marks the file as closed, so SQLite does not close it again.
int faultClose(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    const int result = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
    file->pMethods = nullptr;
    return result;
}

// The real methods must get the real file, because they take the pointer for their own structure.
// The same holds for the forwarding functions below.
int faultRead(sqlite3_file *file, void *buffer, int amount, sqlite3_int64 offset)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xRead(real, buffer, amount, offset);
}

// With nth 2 and not persistent, the first transaction sets written to 1 and passes; the page
// after its commit header ends it. The next write makes written 2 and returns the error before
// anything reaches the real file. Writes after that count as transaction 3 and pass, while with
// persistent they fail too.
int faultWrite(sqlite3_file *file, const void *data, int amount, sqlite3_int64 offset)
{
    auto *own = reinterpret_cast<FaultFile *>(file);
    Faults &state = faults();
    {
        std::lock_guard<std::mutex> locker(state.mutex);
        if (isTarget(own, state)) {
            if (!state.inTransaction) {
                state.inTransaction = true;
                state.lastWrite = false;
                ++state.written;
                state.failing = state.nth > 0
                        && (state.written == state.nth
                            || (state.persistent && state.written > state.nth));
            }
            // Ending the transaction here makes a retried commit count as a new one, which may
            // pass.
            if (state.failing) {
                // SQLite gives the commit up at its first failed write.
                state.inTransaction = false;
                ++state.failed;
                return state.code;
            }
            if (state.lastWrite) {
                state.inTransaction = false;
            } else if (amount == frameHeaderSize && offset >= logHeaderSize) {
                const auto *bytes = static_cast<const unsigned char *>(data);
                // These four bytes are the database size, high byte first: 0 0 0 5 commits a
                // database of 5 pages. Only zero or not matters, so they need no decoding.
                state.lastWrite = (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
            }
        }
    }
    // The mutex is released by now, so a slow write does not hold up other files or the test.
    sqlite3_file *real = realOf(file);
    return real->pMethods->xWrite(real, data, amount, offset);
}

int faultTruncate(sqlite3_file *file, sqlite3_int64 size)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xTruncate(real, size);
}

int faultSync(sqlite3_file *file, int flags)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xSync(real, flags);
}

int faultFileSize(sqlite3_file *file, sqlite3_int64 *size)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xFileSize(real, size);
}

int faultLock(sqlite3_file *file, int level)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xLock(real, level);
}

int faultUnlock(sqlite3_file *file, int level)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xUnlock(real, level);
}

int faultCheckReservedLock(sqlite3_file *file, int *reserved)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xCheckReservedLock(real, reserved);
}

int faultFileControl(sqlite3_file *file, int operation, void *argument)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xFileControl(real, operation, argument);
}

int faultSectorSize(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xSectorSize(real);
}

int faultDeviceCharacteristics(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xDeviceCharacteristics(real);
}

// This and the other shared memory calls are reached only through the tables of version 2 and 3,
// so the real file has them.
int faultShmMap(sqlite3_file *file, int region, int size, int extend, void volatile **memory)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xShmMap(real, region, size, extend, memory);
}

int faultShmLock(sqlite3_file *file, int offset, int count, int flags)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xShmLock(real, offset, count, flags);
}

void faultShmBarrier(sqlite3_file *file)
{
    sqlite3_file *real = realOf(file);
    real->pMethods->xShmBarrier(real);
}

int faultShmUnmap(sqlite3_file *file, int deleteFlag)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xShmUnmap(real, deleteFlag);
}

int faultFetch(sqlite3_file *file, sqlite3_int64 offset, int amount, void **pointer)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xFetch(real, offset, amount, pointer);
}

int faultUnfetch(sqlite3_file *file, sqlite3_int64 offset, void *pointer)
{
    sqlite3_file *real = realOf(file);
    return real->pMethods->xUnfetch(real, offset, pointer);
}

// One table per version of the file it wraps: SQLite looks at the version
// to tell whether shared memory (the write-ahead log) and mapping are there.
const sqlite3_io_methods *methodsFor(int version)
{
    // Static storage starts zeroed, so the methods a lower version lacks stay null.
    static sqlite3_io_methods tables[3];
    static std::once_flag made;
    std::call_once(made, [] {
        for (int i = 0; i < 3; ++i) {
            sqlite3_io_methods &m = tables[i];
            m.iVersion = i + 1;
            m.xClose = faultClose;
            m.xRead = faultRead;
            m.xWrite = faultWrite;
            m.xTruncate = faultTruncate;
            m.xSync = faultSync;
            m.xFileSize = faultFileSize;
            m.xLock = faultLock;
            m.xUnlock = faultUnlock;
            m.xCheckReservedLock = faultCheckReservedLock;
            m.xFileControl = faultFileControl;
            m.xSectorSize = faultSectorSize;
            m.xDeviceCharacteristics = faultDeviceCharacteristics;
            if (i >= 1) {
                m.xShmMap = faultShmMap;
                m.xShmLock = faultShmLock;
                m.xShmBarrier = faultShmBarrier;
                m.xShmUnmap = faultShmUnmap;
            }
            if (i >= 2) {
                m.xFetch = faultFetch;
                m.xUnfetch = faultUnfetch;
            }
        }
    });
    // Versions above 3 are served as 3, because newer methods would have no forwarding function
    // here.
    return &tables[qBound(1, version, 3) - 1];
}

int faultOpen(sqlite3_vfs *vfs, const char *name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
    auto *own = reinterpret_cast<FaultFile *>(file);
    // The real file starts right behind this structure, in the room install() added to szOsFile.
    own->real = reinterpret_cast<sqlite3_file *>(own + 1);
    // SQLite's rule is that xOpen sets pMethods when there is a file to close; starting from null
    // makes that visible below.
    own->real->pMethods = nullptr;
    own->name = name;
    own->writeAheadLog = (flags & SQLITE_OPEN_WAL) != 0;
    const int result = real->xOpen(real, name, own->real, flags, outFlags);
    if (result != SQLITE_OK || !own->real->pMethods) {
        // SQLite closes a file it could not open only through its methods.
        file->pMethods = nullptr;
        return result;
    }
    // Taken from each file, since one file system may use different method tables for different
    // files.
    file->pMethods = methodsFor(own->real->pMethods->iVersion);
    return SQLITE_OK;
}

// The real function gets the real sqlite3_vfs, since it may read pAppData, which in the wrapper
// holds something else.
int faultDelete(sqlite3_vfs *vfs, const char *name, int syncDirectory)
{
    auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return real->xDelete(real, name, syncDirectory);
}

int faultAccess(sqlite3_vfs *vfs, const char *name, int flags, int *result)
{
    auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return real->xAccess(real, name, flags, result);
}

int faultFullPathname(sqlite3_vfs *vfs, const char *name, int size, char *out)
{
    auto *real = static_cast<sqlite3_vfs *>(vfs->pAppData);
    return real->xFullPathname(real, name, size, out);
}

} // namespace

namespace SqliteWriteFaults {

bool install()
{
    // SQLite keeps the pointer after registering, so the object must outlive the call.
    static sqlite3_vfs vfs;
    // The initialiser runs once, so later calls return the first result and the wrapper never
    // finds itself as the default to wrap.
    static int result = [] {
        sqlite3_vfs *real = sqlite3_vfs_find(nullptr);
        if (!real)
            return SQLITE_ERROR;
        faults().real = real;
        // Everything but the files' own calls is the real file system's.
        vfs = *real;
        vfs.pNext = nullptr;
        vfs.zName = "corvanta-write-faults";
        vfs.pAppData = real;
        // Kept a multiple of 8: the real file follows in the same block.
        vfs.szOsFile = int((sizeof(FaultFile) + 7) / 8 * 8) + real->szOsFile;
        vfs.xOpen = faultOpen;
        vfs.xDelete = faultDelete;
        vfs.xAccess = faultAccess;
        vfs.xFullPathname = faultFullPathname;
        return sqlite3_vfs_register(&vfs, 1);
    }();
    return result == SQLITE_OK;
}

// Arm between commits: the remaining writes of one under way would count as the first transaction.
void failTransaction(const QString &path, int nth, Error error, bool persistent)
{
    Faults &state = faults();
    std::string target;
    if (state.real) {
        // The real file system resolves the path as it does for SQLite, so that "/tmp/a.db" gives
        // the log name "/tmp/a.db-wal". The extra byte holds the terminator.
        std::string full(size_t(state.real->mxPathname) + 1, '\0');
        if (state.real->xFullPathname(state.real, path.toUtf8().constData(),
                                      state.real->mxPathname + 1, &full[0])
            == SQLITE_OK)
            target = std::string(full.c_str()) + "-wal";
    }
    std::lock_guard<std::mutex> locker(state.mutex);
    state.target = target;
    state.nth = nth;
    state.persistent = persistent;
    state.code = error == Error::DiskFull ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    state.written = 0;
    state.failed = 0;
    state.inTransaction = false;
    state.failing = false;
    state.lastWrite = false;
}

void clear()
{
    Faults &state = faults();
    std::lock_guard<std::mutex> locker(state.mutex);
    // Without a target nothing is counted either, unlike arming with nth 0.
    state.target.clear();
    state.nth = 0;
    state.written = 0;
    state.failed = 0;
    state.inTransaction = false;
    state.failing = false;
    state.lastWrite = false;
}

// Counted at the first write, so a transaction still being written is included.
int transactionsWritten()
{
    Faults &state = faults();
    std::lock_guard<std::mutex> locker(state.mutex);
    return state.written;
}

int transactionsFailed()
{
    Faults &state = faults();
    std::lock_guard<std::mutex> locker(state.mutex);
    return state.failed;
}

} // namespace SqliteWriteFaults
