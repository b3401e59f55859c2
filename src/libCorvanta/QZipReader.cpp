#include "QZipReader.h"

#include "libCorvanta/ZipDeviceIo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <minizip/unzip.h>
#include <zlib.h>

#include <functional>
#include <limits>
#include <vector>

namespace Corvanta {

namespace {

// The little-endian number of the given width at the index.
quint64 zipLittleEndian(const QByteArray &bytes, int at, int width)
{
    quint64 value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | uchar(bytes.at(at + i));
    return value;
}

const quint64 zip64Marker = 0xffffffffu;

} // namespace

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
        QByteArray extra(0xffff, Qt::Uninitialized);
        for (int result = unzGoToFirstFile(archive); result == UNZ_OK;
             result = unzGoToNextFile(archive)) {
            unz_file_info64 info;
            char name[4096];
            if (unzGetCurrentFileInfo64(archive, &info, name, sizeof(name), extra.data(),
                                        uLong(extra.size()), nullptr, 0)
                != UNZ_OK) {
                status = FileReadError;
                return;
            }
            qint64 header = localHeaderOffset();
            if (!readZip64Fields(extra.left(int(info.size_file_extra)), &info, &header)) {
                status = FileReadError;
                return;
            }
            headerOffsets.append(header);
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

    // The offset of the current entry's local header, read from its
    // central record: minizip keeps it to itself. -1 when the record is not
    // where minizip says (bytes before the archive); minizip finds the data
    // of such an entry itself.
    qint64 localHeaderOffset() const
    {
        if (!device->seek(qint64(unzGetOffset64(archive))))
            return -1;
        const QByteArray record = device->read(46);
        if (record.size() != 46 || zipLittleEndian(record, 0, 4) != 0x02014b50)
            return -1;
        return qint64(zipLittleEndian(record, 42, 4));
    }

    // minizip leaves the sizes and the header offset of a zip64 entry at
    // their 0xffffffff marker: the real ones are in the zip64 field of the
    // entry's extra data, only those marked, in this order. False when a
    // marked value is missing.
    static bool readZip64Fields(const QByteArray &extra, unz_file_info64 *info, qint64 *header)
    {
        // An unknown offset (-1) stays unknown.
        quint64 offset = *header >= 0 ? quint64(*header) : 0;
        const bool marked = info->uncompressed_size == zip64Marker
                || info->compressed_size == zip64Marker || offset == zip64Marker;
        if (!marked)
            return true;
        for (int at = 0; at + 4 <= extra.size();) {
            const quint64 id = zipLittleEndian(extra, at, 2);
            const int size = int(zipLittleEndian(extra, at + 2, 2));
            const int end = at + 4 + size;
            if (end > extra.size())
                return false;
            if (id == 1) {
                quint64 unpacked = info->uncompressed_size;
                quint64 packed = info->compressed_size;
                int field = at + 4;
                for (quint64 *value : {&unpacked, &packed, &offset}) {
                    if (*value != zip64Marker)
                        continue;
                    if (field + 8 > end)
                        return false;
                    *value = zipLittleEndian(extra, field, 8);
                    field += 8;
                }
                const quint64 largest = quint64(std::numeric_limits<qint64>::max());
                if (unpacked > largest || packed > largest || offset > largest)
                    return false;
                info->uncompressed_size = unpacked;
                info->compressed_size = packed;
                if (*header >= 0)
                    *header = qint64(offset);
                return true;
            }
            at = end;
        }
        return false;
    }

    // Where the data of the entry whose local header is at the offset
    // starts; -1 when no local header is there.
    qint64 dataStart(qint64 header) const
    {
        if (!device->seek(header))
            return -1;
        const QByteArray local = device->read(30);
        if (local.size() != 30 || zipLittleEndian(local, 0, 4) != 0x04034b50)
            return -1;
        return header + 30 + qint64(zipLittleEndian(local, 26, 2))
                + qint64(zipLittleEndian(local, 28, 2));
    }

    // Calls the sink with each piece of the entry. Reading stops as soon as
    // the entry gives more than it declares: a size written small in the
    // directory must not let an entry grow without bound.
    bool streamEntry(const QString &name, const std::function<bool(const char *, int)> &sink) const
    {
        entryError = NoSuchEntry;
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
        entryError = EntryDamaged;
        if (unzGoToFirstFile(archive) != UNZ_OK)
            return false;
        for (int i = 0; i < index; ++i) {
            if (unzGoToNextFile(archive) != UNZ_OK)
                return false;
        }
        // minizip would read the data with the sizes and the offset it
        // knows, the 0xffffffff markers for a zip64 entry, running past the
        // entry's end or reading from the wrong place; so the data is found,
        // read and inflated here, for all entries alike, with the sizes and
        // offset read from the zip64 fields.
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return false;
        qint64 start = -1;
        if (headerOffsets.at(index) >= 0) {
            start = dataStart(headerOffsets.at(index));
        } else if (unzOpenCurrentFile(archive) == UNZ_OK) {
            start = qint64(unzGetCurrentFileZStreamPos64(archive));
            unzCloseCurrentFile(archive);
        }
        if (start < 0)
            return false;
        const bool stored = info.compression_method == 0;
        // Encrypted entries (bit 0) and other methods are not read.
        if ((info.flag & 1) || (!stored && info.compression_method != Z_DEFLATED)
            || !device->seek(start))
            return false;

        const FileInfo &entry = entries.at(index);
        qint64 packedLeft = entry.compressedSize;
        qint64 total = 0;
        uLong crc = crc32(0L, Z_NULL, 0);
        // Checked, counted and handed on piece by piece.
        const auto take = [&](const char *data, int size) {
            total += size;
            if (total > entry.size) {
                entryError = EntryLongerThanDeclared;
                return false;
            }
            crc = crc32(crc, reinterpret_cast<const Bytef *>(data), uInt(size));
            if (!sink(data, size)) {
                entryError = EntryNotTaken;
                return false;
            }
            return true;
        };
        std::vector<char> packed(65536);
        std::vector<char> unpacked(65536);
        z_stream stream {};
        if (!stored && inflateInit2(&stream, -MAX_WBITS) != Z_OK)
            return false;
        int inflated = Z_OK;
        bool ok = true;
        while (ok && packedLeft > 0 && inflated != Z_STREAM_END) {
            const qint64 n = device->read(packed.data(), qMin<qint64>(packedLeft, packed.size()));
            if (n <= 0) {
                ok = false;
                break;
            }
            packedLeft -= n;
            if (stored) {
                ok = take(packed.data(), int(n));
                continue;
            }
            stream.next_in = reinterpret_cast<Bytef *>(packed.data());
            stream.avail_in = uInt(n);
            do {
                stream.next_out = reinterpret_cast<Bytef *>(unpacked.data());
                stream.avail_out = uInt(unpacked.size());
                inflated = inflate(&stream, Z_NO_FLUSH);
                if (inflated != Z_OK && inflated != Z_STREAM_END && inflated != Z_BUF_ERROR) {
                    ok = false;
                    break;
                }
                const int size = int(unpacked.size() - stream.avail_out);
                if (size > 0 && !take(unpacked.data(), size)) {
                    ok = false;
                    break;
                }
                if (inflated == Z_BUF_ERROR && size == 0)
                    break;
            } while (inflated != Z_STREAM_END && (stream.avail_in > 0 || stream.avail_out == 0));
        }
        if (!stored)
            inflateEnd(&stream);
        // Damaged unless a piece was refused above.
        if (!ok || (!stored && inflated != Z_STREAM_END) || total != entry.size
            || crc != entry.crc)
            return false;
        entryError = EntryRead;
        return true;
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
    mutable EntryError entryError = EntryRead;
    QList<FileInfo> entries;
    // Where each entry's local header starts; -1 where minizip finds it.
    QList<qint64> headerOffsets;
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

bool QZipReader::extractEntry(const QString &name,
                              const std::function<bool(const char *, int)> &receiver) const
{
    return d->streamEntry(name, receiver);
}

QZipReader::EntryError QZipReader::entryError() const
{
    return d->entryError;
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
