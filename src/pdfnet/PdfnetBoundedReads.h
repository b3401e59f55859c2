#pragma once

#include <QByteArray>

#include <cstddef>
#include <vector>

class Object;
class PDFDoc;
class Stream;

// Reads of a PDF's streams that stop at a bound before they read further:
// a few megabytes of a file may inflate to gigabytes, and the library's own
// reads hold all of it.
namespace PdfnetBoundedReads {

// The most bytes one font file may decode to: a larger one is not read.
constexpr std::size_t fontFileCap = 64 * 1024 * 1024;
// The most bytes of the catalog's metadata read: a larger packet is not
// read at all.
constexpr std::size_t metadataCap = 16 * 1024 * 1024;
// The most bytes of all a document's font files decoded to check them.
constexpr std::size_t fontFilesCheckedCap = 512 * 1024 * 1024;

// The stream's bytes inflated by zlib, or nothing where zlib does not reach
// the stream's end within the limit (overLimit then says whether it stopped
// at the limit rather than at damage).
std::vector<unsigned char> inflated(const std::vector<unsigned char> &raw, std::size_t limit,
                                    bool *overLimit);
// The bytes of a stream that is deflated and nothing else, straight from
// the file (no other filter, no predictor, no encryption between), as zlib
// inflates them; nothing otherwise, or where zlib does not inflate it within
// the limit (overLimit: it stopped there).
std::vector<unsigned char> inflatedByZlib(const Object &stream, std::size_t limit,
                                          bool *overLimit);
// The stream's decoded bytes as the library's filters give them, up to one
// byte past the limit: never more is read.
std::vector<unsigned char> readUpTo(Stream *stream, std::size_t limit);
// The stream's decoded bytes, by zlib where it can (a few times faster than
// the library's inflater), up to the limit; overLimit where it decodes to
// more, and then no bytes.
std::vector<unsigned char> decodedUpTo(const Object &stream, std::size_t limit, bool *overLimit);

// The catalog's XMP packet with its filters undone; empty where there is
// none or it decodes to more than metadataCap (overLimit then set).
QByteArray catalogMetadata(PDFDoc *document, bool *overLimit = nullptr);

// The object number of the first font file (FontFile, FontFile2, FontFile3)
// reached from the pages that decodes to more than fontFileCap, or
// of the one that takes the files checked past fontFilesCheckedCap; -1 when
// there is none. Each file is decoded once, never past the caps.
int oversizedFontFile(PDFDoc *document);

} // namespace PdfnetBoundedReads
