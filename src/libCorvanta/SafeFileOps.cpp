#include "SafeFileOps.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool SafeFileOps::renameNoReplace(const QString &source, const QString &destination)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    // A NUL inside a name would make the system act on a shorter one.
    if (from.contains('\0') || to.contains('\0')) {
        errno = EINVAL;
        return false;
    }
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without the flag: a hard link fails on a taken name too.
    if (::link(from.constData(), to.constData()) != 0)
        return false;
    if (::unlink(from.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        errno = error;
        return false;
    }
    return true;
}

QString SafeFileOps::ownedPrivateFolder(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    if (path.isEmpty() || native.contains('\0'))
        return QString();
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    struct stat info = {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::geteuid())
        return QString();
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return path;
}

QString SafeFileOps::newPrivateFolder(const QString &pathTemplate)
{
    QByteArray native = QFile::encodeName(pathTemplate);
    if (!native.endsWith("XXXXXX") || native.contains('\0'))
        return QString();
    // mkdtemp makes the folder 0700 and never takes an existing name.
    if (!::mkdtemp(native.data()))
        return QString();
    return QFile::decodeName(native);
}
