#include "FileSystemUtils.h"

#include "libCorvanta/RandUtils.h"
#include "libCorvanta/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString suffixPart(const QString &suffix)
{
    if (suffix.isEmpty())
        return QString();
    return suffix.startsWith(QLatin1Char('.')) ? suffix : QLatin1Char('.') + suffix;
}

// A file that is there is changed by its path, never through a descriptor:
// closing one would drop every lock this process holds on the file (SQLite's
// on a database and its journals among them). One the user cannot write is
// left as the user made it. False when there is none.
bool tightenExistingFile(const QByteArray &native, bool *ok)
{
    struct stat status
    {
    };
    if (::lstat(native.constData(), &status) != 0) {
        *ok = false;
        return errno != ENOENT;
    }
    *ok = S_ISREG(status.st_mode)
            && ::faccessat(AT_FDCWD, native.constData(), W_OK, AT_EACCESS) == 0
            && ((status.st_mode & 07777) == 0600 || ::chmod(native.constData(), 0600) == 0);
    return true;
}

} // namespace

bool FileSystemUtils::copy(const QString &source, const QString &destination)
{
    return QFile::copy(source, destination);
}

bool FileSystemUtils::rename(const QString &source, const QString &destination)
{
    const QByteArray from = QFile::encodeName(source);
    const QByteArray to = QFile::encodeName(destination);
    // A NUL inside a name would make the system act on a shorter one.
    if (from.contains('\0') || to.contains('\0')) {
        errno = EINVAL;
        return false;
    }
    return std::rename(from.constData(), to.constData()) == 0;
}

OsError FileSystemUtils::removeFile(const QString &path)
{
    if (std::remove(QFile::encodeName(path).constData()) != 0)
        return OsError::fromLastError();
    return OsError();
}

OsError FileSystemUtils::removeFileIfExists(const QString &path)
{
    const OsError error = removeFile(path);
    if (error.domain() == OsError::PosixDomain && error.value() == ENOENT)
        return OsError();
    return error;
}

bool FileSystemUtils::recursiveRemoveDir(const QString &path)
{
    QDir dir(path);
    return !dir.exists() || dir.removeRecursively();
}

bool FileSystemUtils::removeDirContents(const QString &path)
{
    QDir dir(path);
    if (!dir.exists())
        return false;
    bool ok = true;
    const QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                    | QDir::NoDotAndDotDot);
    for (const QFileInfo &entry : entries) {
        if (entry.isDir() && !entry.isSymLink())
            ok = QDir(entry.absoluteFilePath()).removeRecursively() && ok;
        else
            ok = QFile::remove(entry.absoluteFilePath()) && ok;
    }
    return ok;
}

bool FileSystemUtils::mkpath(const QString &path)
{
    return QDir().mkpath(path);
}

bool FileSystemUtils::mkPrivatePath(const QString &path)
{
    if (!QDir().mkpath(path))
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    {
    };
    if (::stat(native.constData(), &status) != 0)
        return false;
    if ((status.st_mode & 07777) == 0700)
        return true;
    return ::chmod(native.constData(), 0700) == 0;
}

bool FileSystemUtils::makePrivateFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    bool ok = false;
    if (tightenExistingFile(native, &ok))
        return ok;
    // Made with no access for others from the first byte on; fchmod, unlike
    // the mode given to open, is not cut by the umask. A file nobody had a
    // moment ago holds no lock of this process.
    const int descriptor = ::open(native.constData(),
                                  O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        // Made by someone else meanwhile.
        return errno == EEXIST && tightenExistingFile(native, &ok) && ok;
    }
    ok = ::fchmod(descriptor, 0600) == 0;
    ::close(descriptor);
    return ok;
}

bool FileSystemUtils::createFileWithText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = text.toUtf8();
    return file.write(bytes) == bytes.size() && file.flush();
}

bool FileSystemUtils::readFile(const QString &path, QByteArray *contents)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *contents = file.readAll();
    return file.error() == QFileDevice::NoError;
}

QString FileSystemUtils::readTextFile(const QString &path)
{
    QByteArray contents;
    return readFile(path, &contents) ? QString::fromUtf8(contents) : QString();
}

QString FileSystemUtils::fastReadUtf8Text(QIODevice *device)
{
    return device ? QString::fromUtf8(device->readAll()) : QString();
}

QString FileSystemUtils::canonicalPath(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString FileSystemUtils::absolutePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

bool FileSystemUtils::isAbsolutePath(const QString &path)
{
    return QDir::isAbsolutePath(path);
}

QString FileSystemUtils::tempFileTemplate(const QString &prefix, const QString &suffix)
{
    return QDir(QDir::tempPath()).filePath(prefix + QLatin1String("-XXXXXX") + suffixPart(suffix));
}

QString FileSystemUtils::createTemporaryFileName(const QString &prefix, const QString &extension)
{
    const QDir temp(QDir::tempPath());
    for (;;) {
        QByteArray random(8, Qt::Uninitialized);
        RandUtils::getRandomBytes(random.data(), random.size());
        const QString name = prefix + QLatin1Char('-') + QString::fromLatin1(random.toHex())
                             + suffixPart(extension);
        const QString path = temp.filePath(name);
        if (!QFileInfo::exists(path))
            return path;
    }
}

QDir FileSystemUtils::createDir(const QString &path)
{
    return QDir(path);
}

bool FileSystemUtils::fileContentsEqual(const QString &first, const QString &second)
{
    if (first.isEmpty() || second.isEmpty())
        return false;
    // Checked on the descriptor: a FIFO under either name would hold the
    // caller until a writer came, and has no contents to compare anyway.
    RegularFile a(first);
    RegularFile b(second);
    if (!a.open(QIODevice::ReadOnly) || !b.open(QIODevice::ReadOnly))
        return false;
    if (a.size() != b.size())
        return false;
    const qint64 chunk = 1 << 16;
    while (!a.atEnd()) {
        const QByteArray left = a.read(chunk);
        const QByteArray right = b.read(chunk);
        if (left != right || left.isEmpty())
            return false;
    }
    return b.atEnd();
}
