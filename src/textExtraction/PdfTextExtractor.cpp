#include "PdfTextExtractor.h"

#include "libCorvanta/RegularFile.h"
#include "pdfnet/PdfnetBoundedReads.h"
#include "pdfnet/PdfnetLibraryHold.h"
#include "shared/log/ApplicationLog.h"
#include "shared/xml/XmlUtils.h"
#include "textExtraction/FormatStream.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QMutex>
#include <QScopeGuard>
#include <QTextStream>

#include <algorithm>
#include <functional>

#include <Catalog.h>
#include <GfxState.h>
#include <GlobalParams.h>
#include <goo/GooString.h>
#include <PDFDoc.h>
#include <Page.h>
#include <Stream.h>
#include <TextOutputDev.h>
#include <XRef.h>

#include <zlib.h>

QAtomicInt PdfTextExtractor::m_globalParamsRef;

namespace {

const int pdfImageCheckPages = 5;
const int pdfPageCacheSize = 10;
const int pdfKeptFirstPages = 2;

// The library's parameters are one global: two threads creating their first
// extractors at once must not both create it, nor one delete it while the
// other takes a hold.
QMutex &globalParamsMutex()
{
    static QMutex mutex;
    return mutex;
}

// Whether the parameters were created here (and so are deleted here when
// the last hold goes), not by the PDF layer's binding, which deletes its own.
bool globalParamsCreatedHere = false;

bool isUpperCaseWord(const QString &text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        const bool upper
                = u < 0x80 ? (u >= 'A' && u <= 'Z') : c.category() == QChar::Letter_Uppercase;
        if (!upper)
            return false;
    }
    return true;
}

using PdfnetBoundedReads::inflatedByZlib;
using PdfnetBoundedReads::readUpTo;

// Puts the object in the place of the stream in the cross-reference table,
// as an edited object would be, yet leaves the entry unmarked: a classic
// table that names an object it cannot read is still rebuilt (and with it
// the entry read from the file again).
void placeStream(XRef *xref, const Ref &ref, const Object &object)
{
    xref->setModifiedObject(&object, ref);
    if (XRefEntry *entry = xref->getEntry(ref.num, false))
        entry->setFlag(XRefEntry::Updated, false);
}

// Puts the decoded bytes (held by the caller for as long as the entry
// stands) in the place of the stream in the cross-reference table, under
// the stream's dictionary without the filters already applied.
void placeDecodedStream(XRef *xref, const Ref &ref, Dict *streamDict,
                        const std::vector<unsigned char> &decoded)
{
    Dict *dict = streamDict->copy(xref);
    dict->remove("Filter");
    dict->remove("DecodeParms");
    dict->set("Length", Object(int(decoded.size())));
    const Object memory(
            static_cast<Stream *>(new MemStream(reinterpret_cast<const char *>(decoded.data()), 0,
                                                Goffset(decoded.size()), Object(dict))));
    placeStream(xref, ref, memory);
}

// The table's entry reads from the file again, as before placeStream.
void forgetPlacedStream(XRef *xref, int num)
{
    if (XRefEntry *entry = xref->getEntry(num, false)) {
        entry->obj = Object(objNull);
        entry->setFlag(XRefEntry::Updated, false);
    }
}

// A stream of the document that the library reads through a bound: at most
// cap bytes after each reset, fewer where a budget shared with other streams
// (a page's content streams, or the forms it draws) runs out first. A font
// file's bytes may come from the extractor instead: those it decoded once
// and keeps for the document; it decodes a file only when the library reads
// past the first bytes it peeks at to tell the file's format.
class BoundedStream : public Stream
{
public:
    using Decoded = std::shared_ptr<const std::vector<unsigned char>>;
    using Source = PdfTextExtractor::StreamSource;
    using DecodedSource = std::function<Source(bool decode)>;
    // The bytes read of an undecided stream before it is decoded.
    static constexpr std::size_t peekBytes = 4096;

    BoundedStream(Object original, std::size_t cap, std::size_t *sharedLeft = nullptr,
                  DecodedSource decoded = {})
        : m_original(std::move(original))
        , m_inner(m_original.getStream())
        , m_cap(cap)
        , m_readCap(cap)
        , m_sharedLeft(sharedLeft)
        , m_decodedSource(std::move(decoded))
    { }

    Stream *original() const { return m_inner; }
    const Object &originalObject() const { return m_original; }
    // Whether a read stopped at the bound with more of the stream left.
    bool stoppedAtCap() const { return m_stoppedAtCap; }

    StreamKind getKind() const override { return strWeird; }
    void reset() override
    {
        m_read = 0;
        m_undecided = false;
        m_decoded.reset();
        m_cap = m_readCap;
        if (m_decodedSource)
            take(m_decodedSource(false));
        if (!m_decoded)
            m_inner->reset();
    }
    void close() override
    {
        if (m_decoded)
            m_decoded.reset();
        else
            m_inner->close();
    }
    int getChar() override
    {
        // The content parser reads a byte at a time.
        if (withinBound()) {
            const int c = m_decoded ? (m_read < m_decoded->size() ? (*m_decoded)[m_read] : EOF)
                                    : m_inner->getChar();
            if (c != EOF)
                counted(1);
            return c;
        }
        unsigned char c = 0;
        return getChars(1, &c) == 1 ? c : EOF;
    }
    int lookChar() override
    {
        if (!withinBound() && allowedOf(1) == 0)
            return EOF;
        if (m_decoded)
            return m_read < m_decoded->size() ? (*m_decoded)[m_read] : EOF;
        return m_inner->lookChar();
    }
    int getUnfilteredChar() override { return m_inner->getUnfilteredChar(); }
    void unfilteredReset() override { m_inner->unfilteredReset(); }
    Goffset getPos() override { return m_decoded ? Goffset(m_read) : m_inner->getPos(); }
    void setPos(Goffset pos, int dir = 0) override { m_inner->setPos(pos, dir); }
    GooString *getPSFilter(int, const char *) override { return nullptr; }
    bool isBinary(bool last = true) const override { return m_inner->isBinary(last); }
    BaseStream *getBaseStream() override { return m_inner->getBaseStream(); }
    Stream *getUndecodedStream() override { return m_inner->getUndecodedStream(); }
    Dict *getDict() override { return m_inner->getDict(); }
    Object *getDictObject() override { return m_inner->getDictObject(); }
    Stream *getNextStream() const override { return m_inner; }

private:
    bool hasGetChars() override { return true; }
    int getChars(int nChars, unsigned char *buffer) override
    {
        const std::size_t wanted = allowedOf(std::size_t(std::max(nChars, 0)));
        if (wanted == 0)
            return 0;
        std::size_t got = 0;
        if (m_decoded) {
            got = std::min(wanted, m_decoded->size() - std::min(m_read, m_decoded->size()));
            std::copy_n(m_decoded->data() + m_read, got, buffer);
        } else {
            got = std::size_t(m_inner->doGetChars(int(wanted), buffer));
        }
        counted(got);
        return int(got);
    }

    // Whether the next byte is within every bound, with nothing to decide.
    bool withinBound() const
    {
        return m_read < m_cap && (!m_sharedLeft || *m_sharedLeft > 0)
                && !(m_undecided && m_read >= peekBytes);
    }
    void take(Source source)
    {
        m_decoded = std::move(source.bytes);
        m_cap = m_decoded ? m_decoded->size() : source.cap;
        m_undecided = source.undecided;
    }
    std::size_t allowedOf(std::size_t wanted)
    {
        if (m_undecided && m_read + wanted > peekBytes) {
            // Read on past the peek: decoded now, the bytes already read
            // skipped.
            take(m_decodedSource(true));
            if (m_decoded)
                m_inner->close();
        }
        std::size_t left = m_cap - std::min(m_read, m_cap);
        if (m_sharedLeft)
            left = std::min(left, *m_sharedLeft);
        if (left == 0 && wanted > 0 && !m_stoppedAtCap && !m_decoded)
            // Only a stream with more to give has been cut.
            m_stoppedAtCap = m_inner->lookChar() != EOF;
        return std::min(left, wanted);
    }
    void counted(std::size_t bytes)
    {
        m_read += bytes;
        if (m_sharedLeft)
            *m_sharedLeft -= std::min(bytes, *m_sharedLeft);
    }

    Object m_original;
    Stream *m_inner;
    std::size_t m_cap;
    const std::size_t m_readCap;
    std::size_t *m_sharedLeft;
    DecodedSource m_decodedSource;
    Decoded m_decoded;
    std::size_t m_read = 0;
    bool m_undecided = false;
    bool m_stoppedAtCap = false;
};

// Whether the table's entry holds a bounded stream placed there.
bool holdsBoundedStream(XRef *xref, int num)
{
    const XRefEntry *entry = xref->getEntry(num, false);
    return entry && entry->obj.isStream()
            && dynamic_cast<BoundedStream *>(entry->obj.getStream()) != nullptr;
}

} // namespace

// A bounded stream placed in the document's table, held for the document's
// life: the table drops its own hold when it is rebuilt.
struct PdfTextExtractor::PlacedStream
{
    explicit PlacedStream(BoundedStream *placed)
        : object(static_cast<Stream *>(placed))
    { }
    BoundedStream *stream() const { return static_cast<BoundedStream *>(object.getStream()); }

    Object object;
};

// The lines of a laid-out page, with and without the words of rotated
// text: the metadata extractors ask for the first pages' lines many times
// over, in both forms.
class PdfTextExtractor::CachedPage
{
public:
    const QVector<OldClient::Line> &lines(bool includeRotated) const
    {
        return m_lines[includeRotated ? 1 : 0];
    }
    void setLines(const QVector<OldClient::Line> &upright, const QVector<OldClient::Line> &all)
    {
        m_lines[0] = upright;
        m_lines[1] = all;
    }

private:
    QVector<OldClient::Line> m_lines[2];
};

PdfTextExtractor::PdfTextExtractor()
    : m_pageCache(pdfPageCacheSize)
{
    // The PDF layer's Qt binding owns the parameters once it has opened a
    // document; its hold keeps them, so they are created here only when
    // that hold failed.
    PdfnetLibraryHold::ensure();
    {
        QMutexLocker locker(&globalParamsMutex());
        if (!globalParams) {
            globalParams = std::make_unique<GlobalParams>();
            globalParamsCreatedHere = true;
            m_globalParamsRef.ref();
            qAddPostRoutine(&PdfTextExtractor::derefGlobalParams);
        }
    }
    refGlobalParams();
}

PdfTextExtractor::~PdfTextExtractor()
{
    closeDocument();
    derefGlobalParams();
}

void PdfTextExtractor::refGlobalParams()
{
    QMutexLocker locker(&globalParamsMutex());
    m_globalParamsRef.ref();
}

void PdfTextExtractor::derefGlobalParams()
{
    QMutexLocker locker(&globalParamsMutex());
    if (!m_globalParamsRef.deref() && globalParamsCreatedHere) {
        globalParams.reset();
        globalParamsCreatedHere = false;
    }
}

QString PdfTextExtractor::extractorName() const
{
    static const QString name = QStringLiteral("pdf");
    return name;
}

void PdfTextExtractor::closeDocument()
{
    m_pagesLaidOut = 0;
    m_pageCache.clear();
    for (auto &page : m_firstPages)
        page.reset();
    // The placed streams read from the document's file: gone before it.
    m_boundedStreams.clear();
    m_document.reset();
    m_textOutput.reset();
    m_decodedFontFileIndex.clear();
    m_decodedFontFiles.clear();
    m_decodedFontFileBytes = 0;
    m_decodedFontFileCount = 0;
    m_contentStoppedAtCap = false;
    m_metadataStoppedAtCap = false;
    m_streamsReached.clear();
    m_unkeptFontFiles.clear();
    m_passedOverFontFiles.clear();
    m_colourSpaceOfProfile.clear();
    m_colourSpaces.clear();
}

void PdfTextExtractor::setDevice(QIODevice *device)
{
    TextExtractor::setDevice(device);
    m_pageCache.clear();
    for (auto &page : m_firstPages)
        page.reset();
    auto *file = qobject_cast<QFile *>(device);
    if (!file) {
        qWarning("FIXME: PdfTextExtractor should not rely on the passed device being a file");
        return;
    }
    // Through the descriptor of an open file, never its name again: the
    // file checked is the file read.
    const QByteArray fileName = QFile::encodeName(RegularFile::openedPath(*file));
    closeDocument();
    m_document = std::make_unique<PDFDoc>(std::make_unique<GooString>(fileName.constData()));
    if (!readDocument())
        m_document.reset();
}

bool PdfTextExtractor::readDocument()
{
    m_textOutput = std::make_unique<TextOutputDev>(nullptr, true, 0.0, false, false);
    if (!m_textOutput->isOk()) {
        LOG << "PDF analyzing initialization error";
        return false;
    }
    // One line that holds a letter or a digit is text (a title page, a
    // one-line note); a text layer of marks alone or of nothing is a scan's.
    // The pages are laid out only up to the first that holds text: a
    // paper's first page ends the check, and the extraction that follows
    // lays out only the pages it reads.
    placeObjectStreams();
    bool text = false;
    const int pages = qMin(pageCount(), pdfImageCheckPages);
    for (int page = 1; page <= pages && !text; ++page) {
        for (const OldClient::Line &line : GetLines(page, -1, 0, false)) {
            const QString lineText = line.GetText();
            text = text || std::any_of(lineText.cbegin(), lineText.cend(),
                                       [](QChar c) { return c.isLetterOrNumber(); });
        }
    }
    if (text)
        return true;
    LOG << "Could not extract text from image PDF";
    return false;
}

QByteArray PdfTextExtractor::catalogMetadata() const
{
    if (!m_document || !m_document->isOk())
        return QByteArray();
    bool overLimit = false;
    const QByteArray packet = PdfnetBoundedReads::catalogMetadata(m_document.get(), &overLimit);
    if (overLimit) {
        LOG << "PDF metadata decodes to more than" << metadataReadCap << "bytes: not read";
        m_metadataStoppedAtCap = true;
    }
    return packet;
}

bool PdfTextExtractor::stoppedAtReadCap() const
{
    return m_contentStoppedAtCap || m_metadataStoppedAtCap || !m_passedOverFontFiles.empty()
            || std::any_of(
                    m_boundedStreams.cbegin(), m_boundedStreams.cend(),
                    [](const auto &placed) { return placed.second->stream()->stoppedAtCap(); });
}

int PdfTextExtractor::pageCount() const
{
    return m_document && m_document->isOk() ? m_document->getNumPages() : 0;
}

QVector<OldClient::Line> PdfTextExtractor::GetLines(int page, int count, int start,
                                                    bool includeRotated)
{
    if (page <= 0 || page > pageCount())
        return {};
    const QVector<OldClient::Line> lines = extractPageContents(page, includeRotated);
    if (lines.isEmpty() || count == -1)
        return lines;
    if (start < 0) {
        if (lines.size() < -start)
            return {};
        return lines.mid(lines.size() + start, count);
    }
    if (start >= lines.size())
        return {};
    return lines.mid(start, count);
}

QVector<OldClient::Line> PdfTextExtractor::extractPageContents(int page, bool includeRotated) const
{
    if (!m_document || !m_document->isOk() || !m_textOutput)
        return {};
    // The first two pages are read over and over (the identifiers, the
    // classifiers, every rule) between reads of every page: they stay
    // whatever else the cache keeps.
    const bool firstPage = page <= pdfKeptFirstPages;
    CachedPage *cached
            = firstPage ? m_firstPages[page - 1].get() : m_pageCache.object(page);
    if (!cached) {
        prepareResources(page);
        inflatePageContents(page);
        // One output device for every page: it keeps what it has set up for
        // the document's colour spaces. Its layout is cleared when the next
        // page starts, so the page's lines are taken from it at once.
        m_document->displayPage(m_textOutput.get(), page, 72.0, 72.0, 0, false, true, false,
                                &PdfTextExtractor::checkCancelFlag,
                                const_cast<PdfTextExtractor *>(this));
        restorePageContents();
        if (isCanceled())
            return {};
        ++m_pagesLaidOut;
        auto page_ = std::make_unique<CachedPage>();
        QVector<OldClient::Line> upright;
        QVector<OldClient::Line> all;
        for (const TextFlow *flow = m_textOutput->getFlows(); flow; flow = flow->getNext())
            extractFlowContents(flow, &upright, &all);
        page_->setLines(upright, all);
        cached = page_.get();
        if (firstPage)
            m_firstPages[page - 1] = std::move(page_);
        else
            m_pageCache.insert(page, page_.release(), 1);
    }
    return cached->lines(includeRotated);
}

void PdfTextExtractor::prepareResources(int page) const
{
    m_pageReadLeft = pageReadCap;
    m_formReadLeft = pageReadCap;
    XRef *xref = m_document->getXRef();
    Page *pdfPage = m_document->getPage(page);
    if (!xref || !pdfPage)
        return;
    std::vector<ResourceStream> streams;
    streamsOfResources(pdfPage->getResourceDict(), 0, &streams);
    streamsOfAnnotations(page, &streams);
    for (const ResourceStream &stream : streams)
        placeBoundedStream(stream);
    // The colour spaces built are shared only where the table is a
    // cross-reference stream, which is never rebuilt.
    if (!xref->isXRefStream())
        return;
    for (const ResourceStream &stream : streams) {
        if (stream.role == StreamRole::ColourProfile)
            shareColourProfile(stream);
    }
}

void PdfTextExtractor::streamsOfResources(Dict *resources, int depth,
                                            std::vector<ResourceStream> *files) const
{
    // Forms nest forms; each is looked into once, so the depth only ends
    // a chain of resources written in place.
    if (!resources || depth > 32)
        return;
    XRef *xref = m_document->getXRef();
    // A font or a form named by reference is looked into once: what it
    // reaches is kept by its object number (an empty list while it is
    // looked into, which ends a form that names itself).
    const auto reached = [this, xref, files](const Object &value, const auto &lookInto) {
        if (!value.isRef()) {
            lookInto(value.copy(), nullptr, files);
            return;
        }
        const Ref ref = value.getRef();
        auto found = m_streamsReached.find(ref.num);
        if (found == m_streamsReached.end()) {
            m_streamsReached.emplace(ref.num, std::vector<ResourceStream>());
            std::vector<ResourceStream> reachedFiles;
            lookInto(value.fetch(xref), &ref, &reachedFiles);
            found = m_streamsReached.find(ref.num);
            found->second = std::move(reachedFiles);
        }
        files->insert(files->end(), found->second.cbegin(), found->second.cend());
    };
    // A figure brought in from another PDF carries its own copy of the
    // profile its colours are given in, the same bytes as the next one's.
    const Object colourSpaces = resources->lookup("ColorSpace");
    if (colourSpaces.isDict()) {
        for (int i = 0; i < colourSpaces.dictGetLength(); ++i) {
            const Object space = colourSpaces.dictGetVal(i);
            if (!space.isArray() || space.arrayGetLength() < 2
                || !space.arrayGet(0).isName("ICCBased"))
                continue;
            const Object &profile = space.arrayGetNF(1);
            if (profile.isRef())
                files->push_back(
                        {profile.getRef().num, profile.getRef().gen, StreamRole::ColourProfile});
        }
    }
    const Object fonts = resources->lookup("Font");
    if (fonts.isDict()) {
        for (int i = 0; i < fonts.dictGetLength(); ++i) {
            reached(fonts.dictGetValNF(i),
                    [this, depth](Object font, const Ref *, std::vector<ResourceStream> *out) {
                        if (font.isDict())
                            streamsOfFont(font.getDict(), depth, out);
                    });
        }
    }
    const Object forms = resources->lookup("XObject");
    if (!forms.isDict())
        return;
    for (int i = 0; i < forms.dictGetLength(); ++i) {
        reached(forms.dictGetValNF(i),
                [this, depth](Object form, const Ref *ref, std::vector<ResourceStream> *out) {
                    if (!form.isStream() || !form.streamGetDict()->lookup("Subtype").isName("Form"))
                        return;
                    if (ref)
                        out->push_back({ref->num, ref->gen, StreamRole::Form});
                    Object formResources = form.streamGetDict()->lookup("Resources");
                    if (formResources.isDict())
                        streamsOfResources(formResources.getDict(), depth + 1, out);
                });
    }
}

void PdfTextExtractor::streamsOfFont(Dict *font, int depth, std::vector<ResourceStream> *files) const
{
    const auto streamAt = [files](Dict *dict, const char *key, StreamRole role) {
        const Object &ref = dict->lookupNF(key);
        if (ref.isRef())
            files->push_back({ref.getRef().num, ref.getRef().gen, role});
    };
    // The maps the library reads whole as it builds the font.
    streamAt(font, "ToUnicode", StreamRole::FontData);
    streamAt(font, "Encoding", StreamRole::FontData);
    streamAt(font, "CIDToGIDMap", StreamRole::FontData);
    const Object descendants = font->lookup("DescendantFonts");
    if (descendants.isArray() && descendants.arrayGetLength() > 0) {
        Object descendant = descendants.arrayGet(0);
        if (descendant.isDict())
            streamsOfFont(descendant.getDict(), depth, files);
    }
    // A Type 3 font's glyphs are content of their own, with resources.
    Object glyphResources = font->lookup("Resources");
    if (glyphResources.isDict())
        streamsOfResources(glyphResources.getDict(), depth + 1, files);
    Object descriptor = font->lookup("FontDescriptor");
    if (!descriptor.isDict())
        return;
    for (const char *key : {"FontFile", "FontFile2", "FontFile3"})
        streamAt(descriptor.getDict(), key, StreamRole::FontFile);
}

void PdfTextExtractor::streamsOfAnnotations(int page, std::vector<ResourceStream> *files) const
{
    // The library draws every annotation's normal appearance over the page.
    const Object annotations = m_document->getPage(page)->getAnnotsObject();
    if (!annotations.isArray())
        return;
    const auto appearance = [this, files](const Object &ref, const Object &stream) {
        if (!ref.isRef() || !stream.isStream())
            return;
        files->push_back({ref.getRef().num, ref.getRef().gen, StreamRole::Form});
        Object resources = stream.streamGetDict()->lookup("Resources");
        if (resources.isDict())
            streamsOfResources(resources.getDict(), 1, files);
    };
    for (int i = 0; i < annotations.arrayGetLength(); ++i) {
        const Object annotation = annotations.arrayGet(i);
        if (!annotation.isDict())
            continue;
        const Object appearances = annotation.dictLookup("AP");
        if (!appearances.isDict())
            continue;
        const Object &normalRef = appearances.dictLookupNF("N");
        const Object normal = appearances.dictLookup("N");
        if (normal.isStream()) {
            appearance(normalRef, normal);
        } else if (normal.isDict()) {
            for (int j = 0; j < normal.dictGetLength(); ++j)
                appearance(normal.dictGetValNF(j), normal.dictGetVal(j));
        }
    }
}

void PdfTextExtractor::placeBoundedStream(ResourceStream stream) const
{
    XRef *xref = m_document->getXRef();
    if (holdsBoundedStream(xref, stream.num))
        return;
    const Ref ref {stream.num, stream.gen};
    Object original = xref->fetch(ref);
    if (!original.isStream())
        return;
    std::size_t cap = fontStreamReadCap;
    std::size_t *shared = nullptr;
    BoundedStream::DecodedSource decoded;
    switch (stream.role) {
    case StreamRole::FontFile:
        decoded = [this, num = stream.num](bool decode) { return fontFileSource(num, decode); };
        break;
    case StreamRole::Form:
        cap = pageReadCap;
        shared = &m_formReadLeft;
        break;
    case StreamRole::FontData:
    case StreamRole::ColourProfile:
        break;
    }
    auto placed = std::make_unique<PlacedStream>(
            new BoundedStream(std::move(original), cap, shared, std::move(decoded)));
    placeStream(xref, ref, placed->object);
    m_boundedStreams[stream.num] = std::move(placed);
}

void PdfTextExtractor::placeObjectStreams() const
{
    // The objects of an object stream are read when the first of them is
    // fetched, each stream up to its bound; the few the library read as it
    // opened the document (the catalog, the page tree) came before.
    XRef *xref = m_document->isOk() ? m_document->getXRef() : nullptr;
    if (!xref)
        return;
    std::unordered_set<int> streams;
    for (int i = 0; i < xref->getNumObjects(); ++i) {
        const XRefEntry *entry = xref->getEntry(i, false);
        if (entry && entry->type == xrefEntryCompressed && entry->offset >= 0
            && entry->offset < xref->getNumObjects())
            streams.insert(int(entry->offset));
    }
    for (const int num : streams) {
        const XRefEntry *entry = xref->getEntry(num, false);
        if (!entry || entry->type != xrefEntryUncompressed || holdsBoundedStream(xref, num))
            continue;
        const Ref ref {num, entry->gen};
        Object original = xref->fetch(ref);
        if (!original.isStream())
            continue;
        auto placed = std::make_unique<PlacedStream>(
                new BoundedStream(std::move(original), objectStreamReadCap));
        placeStream(xref, ref, placed->object);
        m_boundedStreams[num] = std::move(placed);
    }
}

PdfTextExtractor::StreamSource PdfTextExtractor::fontFileSource(int num, bool decode) const
{
    if (m_passedOverFontFiles.count(num))
        return {nullptr, BoundedStream::peekBytes, false};
    if (m_unkeptFontFiles.count(num))
        return {nullptr, fontStreamReadCap, false};
    const auto kept = m_decodedFontFileIndex.find(num);
    if (kept != m_decodedFontFileIndex.end()) {
        m_decodedFontFiles.splice(m_decodedFontFiles.begin(), m_decodedFontFiles, kept->second);
        return {kept->second->bytes, 0, false};
    }
    const auto placed = m_boundedStreams.find(num);
    if (!decode || placed == m_boundedStreams.end())
        return {nullptr, fontStreamReadCap, placed != m_boundedStreams.end()};
    const BoundedStream *bounded = placed->second->stream();
    ++m_decodedFontFileCount;
    // zlib where it can, a few times faster than the library's inflater;
    // either stops one byte past the bound.
    bool overLimit = false;
    std::vector<unsigned char> bytes = PdfnetBoundedReads::decodedUpTo(
            bounded->originalObject(), fontStreamReadCap, &overLimit);
    if (overLimit) {
        LOG << "PDF font file" << num << "decodes to more than" << fontStreamReadCap
            << "bytes: its text is read without it";
        m_passedOverFontFiles.insert(num);
        return {nullptr, BoundedStream::peekBytes, false};
    }
    // Kept for the document's life: no more memory than the bytes counted.
    bytes.shrink_to_fit();
    auto shared = std::make_shared<const std::vector<unsigned char>>(std::move(bytes));
    // One file past the cap would push out every other. Kept only where
    // the table is a cross-reference stream, which is never rebuilt; the
    // bytes decoded serve this read all the same.
    if (shared->empty() || qint64(shared->size()) > decodedFontFileCap
        || !m_document->getXRef()->isXRefStream()) {
        m_unkeptFontFiles.insert(num);
        return {shared, 0, false};
    }
    while (!m_decodedFontFiles.empty()
           && m_decodedFontFileBytes + qint64(shared->size()) > decodedFontFileCap)
        forgetLeastRecentFontFile();
    m_decodedFontFileBytes += qint64(shared->size());
    m_decodedFontFiles.push_front({num, shared});
    m_decodedFontFileIndex[num] = m_decodedFontFiles.begin();
    return {shared, 0, false};
}

void PdfTextExtractor::forgetLeastRecentFontFile() const
{
    // Pushed out, the file is read through its bound as the library reads
    // it, never decoded here again.
    const DecodedFontFile &oldest = m_decodedFontFiles.back();
    m_unkeptFontFiles.insert(oldest.num);
    m_decodedFontFileBytes -= qint64(oldest.bytes->size());
    m_decodedFontFileIndex.erase(oldest.num);
    m_decodedFontFiles.pop_back();
}

void PdfTextExtractor::shareColourProfile(ResourceStream profile) const
{
    // The output device keeps the colour spaces built from the last few
    // profile objects, each by its object: a figure's own copy of a profile
    // would build the same transforms again. A profile whose bytes, number
    // of components, alternate space and ranges are those of one built before
    // gets a copy of that one under its own object.
    PopplerCache<Ref, GfxICCBasedColorSpace> *cache = m_textOutput->getIccColorSpaceCache();
    const Ref ref {profile.num, profile.gen};
    if (cache->lookup(ref))
        return;
    const auto known = m_colourSpaceOfProfile.find(profile.num);
    if (known != m_colourSpaceOfProfile.end()) {
        if (known->second >= 0)
            cache->put(ref, static_cast<GfxICCBasedColorSpace *>(
                                    m_colourSpaces.at(std::size_t(known->second)).space->copy()));
        return;
    }
    int index = -1;
    const auto remember = qScopeGuard([&] { m_colourSpaceOfProfile[profile.num] = index; });
    Object stored = m_document->getXRef()->fetch(ref);
    if (!stored.isStream())
        return;
    Dict *dict = stored.streamGetDict();
    const Object components = dict->lookup("N");
    const Object alternate = dict->lookup("Alternate");
    if (!components.isInt() || !(alternate.isNull() || alternate.isName()))
        return;
    QByteArray key = "N " + QByteArray::number(components.getInt());
    if (alternate.isName())
        key += " /" + QByteArray(alternate.getName());
    const Object range = dict->lookup("Range");
    if (range.isArray()) {
        key += " [";
        for (int i = 0; i < range.arrayGetLength(); ++i)
            key += ' ' + QByteArray::number(range.arrayGet(i).getNumWithDefaultValue(0), 'g', 17);
        key += " ]";
    }
    // As much of the profile as the library reads, through its bound.
    const std::vector<unsigned char> bytes = readUpTo(stored.getStream(), fontStreamReadCap);
    key += '\n' + QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    for (std::size_t i = 0; i < m_colourSpaces.size(); ++i) {
        if (m_colourSpaces[i].key == key) {
            index = int(i);
            cache->put(ref, static_cast<GfxICCBasedColorSpace *>(m_colourSpaces[i].space->copy()));
            return;
        }
    }
    if (m_colourSpaces.size() >= std::size_t(colourProfilesKeptCap))
        return;
    // Built as the page would build it, in a fresh graphics state (the
    // display's profile, the default intent), which leaves a copy in the
    // cache.
    auto *array = new Array(m_document->getXRef());
    array->add(Object(objName, "ICCBased"));
    array->add(Object(ref));
    Object space(array);
    const PDFRectangle box(0, 0, 612, 792);
    GfxState state(72.0, 72.0, &box, 0, false);
    std::unique_ptr<GfxColorSpace> built(
            GfxColorSpace::parse(nullptr, &space, m_textOutput.get(), &state));
    if (!built || built->getMode() != csICCBased)
        return;
    index = int(m_colourSpaces.size());
    m_colourSpaces.push_back(
            {key, std::unique_ptr<GfxICCBasedColorSpace>(
                          static_cast<GfxICCBasedColorSpace *>(built.release()))});
}

void PdfTextExtractor::inflatePageContents(int page) const
{
    m_pageContentsInflatedBytes = 0;
    XRef *xref = m_document->getXRef();
    const Ref *pageRef = m_document->getCatalog()->getPageRef(page);
    if (!xref || !pageRef)
        return;
    const Object pageObject = xref->fetch(*pageRef);
    if (!pageObject.isDict())
        return;
    std::vector<Ref> streams;
    const Object &contents = pageObject.dictLookupNF("Contents");
    if (contents.isRef()) {
        const Object fetched = xref->fetch(contents.getRef());
        if (fetched.isStream()) {
            streams.push_back(contents.getRef());
        } else if (fetched.isArray()) {
            for (int i = 0; i < fetched.arrayGetLength(); ++i) {
                if (fetched.arrayGetNF(i).isRef())
                    streams.push_back(fetched.arrayGetNF(i).getRef());
            }
        }
    } else if (contents.isArray()) {
        for (int i = 0; i < contents.arrayGetLength(); ++i) {
            if (contents.arrayGetNF(i).isRef())
                streams.push_back(contents.arrayGetNF(i).getRef());
        }
    }
    // A page's content beyond this, all its streams counted together,
    // streams through the library's inflater rather than standing whole in
    // memory; inflated here only where the table is a cross-reference
    // stream, as for the font files. Whatever the library reads stops at
    // the page's bound.
    std::size_t left = xref->isXRefStream() ? pageContentsInflatedCap : 0;
    for (const Ref &ref : streams) {
        Object stream = xref->fetch(ref);
        if (!stream.isStream() || holdsBoundedStream(xref, ref.num))
            continue;
        bool overLimit = false;
        std::vector<unsigned char> bytes = left > 0 ? inflatedByZlib(stream, left, &overLimit)
                                                    : std::vector<unsigned char>();
        if (!bytes.empty()) {
            left -= bytes.size();
            m_pageReadLeft -= std::min(m_pageReadLeft, bytes.size());
            m_pageContentsInflatedBytes += bytes.size();
            m_inflatedContents.emplace_back(ResourceStream {ref.num, ref.gen}, std::move(bytes));
            placeDecodedStream(xref, ref, stream.streamGetDict(), m_inflatedContents.back().second);
            continue;
        }
        const Object bounded(static_cast<Stream *>(
                new BoundedStream(std::move(stream), pageReadCap, &m_pageReadLeft)));
        placeStream(xref, ref, bounded);
        m_inflatedContents.emplace_back(ResourceStream {ref.num, ref.gen},
                                        std::vector<unsigned char>());
    }
}

void PdfTextExtractor::restorePageContents() const
{
    // Laid out, the page holds none of its content streams.
    XRef *xref = m_document->getXRef();
    for (const auto &content : m_inflatedContents) {
        const XRefEntry *entry = xref->getEntry(content.first.num, false);
        if (entry && entry->obj.isStream()) {
            const auto *bounded = dynamic_cast<const BoundedStream *>(entry->obj.getStream());
            m_contentStoppedAtCap = m_contentStoppedAtCap || (bounded && bounded->stoppedAtCap());
        }
        forgetPlacedStream(xref, content.first.num);
    }
    m_inflatedContents.clear();
}

void PdfTextExtractor::extractFlowContents(const TextFlow *flow, QVector<OldClient::Line> *upright,
                                           QVector<OldClient::Line> *all) const
{
    // The flow's fonts live as long as its page; a few serve all its words.
    QHash<const TextFontInfo *, bool> sansSerifFonts;
    for (const TextBlock *block = flow->getBlocks(); block; block = block->getNext()) {
        for (const TextLine *textLine = block->getLines(); textLine;
             textLine = textLine->getNext()) {
            OldClient::Line line;
            bool rotated = false;
            for (const TextWord *word = textLine->getWords(); word; word = word->getNext()) {
                line.words.append(extractWordContents(word, &sansSerifFonts));
                rotated = rotated || word->getRotation() != 0;
            }
            all->append(line);
            if (rotated) {
                OldClient::Line uprightLine;
                int i = 0;
                for (const TextWord *word = textLine->getWords(); word; word = word->getNext(), ++i) {
                    if (word->getRotation() == 0)
                        uprightLine.words.append(line.words.at(i));
                }
                upright->append(uprightLine);
            } else {
                upright->append(line);
            }
        }
    }
}

OldClient::Word PdfTextExtractor::extractWordContents(
        const TextWord *word, QHash<const TextFontInfo *, bool> *sansSerifFonts) const
{
    QVector<unsigned int> characters;
    for (int i = 0; i < word->getLength(); ++i)
        characters.append(*word->getChar(i));

    OldClient::Word result;
    result.text = wordText(characters.constData(), characters.size());
    result.style.allUpperCase = isUpperCaseWord(result.text);
    result.style.fontSize = int(word->getFontSize());
    result.style.underlined = word->isUnderlined();
    result.spaceAfter = word->hasSpaceAfter();
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    word->getBBox(&xMin, &yMin, &xMax, &yMax);
    result.box = QRectF(QPointF(xMin, yMin), QPointF(xMax, yMax));
    if (word->getLength() > 0) {
        if (const TextFontInfo *font = word->getFontInfo(0)) {
            result.style.bold = font->isBold();
            result.style.italic = font->isItalic();
            auto known = sansSerifFonts->constFind(font);
            if (known == sansSerifFonts->constEnd()) {
                const GooString *name = font->getFontName();
                known = sansSerifFonts->insert(
                        font, name && isSansSerifFontName(QString::fromStdString(name->toStr())));
            }
            result.style.sansSerif = known.value();
        }
    }
    return result;
}

QString PdfTextExtractor::wordText(const unsigned int *characters, int length)
{
    QString text;
    for (int i = 0; i < length; ++i) {
        const unsigned int u = characters[i];
        if (u < 0x10000) {
            text.append(QChar(ushort(u)));
            continue;
        }
        // Outside the basic plane a character becomes its decomposition
        // (a mathematical A becomes A); one without keeps its surrogate pair
        // rather than being lost.
        const QString decomposition = QChar::decomposition(u);
        text.append(decomposition.isEmpty() ? QString::fromUcs4(&u, 1) : decomposition);
    }
    expandLigatures(&text);
    // TeX sets an accented letter as the letter and a combining accent, an
    // accented i as a dotless i under it. As such no name or word is spelled,
    // nor found by a search for it: "Sa\u0301nchez" is read as the composed
    // "S\u00e1nchez", and the dotless i under an accent as an i.
    bool marked = false;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i).category() != QChar::Mark_NonSpacing)
            continue;
        marked = true;
        if (i > 0 && text.at(i - 1) == QChar(0x0131))
            text[i - 1] = QLatin1Char('i');
    }
    if (marked)
        text = text.normalized(QString::NormalizationForm_C);
    return XmlUtils::replaceIllegalChars(text);
}

bool PdfTextExtractor::isSansSerifFontName(const QString &name)
{
    // The subset tag: six capitals and a plus ("AMQTKQ+CMSSBX10").
    const int plus = int(name.indexOf(QLatin1Char('+')));
    const QString base = (plus == 6 ? name.mid(plus + 1) : name).toLower();
    // The TeX faces by their font files' names: Computer Modern's and the
    // EC fonts' sans, TeX Gyre Heros, Nimbus Sans; the rest by their names.
    static const char *const prefixes[] = {"cmss", "sfss", "sfsx", "sfsi", "sfso", "ecss", "lmss",
                                           "qhv", "phv", "uhv", "nimbussan"};
    for (const char *prefix : prefixes) {
        if (base.startsWith(QLatin1String(prefix)))
            return true;
    }
    static const char *const names[] = {"sans", "helvetica", "arial", "verdana", "tahoma",
                                        "calibri", "futura", "frutiger", "univers", "myriad",
                                        "gillsans", "avenir", "franklingothic", "segoeui",
                                        "trebuchet", "texgyreheros", "roboto"};
    for (const char *face : names) {
        if (base.contains(QLatin1String(face)))
            return true;
    }
    return false;
}

void PdfTextExtractor::expandLigatures(QString *text)
{
    // Every word of every page comes here: most hold no ligature.
    const auto isLigature = [](QChar c) { return c.unicode() >= 0xFB00 && c.unicode() <= 0xFB04; };
    if (std::none_of(text->cbegin(), text->cend(), isLigature))
        return;
    static const char *const expansions[] = {"ff", "fi", "fl", "ffi", "ffl"};
    for (int i = 0; i < 5; ++i)
        text->replace(QChar(0xFB00 + i), QLatin1String(expansions[i]));
}

int PdfTextExtractor::wordFormat(const OldClient::Word &word) const
{
    int flags = 0;
    if (word.style.bold)
        flags |= FormatStream::Bold;
    if (word.style.italic)
        flags |= FormatStream::Italic;
    if (word.style.underlined)
        flags |= FormatStream::Underline;
    return flags;
}

bool PdfTextExtractor::extractText(QTextStream *out, int firstPage, int count, ExtractFlags flags,
                                   FormatStream *formats)
{
    if (!m_document)
        return false;
    if (count == -1)
        count = pageCount();
    QVector<OldClient::Line> lines;
    for (int page = firstPage + 1; page <= firstPage + count; ++page)
        lines += GetLines(page, -1, 0, flags.testFlag(IncludeRotatedText));
    writeFormattedText(lines, out, formats);
    return !isCanceled();
}

void PdfTextExtractor::writeFormattedText(const QVector<OldClient::Line> &lines, QTextStream *out,
                                          FormatStream *formats)
{
    int position = 0;
    int runStart = 0;
    FormatStream::Format current;
    int lastSize = 0;
    int lastFlags = 0;
    for (const OldClient::Line &line : lines) {
        for (int i = 0; i < line.words.size(); ++i) {
            const OldClient::Word &word = line.words.at(i);
            const int wordStart = position;
            if (i > 0) {
                *out << QLatin1Char(' ');
                ++position;
            }
            *out << word.text;
            position += word.text.size();
            if (!formats)
                continue;
            const int wordFlags = wordFormat(word);
            if (word.style.fontSize != lastSize || wordFlags != lastFlags) {
                if (wordStart > runStart)
                    formats->addFormat(runStart, wordStart - runStart, current);
                current.fontSize = word.style.fontSize;
                current.flags = wordFlags;
                runStart = wordStart;
                lastSize = word.style.fontSize;
                lastFlags = wordFlags;
            }
        }
        *out << QLatin1Char('\n');
        ++position;
    }
    if (formats && position > runStart)
        formats->addFormat(runStart, position - runStart, current);
}

bool PdfTextExtractor::checkCancelFlag(void *extractor)
{
    return static_cast<PdfTextExtractor *>(extractor)->isCanceled();
}
