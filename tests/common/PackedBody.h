#pragma once

#include <QByteArray>

// Bodies packed as a server sends them with "Content-Encoding": deflate in
// the zlib format, the same without its header, or gzip. Made with Qt's
// own compressor, so a test needs no zlib of its own.
namespace PackedBody {

inline QByteArray zlibDeflate(const QByteArray &bytes)
{
    return qCompress(bytes, 9).mid(4); // without Qt's length prefix
}

inline QByteArray rawDeflate(const QByteArray &bytes)
{
    return zlibDeflate(bytes).mid(2).chopped(4); // without header and checksum
}

inline quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xffffffffu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray gzip(const QByteArray &bytes)
{
    QByteArray packed("\x1f\x8b\x08\0\0\0\0\0\0\x03", 10);
    packed += rawDeflate(bytes);
    const auto appendLittleEndian = [&packed](quint32 value) {
        for (int i = 0; i < 4; ++i)
            packed += char((value >> (8 * i)) & 0xff);
    };
    appendLittleEndian(crc32Of(bytes));
    appendLittleEndian(quint32(bytes.size()));
    return packed;
}

} // namespace PackedBody
