#include "wordPluginBridge/ArgsFile.h"

#include <QDebug>
#include <QFile>
#include <QTemporaryFile>
#include <QTextCodec>

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

const QChar argsFileSeparator(0x0001);

QTextCodec *argsFileCodec()
{
    QTextCodec *codec = QTextCodec::codecForName("UTF-16LE");
    if (!codec)
        qWarning() << "Unable to load args file codec";
    return codec;
}

bool isPrivateExchangeFolder(const QString &folder)
{
    struct stat info = {};
    const QByteArray native = QFile::encodeName(folder);
    return !native.isEmpty() && !native.contains('\0') && ::lstat(native.constData(), &info) == 0
            && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 0022) == 0;
}

QStringList readArgsFile(const QString &path, bool *ok)
{
    *ok = false;
    // Arguments (a port that is stored for good, say) are taken only from a
    // file of this account's that no one else can write, never through a link.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat info = {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & 0022) != 0) {
        if (fd >= 0)
            ::close(fd);
        qWarning() << "Unable to open args file" << path;
        return QStringList();
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        qWarning() << "Unable to open args file" << path;
        return QStringList();
    }
    QByteArray bytes = file.readAll();
    QTextCodec *codec = argsFileCodec();
    if (!codec)
        return QStringList();
    // Whole code units only; a leading byte-order mark is not part of the
    // text, and the codec is told so it keeps any further U+FEFF.
    if (bytes.size() % 2 != 0)
        bytes.chop(1);
    if (bytes.startsWith("\xff\xfe"))
        bytes.remove(0, 2);
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QString text = codec->toUnicode(bytes.constData(), bytes.size(), &state);
    *ok = true;
    return text.split(argsFileSeparator, Qt::KeepEmptyParts);
}

int writeFile(const QString &path, const QString &text, bool *ok)
{
    *ok = false;
    // A new private file of a random name (created exclusively, so a link
    // planted under a name is never followed), then moved over the path.
    QTemporaryFile file(path + QLatin1String(".XXXXXX.temp"));
    if (!file.open()) {
        qWarning() << "Unable to write args file" << path;
        return -1;
    }
    const QString tempPath = file.fileName();
    QTextCodec *codec = argsFileCodec();
    if (!codec)
        return -1;
    // The plug-in reads the bytes as they are: no byte-order mark.
    QTextCodec::ConverterState state(QTextCodec::IgnoreHeader);
    const QByteArray bytes = codec->fromUnicode(text.constData(), text.size(), &state);
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qWarning() << "Unable to write args file" << path;
        return -1;
    }
    file.close();
    // rename(2) replaces the target in one step, so a reader never finds it
    // missing; QFile::rename would remove the target first.
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData())
        != 0) {
        qWarning() << "Unable to write args file" << path;
        return -1;
    }
    file.setAutoRemove(false);
    *ok = true;
    return bytes.size();
}

int writeArgsFile(const QString &path, const QStringList &texts, bool *ok)
{
    return writeFile(path, texts.join(argsFileSeparator), ok);
}
