/*
 * Puts a whole-file fcntl record lock on an open QFile and remembers in m_lockMode which kind it
 * holds. The file must be opened before lock(), and both lock() and unlock() change m_lockMode
 * only once the system call has succeeded.
 */
#include "shared/lock/QtLockedFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

QtLockedFile::QtLockedFile() = default;

QtLockedFile::QtLockedFile(const QString &name)
    : QFile(name)
{ }

QtLockedFile::~QtLockedFile()
{
    if (isOpen())
        unlock();
}

bool QtLockedFile::open(OpenMode mode)
{
    if (mode & QIODevice::Truncate) {
        // Truncating would change a file another process may hold locked.
        qWarning("QtLockedFile::open(): Truncate mode not allowed.");
        return false;
    }
    return QFile::open(mode);
}

bool QtLockedFile::lock(LockMode mode, bool block)
{
    if (!isOpen()) {
        qWarning("QtLockedFile::lock(): file is not opened");
        return false;
    }
    if (mode == NoLock)
        return unlock();
    if (mode == m_lockMode)
        return true;
    // A change of mode releases the old lock first, so between the two calls another process may
    // take the file.
    if (m_lockMode != NoLock)
        unlock();

    struct flock request;
    std::memset(&request, 0, sizeof(request));
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0; // the whole file, however long it grows
    // The system grants a read lock only on a descriptor open for reading, and a write lock only
    // on one open for writing.
    request.l_type = mode == ReadLock ? F_RDLCK : F_WRLCK;
    const int command = block ? F_SETLKW : F_SETLK;
    int result;
    do {
        // A signal can interrupt the wait of F_SETLKW, so EINTR starts the request again.
        result = ::fcntl(handle(), command, &request);
    } while (result == -1 && errno == EINTR);
    if (result == -1) {
        // These two codes mean that another process holds a conflicting lock, an expected answer
        // when block is false, so they give no warning.
        if (errno != EAGAIN && errno != EACCES)
            qWarning("QtLockedFile::lock(): fcntl: %s", std::strerror(errno));
        return false;
    }
    m_lockMode = mode;
    return true;
}

bool QtLockedFile::unlock()
{
    if (!isOpen()) {
        qWarning("QtLockedFile::unlock(): file is not opened");
        return false;
    }
    if (!isLocked())
        return true;

    struct flock request;
    std::memset(&request, 0, sizeof(request));
    request.l_whence = SEEK_SET;
    request.l_start = 0;
    request.l_len = 0;
    request.l_type = F_UNLCK;
    if (::fcntl(handle(), F_SETLKW, &request) == -1) {
        qWarning("QtLockedFile::unlock(): fcntl: %s", std::strerror(errno));
        return false;
    }
    m_lockMode = NoLock;
    return true;
}
