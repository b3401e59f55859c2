#include "shared/lock/LibraryLock.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

const char lockFileName[] = "library.lock";

} // namespace

LibraryLock::LibraryLock(const QString &dataFolder)
{
    const QString canonical = QFileInfo(dataFolder).canonicalFilePath();
    m_folder = canonical.isEmpty() ? dataFolder : canonical;
}

LibraryLock::~LibraryLock()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QString LibraryLock::lockFilePath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(lockFileName);
}

LibraryLock::Result LibraryLock::tryLock()
{
    if (m_descriptor >= 0)
        return Locked;
    // flock, not a record lock: a record lock of the process goes at any
    // close of the file and never excludes the process's own descriptors,
    // while this one belongs to this descriptor alone. Not inherited by the
    // programs this one starts.
    const QByteArray path = QFile::encodeName(lockFilePath());
    int descriptor = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    // Another user's lock file (a data folder shared by a setting) still
    // takes a lock when opened for reading.
    if (descriptor < 0 && errno == EACCES)
        descriptor = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return Unavailable;
    int result;
    do {
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool held = errno == EWOULDBLOCK;
        ::close(descriptor);
        return held ? HeldElsewhere : Unavailable;
    }
    m_descriptor = descriptor;
    return Locked;
}
