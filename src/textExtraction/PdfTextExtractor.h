#pragma once

#include "old-metadata-extraction/Line.h"
#include "pdfnet/PdfnetBoundedReads.h"
#include "textExtraction/TextExtractor.h"

#include <QAtomicInt>
#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QVector>

#include <list>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

class Dict;
class GfxICCBasedColorSpace;
class PDFDoc;
class TextFlow;
class TextFontInfo;
class TextOutputDev;
class TextWord;

// The extractor of PDF files on the PDF library's text layout (flows,
// blocks, lines, words): lines of words with font attributes, for the search
// index, the PDF import and the old metadata extractor. A PDF whose first
// five pages hold no line of text counts as a scanned image and yields no
// pages.
class PdfTextExtractor : public TextExtractor
{
public:
    PdfTextExtractor();
    ~PdfTextExtractor() override;

    // Holds on the library's process-wide parameters: one per live extractor
    // and one for the application's shutdown.
    static void refGlobalParams();
    static void derefGlobalParams();

    void setDevice(QIODevice *device) override;
    int pageCount() const override;
    bool extractText(QTextStream *out, int firstPage, int count, ExtractFlags flags,
                     FormatStream *formats) override;
    int extractorVersion() const override { return 1; }
    QString extractorName() const override;
    // The lines of the one-based page: all with count -1, otherwise count
    // lines from start, a negative start counting from the end.
    virtual QVector<OldClient::Line> GetLines(int page, int count, int start, bool includeRotated);

    void closeDocument();
    // The XMP packet of the document's catalog, as the file holds it; none
    // past metadataReadCap.
    QByteArray catalogMetadata() const;
    // The text of a word's characters as the extractor keeps it.
    static QString wordText(const unsigned int *characters, int length);
    // Whether a font's name, with or without its subset tag, names a
    // sans-serif face.
    static bool isSansSerifFontName(const QString &name);

    // The most bytes of decoded font files kept for one document: a long
    // document whose fonts are subset page by page has more of them than a
    // reader should hold. A file larger than this is not kept at all.
    static constexpr qint64 decodedFontFileCap = 32 * 1024 * 1024;
    // The most bytes of a page's content streams inflated at once for its
    // layout; the rest is read through the library's inflater.
    static constexpr std::size_t pageContentsInflatedCap = 16 * 1024 * 1024;
    // The most bytes read of one font file, ToUnicode map, CMap or colour
    // profile: a font file larger than this is passed over for the whole
    // document (its text read without it), the others are read this far.
    static constexpr std::size_t fontStreamReadCap = PdfnetBoundedReads::fontFileCap;
    // The most bytes of content a page's layout reads from its content
    // streams, and again from the forms and appearances it draws, counted
    // together each time they are drawn. The rest is not read.
    static constexpr std::size_t pageReadCap = 128 * 1024 * 1024;
    // The most bytes read of one object stream: the objects past it are
    // missing.
    static constexpr std::size_t objectStreamReadCap = 16 * 1024 * 1024;
    // The most bytes of the catalog's metadata read: a larger packet is not
    // read at all.
    static constexpr std::size_t metadataReadCap = PdfnetBoundedReads::metadataCap;
    // The bytes of content streams inflated for the last page laid out.
    std::size_t pageContentsInflatedBytes() const { return m_pageContentsInflatedBytes; }
    // How many pages of the open document were laid out to the end.
    int pagesLaidOut() const { return m_pagesLaidOut; }
    // The bytes of decoded font files kept for the open document.
    qint64 decodedFontFileBytes() const { return m_decodedFontFileBytes; }
    // How many font files of the open document were decoded: each at most
    // once, when the library first reads past its first bytes.
    int decodedFontFileCount() const { return m_decodedFontFileCount; }
    // The most distinct colour profiles whose colour spaces are built and
    // kept for one document: a few are all a paper has, and each holds its
    // transforms.
    static constexpr int colourProfilesKeptCap = 4;
    // How many distinct colour profiles of the open document are kept.
    int keptColourProfileCount() const { return int(m_colourSpaces.size()); }
    // Whether a read of the open document stopped at one of the bounds
    // above with more of a stream left, or passed a font file over.
    bool stoppedAtReadCap() const;

    // What the library reads, after a reset, of a stream the extractor put
    // before it: the bytes decoded, or the stream itself up to cap; and
    // whether the bytes may still be decoded once it reads further.
    struct StreamSource
    {
        std::shared_ptr<const std::vector<unsigned char>> bytes;
        std::size_t cap = 0;
        bool undecided = false;
    };

private:
    class CachedPage;
    struct PlacedStream;

    bool readDocument();
    QVector<OldClient::Line> extractPageContents(int page, bool includeRotated) const;
    // Appends the flow's lines twice: without the words of rotated text and
    // with every word.
    void extractFlowContents(const TextFlow *flow, QVector<OldClient::Line> *upright,
                             QVector<OldClient::Line> *all) const;
    // The word with its style; whether a font is a sans-serif face is
    // looked up in and added to sansSerifFonts.
    OldClient::Word extractWordContents(const TextWord *word,
                                        QHash<const TextFontInfo *, bool> *sansSerifFonts) const;
    static void expandLigatures(QString *text);
    int wordFormat(const OldClient::Word &word) const;
    void writeFormattedText(const QVector<OldClient::Line> &lines, QTextStream *out,
                            FormatStream *formats);
    static bool checkCancelFlag(void *extractor);
    // A stream that a page's resources reach, by its object number and
    // generation, and what it is to the page.
    enum class StreamRole { FontFile, FontData, Form, ColourProfile };
    struct ResourceStream
    {
        int num = 0;
        int gen = 0;
        StreamRole role = StreamRole::FontFile;
    };
    // Puts every stream the page's layout reads (its forms and annotations'
    // appearances, its fonts' files and maps, its colour profiles) behind a
    // bound for the document's life, and keeps decoded the embedded font
    // files the library reads: it builds a page's fonts anew for every page
    // and would otherwise inflate the same font files page after page. Its
    // colour profiles that are byte for byte one already built share that
    // one's transforms.
    void prepareResources(int page) const;
    void streamsOfResources(Dict *resources, int depth, std::vector<ResourceStream> *files) const;
    void streamsOfFont(Dict *font, int depth, std::vector<ResourceStream> *files) const;
    void streamsOfAnnotations(int page, std::vector<ResourceStream> *files) const;
    // Places the stream behind a bound (once: a table rebuilt since drops
    // it, and it is placed again).
    void placeBoundedStream(ResourceStream stream) const;
    void placeObjectStreams() const;
    // What a font file's reader reads: its kept bytes, its first bytes where
    // it is passed over, or the file through its bound. When the reader
    // reads on past the first bytes the file is decoded, the only time the
    // extractor decodes it.
    StreamSource fontFileSource(int num, bool decode) const;
    void forgetLeastRecentFontFile() const;
    void shareColourProfile(ResourceStream profile) const;
    // Inflates the page's content streams in one go, for the page's layout
    // alone: the library's own inflater, fed a byte at a time by the content
    // parser, is several times slower. Afterwards the table reads them from
    // the file again.
    void inflatePageContents(int page) const;
    void restorePageContents() const;

    struct DecodedFontFile
    {
        int num = 0;
        std::shared_ptr<const std::vector<unsigned char>> bytes;
    };
    // The decoded font files kept, the most recently used first, at most
    // decodedFontFileCap bytes in all: freed after the document, declared
    // before it.
    mutable std::list<DecodedFontFile> m_decodedFontFiles;
    mutable std::unordered_map<int, std::list<DecodedFontFile>::iterator> m_decodedFontFileIndex;
    mutable qint64 m_decodedFontFileBytes = 0;
    mutable int m_decodedFontFileCount = 0;
    // The font files a font or a form reaches, by its object number; the
    // font files decoded once and not kept (too large to keep, pushed out
    // of the kept ones, or unreadable), which the library reads through
    // their bound; and those larger than fontStreamReadCap, passed over.
    mutable std::unordered_map<int, std::vector<ResourceStream>> m_streamsReached;
    mutable std::unordered_set<int> m_unkeptFontFiles;
    mutable std::unordered_set<int> m_passedOverFontFiles;
    // The bounded streams placed in the table, by object number.
    mutable std::unordered_map<int, std::unique_ptr<PlacedStream>> m_boundedStreams;
    // What is left of the page's pageReadCap while it is laid out, for its
    // content streams and for the forms it draws.
    mutable std::size_t m_pageReadLeft = pageReadCap;
    mutable std::size_t m_formReadLeft = pageReadCap;
    // The colour spaces built for the document's distinct profiles, by the
    // profile's bytes and parameters, and which of them each profile's
    // object number has (-1: none).
    struct ColourSpace
    {
        QByteArray key;
        std::unique_ptr<GfxICCBasedColorSpace> space;
    };
    mutable std::vector<ColourSpace> m_colourSpaces;
    mutable std::unordered_map<int, int> m_colourSpaceOfProfile;
    // The content streams of the page being laid out, inflated.
    mutable std::vector<std::pair<ResourceStream, std::vector<unsigned char>>> m_inflatedContents;
    mutable std::size_t m_pageContentsInflatedBytes = 0;
    mutable int m_pagesLaidOut = 0;
    mutable bool m_contentStoppedAtCap = false;
    mutable bool m_metadataStoppedAtCap = false;
    std::unique_ptr<PDFDoc> m_document;
    std::unique_ptr<TextOutputDev> m_textOutput;
    mutable QCache<int, CachedPage> m_pageCache;
    mutable std::unique_ptr<CachedPage> m_firstPages[2];

    static QAtomicInt m_globalParamsRef;
};
