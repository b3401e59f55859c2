#include "importExport/ImportTextDecoder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstring>

namespace ImportTextDecoding {

// Windows-1252's characters for 0x80 to 0x9F; its five unused bytes stay
// the control characters Latin-1 has there.
const ushort windows1252High[32]
        = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
           0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
           0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QChar windows1252(uchar c)
{
    return c >= 0x80 && c < 0xA0 ? QChar(windows1252High[c - 0x80]) : QChar(c);
}

// The length of the valid UTF-8 sequence at data[i]: 0 when it is none,
// -1 when the end of the data cuts it off.
int sequenceLength(const uchar *data, int size, int i)
{
    const uchar c = data[i];
    if (c < 0x80)
        return 1;
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        // No overlong forms, no surrogates.
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < length; ++k) {
        if (i + k >= size)
            return -1;
        const uchar next = data[i + k];
        if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
            return 0;
    }
    return length;
}

// Whether the valid sequence read as Windows-1252 would be what UTF-8
// text looks like misread ("Ã¼" for "ü", "â€™" for "’"), which Windows-1252
// text itself hardly holds: "Ã" or "Â" before a symbol, or a run of three
// or four such bytes. "É”" from "\xC9\x94" may well be Windows-1252.
bool readsAsMojibake(const uchar *data, int i, int length)
{
    return length >= 3 || data[i] == 0xC2 || data[i] == 0xC3;
}

uint codePoint(const uchar *data, int i, int length)
{
    static const uchar leadMask[5] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint point = data[i] & leadMask[length];
    for (int k = 1; k < length; ++k)
        point = (point << 6) | (data[i + k] & 0x3F);
    return point;
}

} // namespace ImportTextDecoding

void ImportTextDecoder::scan(const QByteArray &bytes)
{
    using namespace ImportTextDecoding;
    const QByteArray data = m_scanPending.isEmpty() ? bytes : m_scanPending + bytes;
    m_scanPending.clear();
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const int size = data.size();
    for (int i = 0; i < size;) {
        if (p[i] < 0x80) {
            ++i;
            // Runs of ASCII, most of any file, eight bytes at a time.
            quint64 word = 0;
            while (i + 8 <= size && (memcpy(&word, p + i, 8), (word & 0x8080808080808080ULL) == 0))
                i += 8;
            continue;
        }
        const int length = sequenceLength(p, size, i);
        if (length < 0) {
            m_scanPending = data.mid(i);
            return;
        }
        if (length == 0) {
            ++m_strayBytes;
            ++i;
        } else {
            ++m_validSequences;
            if (readsAsMojibake(p, i, length))
                ++m_mojibakeSequences;
            i += length;
        }
    }
}

ImportTextDecoder::Encoding ImportTextDecoder::encoding() const
{
    // A sequence the end of the file cuts off is stray too.
    const qint64 stray = m_strayBytes + m_scanPending.size();
    if (stray == 0)
        return Utf8;
    // A Windows-1252 file may hold a pair of bytes that happens to be
    // UTF-8 ("\xC9\x94" is "É”"); UTF-8 must outweigh the stray bytes.
    // A sequence that Windows-1252 would make nonsense of weighs double:
    // one "ü" beside one stray Latin-1 "é" is UTF-8 with a stray byte.
    return m_validSequences + m_mojibakeSequences > stray ? Utf8WithStrayBytes : Windows1252;
}

QString ImportTextDecoder::decode(const QByteArray &bytes, bool last)
{
    using namespace ImportTextDecoding;
    const Encoding chosen = encoding();
    const QByteArray data = m_pending.isEmpty() ? bytes : m_pending + bytes;
    m_pending.clear();
    const auto *p = reinterpret_cast<const uchar *>(data.constData());
    const int size = data.size();
    QString text;
    text.reserve(size);
    if (chosen == Windows1252) {
        for (int i = 0; i < size; ++i)
            text.append(windows1252(p[i]));
        return text;
    }
    for (int i = 0; i < size;) {
        const uchar c = p[i];
        if (c < 0x80) {
            text.append(QLatin1Char(char(c)));
            if (c == '\n' || (c == '\r' && i + 1 < size && p[i + 1] != '\n'))
                ++m_line;
            ++i;
            continue;
        }
        const int length = sequenceLength(p, size, i);
        if (length < 0 && !last) {
            m_pending = data.mid(i);
            break;
        }
        if (length <= 0) {
            text.append(windows1252(c));
            if (m_strayLines.isEmpty() || m_strayLines.last() != m_line)
                m_strayLines.append(m_line);
            ++i;
            continue;
        }
        const uint point = codePoint(p, i, length);
        if (QChar::requiresSurrogates(point)) {
            text.append(QChar(QChar::highSurrogate(point)));
            text.append(QChar(QChar::lowSurrogate(point)));
        } else {
            text.append(QChar(point));
        }
        i += length;
    }
    return text;
}

QString ImportTextDecoder::warning() const
{
    switch (encoding()) {
    case Utf8:
        return QString();
    case Windows1252:
        return QCoreApplication::translate(
                "ImportTextDecoder",
                "The file is not UTF-8 encoded; its text was read as Windows-1252 (Latin-1).");
    case Utf8WithStrayBytes:
        break;
    }
    QStringList lines;
    for (int i = 0; i < m_strayLines.size() && i < 10; ++i)
        lines.append(QString::number(m_strayLines.at(i)));
    if (m_strayLines.size() > 10)
        lines.append(QStringLiteral("…"));
    return (m_strayLines.size() == 1
                    ? QCoreApplication::translate("ImportTextDecoder",
                                                  "Bytes that are not UTF-8 were read as "
                                                  "Windows-1252 characters on line %1.")
                    : QCoreApplication::translate("ImportTextDecoder",
                                                  "Bytes that are not UTF-8 were read as "
                                                  "Windows-1252 characters on lines %1."))
            .arg(lines.join(QLatin1String(", ")));
}

QString ImportTextDecoder::decodeAll(const QByteArray &bytes, QString *warning)
{
    ImportTextDecoder decoder;
    decoder.scan(bytes);
    QString text = decoder.decode(bytes, true);
    if (warning)
        *warning = decoder.warning();
    return text;
}

const char *ImportTextDecoder::utf16CodecName(const QByteArray &bytes)
{
    if (bytes.startsWith("\xFF\xFE") && !bytes.startsWith(QByteArray("\xFF\xFE\x00\x00", 4)))
        return "UTF-16LE";
    if (bytes.startsWith("\xFE\xFF"))
        return "UTF-16BE";
    const int sample = int(qMin<qint64>(bytes.size(), 4096)) & ~1;
    if (sample < 4)
        return nullptr;
    int evenZeros = 0;
    int oddZeros = 0;
    for (int i = 0; i < sample; i += 2) {
        evenZeros += bytes.at(i) == 0;
        oddZeros += bytes.at(i + 1) == 0;
    }
    const int pairs = sample / 2;
    if (oddZeros * 2 > pairs && evenZeros * 10 < pairs)
        return "UTF-16LE";
    if (evenZeros * 2 > pairs && oddZeros * 10 < pairs)
        return "UTF-16BE";
    return nullptr;
}
