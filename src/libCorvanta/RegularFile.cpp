/*
 * Opens files for reading in three steps: a raw non-blocking open, a type check on the descriptor
 * got, and the handover of that descriptor to QFile. The readability test and the copy go through
 * the same open, so they refuse the same things. Opens that include writing skip all of this.
 */
#include "libCorvanta/RegularFile.h"

#include "libCorvanta/UtilityLog.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString regularFileKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    if (S_ISDIR(mode))
        return QStringLiteral("a folder");
    return QStringLiteral("not a regular file");
}

} // namespace

RegularFile::RegularFile(const QString &path)
    : QFile(path)
    , m_path(path)
{ }

QString RegularFile::fileName() const
{
    return m_path;
}

bool RegularFile::open(OpenMode mode)
{
    // ReadWrite contains the WriteOnly bit, so it takes this branch too.
    if (mode & WriteOnly)
        return QFile::open(mode);
    const QString path = fileName();
    const int descriptor
            = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    m_denied = false;
    if (descriptor < 0) {
        // A socket cannot be opened at all (ENXIO); it is still worth naming.
        const int error = errno;
        // errno is kept first, as the stat and the logging below may overwrite it.
        m_denied = error == EACCES || error == EPERM;
        struct stat status
        {
        };
        // This stat only decides whether to log: a missing file fails it and stays unlogged.
        if (::stat(QFile::encodeName(path).constData(), &status) == 0
            && !S_ISREG(status.st_mode)) {
            UtilityLog::write(QStringLiteral("Skipped \"%1\": %2, not a regular file")
                                      .arg(path, regularFileKind(status.st_mode)));
        }
        setErrorString(QString::fromLocal8Bit(::strerror(error)));
        return false;
    }
    struct stat status
    {
    };
    if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        const QString kind = regularFileKind(status.st_mode);
        ::close(descriptor);
        UtilityLog::write(
                QStringLiteral("Skipped \"%1\": %2, not a regular file").arg(path, kind));
        setErrorString(QStringLiteral("%1 is not a regular file").arg(kind));
        return false;
    }
    // Reads of a regular file never wait anyway; the flag only matters for
    // what the check refused.
    ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    // Once this succeeds, QFile owns the descriptor and closes it.
    if (!QFile::open(descriptor, mode, AutoCloseHandle)) {
        ::close(descriptor);
        return false;
    }
    return true;
}

bool RegularFile::isReadable(const QString &path)
{
    RegularFile file(path);
    return file.open(ReadOnly);
}

QString RegularFile::descriptorPath(int descriptor)
{
    // Valid only inside this process and while the descriptor stays open.
    return QStringLiteral("/proc/self/fd/%1").arg(descriptor);
}

QString RegularFile::openedPath(const QFile &file)
{
    return file.isOpen() && file.handle() >= 0 ? descriptorPath(file.handle()) : file.fileName();
}

bool RegularFile::copyRegular(const QString &source, const QString &destination)
{
    RegularFile in(source);
    if (!in.open(ReadOnly))
        return false;
    QFile out(destination);
    // NewOnly fails on an existing file, so the remove below can only hit a file this call made.
    if (!out.open(WriteOnly | NewOnly))
        return false;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    bool ok = true;
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n == 0)
            break;
        if (n < 0 || out.write(buffer.constData(), n) != n) {
            ok = false;
            break;
        }
    }
    // The flush comes before the verdict, so that a write error still held in the buffer, such as
    // a full disk, also removes the copy.
    ok = ok && out.flush() && out.setPermissions(QFileInfo(in).permissions());
    out.close();
    if (!ok)
        out.remove();
    return ok;
}
