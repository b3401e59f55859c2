#include "QZipReader.h"

#include "libCorvanta/ZipDeviceIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>

#include <functional>

namespace Corvanta {

class QZipReader::Private
{
public:
    void open(QIODevice *openDevice)
    {
        device = openDevice;
        if (!device->isOpen() && !device->open(QIODevice::ReadOnly)) {
            status = FileOpenError;
            return;
        }
        if (!device->isReadable()) {
            status = FilePermissionsError;
            return;
        }
        zlib_filefunc64_def io = ZipDeviceIo::functions();
        archive = unzOpen2_64(device, &io);
        if (!archive) {
            status = FileReadError;
            return;
        }
        readEntries();
    }

    void readEntries()
    {
        for (int result = unzGoToFirstFile(archive); result == UNZ_OK;
             result = unzGoToNextFile(archive)) {
            unz_file_info64 info;
            char name[4096];
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), nullptr, 0, nullptr, 0)
                != UNZ_OK) {
                status = FileReadError;
                return;
            }
            FileInfo entry;
            // Bit 11 marks UTF-8 names; older archives use the DOS code page,
            // which agrees with Latin-1 closely enough for ASCII names.
            entry.filePath = (info.flag & (1 << 11)) ? QString::fromUtf8(name)
                                                     : QString::fromLatin1(name);
            entry.isDir = entry.filePath.endsWith(QLatin1Char('/'));
            entry.isFile = !entry.isDir;
            entry.size = static_cast<qint64>(info.uncompressed_size);
            entry.compressedSize = static_cast<qint64>(info.compressed_size);
            entry.crc = static_cast<quint32>(info.crc);
            const tm_unz &t = info.tmu_date;
            entry.lastModified = QDateTime(QDate(int(t.tm_year), int(t.tm_mon) + 1, int(t.tm_mday)),
                                           QTime(int(t.tm_hour), int(t.tm_min), int(t.tm_sec)));
            entries.append(entry);
        }
    }

    // Calls the sink with each piece of the entry. Reading stops as soon as
    // the entry gives more than it declares: a size written small in the
    // directory must not let an entry grow without bound.
    bool streamEntry(const QString &name, const std::function<bool(const char *, int)> &sink) const
    {
        if (!archive)
            return false;
        // Locate by our decoded list, so UTF-8 and legacy names both match.
        int index = -1;
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).filePath == name) {
                index = i;
                break;
            }
        }
        if (index < 0)
            return false;
        if (unzGoToFirstFile(archive) != UNZ_OK)
            return false;
        for (int i = 0; i < index; ++i) {
            if (unzGoToNextFile(archive) != UNZ_OK)
                return false;
        }
        if (unzOpenCurrentFile(archive) != UNZ_OK)
            return false;
        const qint64 declared = entries.at(index).size;
        qint64 total = 0;
        char buffer[65536];
        int n = 0;
        bool ok = true;
        while (ok && (n = unzReadCurrentFile(archive, buffer, sizeof(buffer))) > 0) {
            total += n;
            ok = total <= declared && sink(buffer, n);
        }
        // unzCloseCurrentFile checks the CRC of what was read.
        const int closed = unzCloseCurrentFile(archive);
        return ok && n == 0 && total == declared && closed == UNZ_OK;
    }

    QByteArray readEntry(const QString &name, bool *ok) const
    {
        QByteArray data;
        *ok = streamEntry(name, [&data](const char *piece, int size) {
            data.append(piece, size);
            return true;
        });
        return *ok ? data : QByteArray();
    }

    void close()
    {
        if (archive) {
            unzClose(archive);
            archive = nullptr;
        }
        if (ownedFile)
            ownedFile->close();
    }

    std::unique_ptr<QFile> ownedFile;
    QIODevice *device = nullptr;
    unzFile archive = nullptr;
    Status status = NoError;
    QList<FileInfo> entries;
};

QZipReader::QZipReader(const QString &path)
    : d(new Private)
{
    d->ownedFile.reset(new QFile(path));
    if (!d->ownedFile->exists()) {
        d->status = FileOpenError;
        return;
    }
    d->open(d->ownedFile.get());
}

QZipReader::QZipReader(QIODevice *device)
    : d(new Private)
{
    if (!device) {
        d->status = FileOpenError;
        return;
    }
    d->open(device);
}

QZipReader::~QZipReader()
{
    d->close();
}

bool QZipReader::isReadable() const
{
    return d->archive != nullptr && d->status == NoError;
}

QZipReader::Status QZipReader::status() const
{
    return d->status;
}

int QZipReader::count() const
{
    return d->entries.size();
}

QList<QZipReader::FileInfo> QZipReader::fileInfoList() const
{
    return d->entries;
}

QByteArray QZipReader::fileData(const QString &name) const
{
    bool ok = false;
    return d->readEntry(name, &ok);
}

bool QZipReader::extractEntry(const QString &name, QIODevice *out) const
{
    return d->streamEntry(
            name, [out](const char *piece, int size) { return out->write(piece, size) == size; });
}

bool QZipReader::extractAll(const QString &directory) const
{
    if (!isReadable())
        return false;
    const QDir base(directory);
    if (!base.exists() && !QDir().mkpath(directory))
        return false;
    const QString root = QFileInfo(base.absolutePath()).canonicalFilePath();

    bool ok = true;
    for (const FileInfo &entry : d->entries) {
        // Names come from outside: only plain relative paths below the folder.
        const QString cleaned = QDir::cleanPath(entry.filePath);
        if (entry.filePath.startsWith(QLatin1Char('/')) || QDir::isAbsolutePath(cleaned)
            || cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))
            || entry.filePath.contains(QLatin1Char('\\'))) {
            ok = false;
            continue;
        }
        const QString target = base.absoluteFilePath(cleaned);
        if (entry.isDir) {
            ok = QDir().mkpath(target) && ok;
            continue;
        }
        const QString parent = QFileInfo(target).absolutePath();
        if (!QDir().mkpath(parent)) {
            ok = false;
            continue;
        }
        // A folder reached through a link made by an earlier entry must not
        // lead outside the folder either.
        const QString canonicalParent = QFileInfo(parent).canonicalFilePath();
        if (canonicalParent != root && !canonicalParent.startsWith(root + QLatin1Char('/'))) {
            ok = false;
            continue;
        }
        QFile file(target);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            || !extractEntry(entry.filePath, &file)) {
            ok = false;
        }
    }
    return ok;
}

void QZipReader::close()
{
    d->close();
}

} // namespace Corvanta
