/*
 * Decodes PDF streams under a byte limit, so that a small compressed stream cannot expand without
 * end in memory. decodedUpTo() tries zlib directly through inflatedByZlib() and, when that yields
 * nothing, turns to readUpTo(), which uses the library's own decoder. An empty result can mean
 * several things, so overLimit tells a stream that was too large from one that was unreadable or
 * held nothing. The metadata and font checks are built on these readers.
 */
#include "PdfnetBoundedReads.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include <poppler/Object.h>
#include <poppler/PDFDoc.h>
#include <poppler/Page.h>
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
    // The buffer starts at four times the input, at least 4096 bytes, and doubles without passing
    // the limit: 5000 raw bytes get 20000, then 40000.
    out.resize(std::min(limit, std::max<std::size_t>(raw.size() * 4, 4096)));
    zlib.next_in = const_cast<Bytef *>(raw.data());
    zlib.avail_in = uInt(raw.size());
    int result = Z_OK;
    // Input that ends early makes inflate() return Z_BUF_ERROR, which leaves the loop as other
    // errors do.
    while (result == Z_OK) {
        if (zlib.total_out == out.size()) {
            if (out.size() >= limit) {
                *overLimit = true;
                break;
            }
            out.resize(std::min(limit, out.size() * 2));
        }
        // The output pointer is set afresh each round because resize() may have moved the buffer.
        zlib.next_out = out.data() + zlib.total_out;
        zlib.avail_out = uInt(out.size() - zlib.total_out);
        result = inflate(&zlib, Z_NO_FLUSH);
    }
    const std::size_t size = zlib.total_out;
    inflateEnd(&zlib);
    // Partial output is dropped, so a damaged stream is not taken for a whole one.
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
    // Only a lone Flate filter without parameters, lying directly on the file's bytes, is handled
    // here. Anything else returns empty with overLimit false, which sends decodedUpTo() to the
    // library's decoder.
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
    // Reads up to one byte past the limit, so a result longer than the limit means there was too
    // much. With a limit of 100000 the requests can be 65536 and then 34465 bytes.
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
    // The extra byte leaves room for a stream of exactly the limit to finish; one that is a byte
    // longer is caught by the size test below.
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
    // Exactly metadataCap bytes are still accepted; only the extra byte from readUpTo() shows an
    // excess.
    if (bytes.size() > metadataCap) {
        if (overLimit)
            *overLimit = true;
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
}

// Returns the object number of the font file at which a cap was passed, or -1 when none was or the
// document cannot be used.
int oversizedFontFile(PDFDoc *document)
{
    if (!document || !document->isOk())
        return -1;
    XRef *xref = document->getXRef();
    std::unordered_set<int> reached;
    std::size_t decoded = 0;
    // What the pages draw, walked from their resources and their
    // annotations' appearances by every reference (fonts, forms, patterns,
    // Type 3 glyphs, soft masks), each object once: the objects no page
    // draws (outlines, links, structure) are never parsed.
    std::vector<Object> pending;
    // Marking references by object number ends cycles. Direct containers cannot form one without a
    // reference, so they are queued unmarked; plain values are dropped.
    const auto follow = [&](const Object &value) {
        if (value.isRef()) {
            if (reached.insert(value.getRef().num).second)
                pending.push_back(xref->fetch(value.getRef()));
        } else if (value.isDict() || value.isArray() || value.isStream()) {
            pending.push_back(value.copy());
        }
    };
    for (int number = 1; number <= document->getNumPages(); ++number) {
        Page *page = document->getPage(number);
        if (!page)
            continue;
        follow(*page->getResourceDictObject());
        const Object annotations = page->getAnnotsObject();
        for (int i = 0; annotations.isArray() && i < annotations.arrayGetLength(); ++i) {
            const Object annotation = annotations.arrayGet(i);
            // lookupNF() leaves a reference unresolved, so follow() can recognise an appearance it
            // has already reached.
            if (annotation.isDict())
                follow(annotation.getDict()->lookupNF("AP"));
        }
        while (!pending.empty()) {
            // The object is moved out before the pop because follow() adds to the list while the
            // object is still in use.
            const Object object = std::move(pending.back());
            pending.pop_back();
            if (object.isArray()) {
                for (int i = 0; i < object.arrayGetLength(); ++i)
                    follow(object.arrayGetNF(i));
                continue;
            }
            // A stream gives only its dictionary to the walk; its data is not decoded here.
            Dict *dict = object.isDict() ? object.getDict()
                    : object.isStream()  ? object.streamGetDict()
                                         : nullptr;
            for (int i = 0; dict && i < dict->getLength(); ++i) {
                const char *key = dict->getKey(i);
                const Object &value = dict->getValNF(i);
                // Back up the page tree, or to a page: not what a page draws.
                if (!std::strcmp(key, "Parent") || !std::strcmp(key, "P"))
                    continue;
                const bool fontFile = !std::strcmp(key, "FontFile")
                        || !std::strcmp(key, "FontFile2") || !std::strcmp(key, "FontFile3");
                if (!fontFile) {
                    follow(value);
                    continue;
                }
                if (!value.isRef() || !reached.insert(value.getRef().num).second)
                    continue;
                const Object file = xref->fetch(value.getRef());
                if (!file.isStream())
                    continue;
                bool overLimit = false;
                // Only the size is kept, and the total runs over the whole document. A small font
                // file can therefore be the one reported, when it tips the sum over
                // fontFilesCheckedCap.
                decoded += decodedUpTo(file, fontFileCap, &overLimit).size();
                if (overLimit || decoded > fontFilesCheckedCap)
                    return value.getRef().num;
            }
        }
    }
    return -1;
}

} // namespace PdfnetBoundedReads
