/*
 * Inflates a body chunk by chunk with zlib and passes the output to a sink in pieces. The zlib
 * state lives across decode() calls, so input may be cut at arbitrary points. The constructor
 * opens the stream for a zlib or gzip header; decode() may reopen it once as raw deflate. An error
 * is remembered and makes later calls fail at once.
 */
#include "network/PackedBodyDecoder.h"

#include <zlib.h>

namespace {

const int UnpackedPieceBytes = 64 * 1024;
// zlib's window bits: a zlib or gzip header read either way, or none.
const int WithHeaderBits = 15 + 32;
const int RawBits = -15;

} // namespace

// Kept out of the header so that its users need not include zlib.
struct PackedBodyDecoder::Stream
{
    z_stream zlib {};
    bool open = false;
};

PackedBodyDecoder::Encoding PackedBodyDecoder::encodingOf(const QByteArray &contentEncoding)
{
    const QByteArray value = contentEncoding.trimmed().toLower();
    if (value.isEmpty() || value == "identity")
        return Identity;
    if (value == "gzip" || value == "x-gzip")
        return Gzip;
    if (value == "deflate")
        return Deflate;
    return Unknown;
}

PackedBodyDecoder::PackedBodyDecoder(Encoding encoding)
    : m_stream(new Stream)
    , m_encoding(encoding)
{
    start(WithHeaderBits);
}

// Defined here because the unique_ptr needs the complete Stream type to delete it.
PackedBodyDecoder::~PackedBodyDecoder()
{
    if (m_stream->open)
        inflateEnd(&m_stream->zlib);
}

bool PackedBodyDecoder::start(int windowBits)
{
    // A restart must release the previous zlib state first, or its memory would leak.
    if (m_stream->open)
        inflateEnd(&m_stream->zlib);
    m_stream->zlib = z_stream {};
    m_stream->open = inflateInit2(&m_stream->zlib, windowBits) == Z_OK;
    if (!m_stream->open)
        m_error = QStringLiteral("the unpacker could not start");
    return m_stream->open;
}

bool PackedBodyDecoder::decode(const char *data, qint64 size, const Sink &sink)
{
    if (!m_stream->open || !m_error.isEmpty())
        return false;
    z_stream &zlib = m_stream->zlib;
    const char *next = data;
    qint64 left = size;
    char piece[UnpackedPieceBytes];
    while (left > 0) {
        // Checked only when more bytes arrive, so a body that stops exactly at the stream's end
        // leaves ended() true. A second gzip member sets it back to false until that member is
        // complete too.
        if (m_ended) {
            // Another gzip member follows the first; anything else is not
            // part of the answer.
            if (m_encoding != Gzip || inflateReset(&zlib) != Z_OK) {
                m_error = QStringLiteral("bytes follow the end of the packed answer");
                return false;
            }
            m_ended = false;
        }
        // zlib counts input in a uInt while size is 64 bits wide, so the input goes in steps of at
        // most 1 GiB: 3 GiB takes three rounds.
        const uInt chunk = uInt(qMin<qint64>(left, 1 << 30));
        zlib.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(next));
        zlib.avail_in = chunk;
        int status = Z_OK;
        do {
            zlib.next_out = reinterpret_cast<Bytef *>(piece);
            zlib.avail_out = sizeof(piece);
            status = inflate(&zlib, Z_NO_FLUSH);
            // Falling back is possible only while nothing has reached the sink and the failure
            // lies in the two header bytes. m_triedRaw limits the recursion to one level.
            if (status == Z_DATA_ERROR && m_encoding == Deflate && !m_unpackedAny && !m_triedRaw
                && next == data && zlib.total_in <= 2) {
                // Some servers send "deflate" without the zlib header.
                m_triedRaw = true;
                if (!start(RawBits))
                    return false;
                return decode(data, size, sink);
            }
            // Z_BUF_ERROR only means that no progress is possible now, for instance when the input
            // ran out just as the piece filled up; the next call goes on from there.
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
                m_error = zlib.msg ? QString::fromLatin1(zlib.msg)
                                   : QStringLiteral("the packed bytes are broken");
                return false;
            }
            const qint64 unpacked = qint64(sizeof(piece)) - zlib.avail_out;
            if (unpacked > 0) {
                m_unpackedAny = true;
                // A stop by the sink leaves error() empty, which tells it from broken data.
                if (!sink(piece, unpacked))
                    return false;
            }
        } while (status != Z_STREAM_END && zlib.avail_out == 0);
        // With 100 bytes in and a gzip member ending after 60, avail_in is 40, so the next round
        // starts at byte 60 with 40 left.
        const qint64 used = qint64(chunk) - zlib.avail_in;
        next += used;
        left -= used;
        if (status == Z_STREAM_END)
            m_ended = true;
        else if (used == 0 && zlib.avail_in > 0)
            break; // cannot happen with room for output; no endless loop
    }
    return true;
}
