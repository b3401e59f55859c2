#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <zlib.h>

// One entry of a hand-made zip64 archive: its bytes, the sizes it declares
// (its own unless given), whether its CRC is wrong, and deflated bytes to
// store instead of its own.
struct Zip64TestEntry
{
    Zip64TestEntry(QString name = {}, QByteArray data = {})
        : name(std::move(name)), data(std::move(data))
    {
    }

    QString name;
    QByteArray data;
    qint64 declared = -1;
    bool wrongCrc = false;
    qint64 declaredPacked = -1;
    QByteArray packed;
};

inline QByteArray zipTestLittleEndian(quint64 value, int width)
{
    QByteArray bytes;
    for (int i = 0; i < width; ++i)
        bytes.append(char((value >> (8 * i)) & 0xff));
    return bytes;
}

inline QByteArray zipTestDeflate(const QByteArray &data, int flush = Z_FINISH)
{
    QByteArray packed(int(compressBound(uLong(data.size()))) + 64, Qt::Uninitialized);
    z_stream stream {};
    deflateInit2(&stream, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(packed.data());
    stream.avail_out = uInt(packed.size());
    deflate(&stream, flush);
    packed.truncate(int(stream.total_out));
    deflateEnd(&stream);
    return packed;
}

// A deflate stream of that many MiB of zeros, made without deflating them:
// one flushed block of a MiB repeated, then an empty last block.
inline QByteArray zipTestZerosDeflated(int mebibytes)
{
    const QByteArray block = zipTestDeflate(QByteArray(1 << 20, '\0'), Z_FULL_FLUSH);
    return block.repeated(mebibytes) + zipTestDeflate(QByteArray());
}

// Writes a zip archive whose entries carry their sizes in zip64 fields, as
// writers do for entries past 4 GiB (the 32-bit sizes are markers),
// deflated. A gap after the first entry (a hole in a file, never written)
// puts the later ones that far on: past 4 GiB their header offsets are zip64
// fields too, and a zip64 end record finds the directory.
inline bool writeZip64TestArchive(QIODevice *out, const QList<Zip64TestEntry> &entries,
                                  qint64 gapAfterFirst = 0)
{
    const auto le = zipTestLittleEndian;
    const quint64 marker = 0xffffffffu;
    qint64 position = 0;
    QByteArray directory;
    bool ok = true;
    for (const Zip64TestEntry &entry : entries) {
        const QByteArray packed = entry.packed.isNull() ? zipTestDeflate(entry.data) : entry.packed;
        quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()),
                                    uInt(entry.data.size())));
        if (entry.wrongCrc)
            crc ^= 1;
        const QByteArray name = entry.name.toUtf8();
        const qint64 size = entry.declared >= 0 ? entry.declared : entry.data.size();
        const qint64 packedSize = entry.declaredPacked >= 0 ? entry.declaredPacked : packed.size();
        const bool farOffset = quint64(position) >= marker;
        const QByteArray sizes = le(quint64(size), 8) + le(quint64(packedSize), 8);
        const QByteArray localExtra = le(1, 2) + le(16, 2) + sizes;
        const QByteArray centralExtra
                = farOffset ? le(1, 2) + le(24, 2) + sizes + le(quint64(position), 8) : localExtra;
        // Version 4.5, no flags, deflated, a fixed date; both sizes marked.
        const QByteArray common = le(45, 2) + le(0, 2) + le(8, 2) + le(0, 2) + le(0x21, 2)
                + le(crc, 4) + le(marker, 4) + le(marker, 4) + le(quint64(name.size()), 2);
        directory += le(0x02014b50, 4) + le(45, 2) + common + le(quint64(centralExtra.size()), 2)
                + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 4)
                + le(farOffset ? marker : quint64(position), 4) + name + centralExtra;
        const QByteArray local = le(0x04034b50, 4) + common + le(quint64(localExtra.size()), 2)
                + name + localExtra + packed;
        ok = ok && out->seek(position) && out->write(local) == local.size();
        position += local.size();
        if (&entry == &entries.first())
            position += gapAfterFirst;
    }
    const int count = entries.size();
    QByteArray end;
    const bool far = quint64(position) >= marker;
    if (far) {
        const qint64 record = position + directory.size();
        end += le(0x06064b50, 4) + le(44, 8) + le(45, 2) + le(45, 2) + le(0, 4) + le(0, 4)
                + le(quint64(count), 8) + le(quint64(count), 8) + le(quint64(directory.size()), 8)
                + le(quint64(position), 8);
        end += le(0x07064b50, 4) + le(0, 4) + le(quint64(record), 8) + le(1, 4);
    }
    end += le(0x06054b50, 4) + le(0, 2) + le(0, 2) + le(quint64(count), 2) + le(quint64(count), 2)
            + le(quint64(directory.size()), 4) + le(far ? marker : quint64(position), 4) + le(0, 2);
    const QByteArray tail = directory + end;
    return ok && out->seek(position) && out->write(tail) == tail.size();
}

inline QByteArray zip64TestArchive(const QList<Zip64TestEntry> &entries)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writeZip64TestArchive(&buffer, entries);
    return buffer.data();
}
