#include "PdfnetBoundedReads.h"

#include <algorithm>

#include <poppler/Object.h>
#include <poppler/PDFDoc.h>
#include <poppler/Stream.h>
#include <poppler/XRef.h>

#include <zlib.h>

namespace PdfnetBoundedReads {

std::vector<unsigned char> inflated(const std::vector<unsigned char> &raw, std::size_t limit,
                                    bool *overLimit)
{
    std::vector<unsigned char> out;
    *overLimit = false;
    z_stream zlib {};
    if (raw.empty() || inflateInit(&zlib) != Z_OK)
        return out;
    out.resize(std::min(limit, std::max<std::size_t>(raw.size() * 4, 4096)));
    zlib.next_in = const_cast<Bytef *>(raw.data());
    zlib.avail_in = uInt(raw.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (zlib.total_out == out.size()) {
            if (out.size() >= limit) {
                *overLimit = true;
                break;
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        zlib.next_out = out.data() + zlib.total_out;
        zlib.avail_out = uInt(out.size() - zlib.total_out);
        result = inflate(&zlib, Z_NO_FLUSH);
    }
    const std::size_t size = zlib.total_out;
    inflateEnd(&zlib);
    if (result != Z_STREAM_END)
        return {};
    out.resize(size);
    return out;
}

std::vector<unsigned char> inflatedByZlib(const Object &stream, std::size_t limit, bool *overLimit)
{
    *overLimit = false;
    if (!stream.isStream() || stream.getStream()->getKind() != strFlate)
        return {};
    Dict *dict = stream.streamGetDict();
    const Object filter = dict->lookup("Filter");
    const bool flateOnly = filter.isName("FlateDecode")
            || (filter.isArray() && filter.arrayGetLength() == 1
                && filter.arrayGet(0).isName("FlateDecode"));
    Stream *file = stream.getStream()->getNextStream();
    if (!flateOnly || !dict->lookup("DecodeParms").isNull() || !file
        || file->getKind() != strFile)
        return {};
    // The raw bytes are no more than the file holds.
    const std::vector<unsigned char> raw = file->toUnsignedChars();
    stream.getStream()->close();
    return inflated(raw, limit, overLimit);
}

std::vector<unsigned char> readUpTo(Stream *stream, std::size_t limit)
{
    std::vector<unsigned char> out;
    unsigned char chunk[65536];
    stream->reset();
    while (out.size() <= limit) {
        const std::size_t wanted = std::min(sizeof chunk, limit + 1 - out.size());
        const int got = stream->doGetChars(int(wanted), chunk);
        if (got <= 0)
            break;
        out.insert(out.end(), chunk, chunk + got);
    }
    stream->close();
    return out;
}

std::vector<unsigned char> decodedUpTo(const Object &stream, std::size_t limit, bool *overLimit)
{
    std::vector<unsigned char> bytes = inflatedByZlib(stream, limit + 1, overLimit);
    if (bytes.empty() && !*overLimit && stream.isStream())
        bytes = readUpTo(stream.getStream(), limit);
    if (*overLimit || bytes.size() > limit) {
        *overLimit = true;
        return {};
    }
    return bytes;
}

QByteArray catalogMetadata(PDFDoc *document, bool *overLimit)
{
    if (overLimit)
        *overLimit = false;
    if (!document || !document->isOk())
        return QByteArray();
    // As the library reads it, but through a bound: a packet cut short is
    // no packet.
    const Object catalog = document->getXRef()->getCatalog();
    const Object metadata = catalog.isDict() ? catalog.dictLookup("Metadata") : Object(objNull);
    if (!metadata.isStream())
        return QByteArray();
    const std::vector<unsigned char> bytes = readUpTo(metadata.getStream(), metadataCap);
    if (bytes.size() > metadataCap) {
        if (overLimit)
            *overLimit = true;
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

} // namespace PdfnetBoundedReads
