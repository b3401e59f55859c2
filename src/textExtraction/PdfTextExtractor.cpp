#include "PdfTextExtractor.h"

#include "libCorvanta/RegularFile.h"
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

// The stream's bytes inflated by zlib, or nothing where zlib does not reach
// the stream's end within the limit: the library's inflater then reads it
// as it always did, whatever it makes of a damaged stream.
std::vector<unsigned char> inflated(const std::vector<unsigned char> &raw, std::size_t limit)
{
    std::vector<unsigned char> out;
    z_stream zlib {};
    if (raw.empty() || inflateInit(&zlib) != Z_OK)
        return out;
    out.resize(std::min(limit, std::max<std::size_t>(raw.size() * 4, 4096)));
    zlib.next_in = const_cast<Bytef *>(raw.data());
    zlib.avail_in = uInt(raw.size());
    int result = Z_OK;
    while (result == Z_OK) {
        if (zlib.total_out == out.size()) {
            if (out.size() >= limit)
                break;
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

// The bytes of a stream that is deflated and nothing else, straight from
// the file (no other filter, no predictor, no encryption between), as zlib
// inflates them; nothing otherwise, or where zlib does not inflate it.
std::vector<unsigned char> inflatedByZlib(const Object &stream, std::size_t limit)
{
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
    const std::vector<unsigned char> raw = file->toUnsignedChars();
    stream.getStream()->close();
    return inflated(raw, limit);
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
    Object memory(static_cast<Stream *>(new MemStream(
            reinterpret_cast<const char *>(decoded.data()), 0, Goffset(decoded.size()), Object(dict))));
    xref->setModifiedObject(&memory, ref);
}

// The table's entry reads from the file again, as before placeDecodedStream.
void forgetPlacedStream(XRef *xref, int num)
{
    if (XRefEntry *entry = xref->getEntry(num, false)) {
        entry->obj = Object(objNull);
        entry->setFlag(XRefEntry::Updated, false);
    }
}

} // namespace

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
    m_pageCache.clear();
    for (auto &page : m_firstPages)
        page.reset();
    m_document.reset();
    m_textOutput.reset();
    m_decodedFontFileIndex.clear();
    m_decodedFontFiles.clear();
    m_decodedFontFileBytes = 0;
    m_streamsReached.clear();
    m_unkeptFontFiles.clear();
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
    // All five pages are laid out: the extraction of the first pages that
    // usually follows finds them in the page cache. One line that holds a
    // letter or a digit is text (a title page, a one-line note); a text
    // layer of marks alone or of nothing is a scan's.
    bool text = false;
    const int pages = qMin(pageCount(), pdfImageCheckPages);
    for (int page = 1; page <= pages; ++page) {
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
    const std::unique_ptr<GooString> metadata = m_document->readMetadata();
    return metadata ? QByteArray(metadata->c_str(), metadata->getLength()) : QByteArray();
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
    // The decoded file takes the place of the stream in the cross-reference
    // table, as an edited object would. A table of the classic kind is
    // rebuilt when an object it names cannot be read, but not once it holds
    // edited objects: there the fonts are left as they are, so that a damaged
    // file reads as before. A cross-reference stream is never rebuilt.
    XRef *xref = m_document->getXRef();
    if (!xref || !xref->isXRefStream())
        return;
    Page *pdfPage = m_document->getPage(page);
    if (!pdfPage)
        return;
    std::vector<ResourceStream> streams;
    streamsOfResources(pdfPage->getResourceDict(), 0, &streams);
    for (const ResourceStream &stream : streams) {
        if (stream.colourProfile)
            shareColourProfile(stream);
        else
            keepDecodedFontFile(stream);
    }
}

void PdfTextExtractor::streamsOfResources(Dict *resources, int depth,
                                            std::vector<ResourceStream> *files) const
{
    // Forms nest forms; a few levels hold the fonts of any real page.
    if (!resources || depth > 4)
        return;
    XRef *xref = m_document->getXRef();
    // A font or a form named by reference is looked into once: what it
    // reaches is kept by its object number (an empty list while it is
    // looked into, which ends a form that names itself).
    const auto reached = [this, xref, files](const Object &value, const auto &lookInto) {
        if (!value.isRef()) {
            lookInto(value.copy(), files);
            return;
        }
        const int num = value.getRef().num;
        auto found = m_streamsReached.find(num);
        if (found == m_streamsReached.end()) {
            m_streamsReached.emplace(num, std::vector<ResourceStream>());
            std::vector<ResourceStream> reachedFiles;
            lookInto(value.fetch(xref), &reachedFiles);
            found = m_streamsReached.find(num);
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
                files->push_back({profile.getRef().num, profile.getRef().gen, true});
        }
    }
    const Object fonts = resources->lookup("Font");
    if (fonts.isDict()) {
        for (int i = 0; i < fonts.dictGetLength(); ++i) {
            reached(fonts.dictGetValNF(i), [this, depth](Object font, std::vector<ResourceStream> *out) {
                if (font.isDict())
                    streamsOfFont(font.getDict(), depth, out);
            });
        }
    }
    const Object forms = resources->lookup("XObject");
    if (!forms.isDict())
        return;
    for (int i = 0; i < forms.dictGetLength(); ++i) {
        reached(forms.dictGetValNF(i), [this, depth](Object form, std::vector<ResourceStream> *out) {
            if (!form.isStream() || !form.streamGetDict()->lookup("Subtype").isName("Form"))
                return;
            Object formResources = form.streamGetDict()->lookup("Resources");
            if (formResources.isDict())
                streamsOfResources(formResources.getDict(), depth + 1, out);
        });
    }
}

void PdfTextExtractor::streamsOfFont(Dict *font, int depth, std::vector<ResourceStream> *files) const
{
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
    const Object descriptor = font->lookup("FontDescriptor");
    if (!descriptor.isDict())
        return;
    for (const char *key : {"FontFile", "FontFile2", "FontFile3"}) {
        const Object &ref = descriptor.dictLookupNF(key);
        if (ref.isRef())
            files->push_back({ref.getRef().num, ref.getRef().gen});
    }
}

void PdfTextExtractor::keepDecodedFontFile(ResourceStream file) const
{
    if (m_unkeptFontFiles.count(file.num))
        return;
    const auto kept = m_decodedFontFileIndex.find(file.num);
    if (kept != m_decodedFontFileIndex.end()) {
        m_decodedFontFiles.splice(m_decodedFontFiles.begin(), m_decodedFontFiles, kept->second);
        return;
    }
    XRef *xref = m_document->getXRef();
    const Ref ref {file.num, file.gen};
    Object stored = xref->fetch(ref);
    if (!stored.isStream()) {
        m_unkeptFontFiles.insert(file.num);
        return;
    }
    Stream *stream = stored.getStream();
    // zlib where it can, a few times faster than the library's inflater.
    std::vector<unsigned char> bytes
            = inflatedByZlib(stored, std::size_t(decodedFontFileCap) + 1);
    if (bytes.empty()) {
        bytes = stream->toUnsignedChars();
        stream->close();
    }
    // Kept for the document's life: no more memory than the bytes counted.
    bytes.shrink_to_fit();
    // One file past the cap would push out every other: the library
    // inflates it on each page, as it does without this.
    if (bytes.empty() || qint64(bytes.size()) > decodedFontFileCap) {
        m_unkeptFontFiles.insert(file.num);
        return;
    }
    while (!m_decodedFontFiles.empty()
           && m_decodedFontFileBytes + qint64(bytes.size()) > decodedFontFileCap)
        forgetLeastRecentFontFile();
    m_decodedFontFileBytes += qint64(bytes.size());
    m_decodedFontFiles.push_front({file, std::move(bytes)});
    m_decodedFontFileIndex[file.num] = m_decodedFontFiles.begin();
    // The same dictionary: its subtype tells the font's format.
    placeDecodedStream(xref, ref, stream->getDict(), m_decodedFontFiles.front().bytes);
}

void PdfTextExtractor::forgetLeastRecentFontFile() const
{
    // Only between pages, when no font of the library reads the file: the
    // table's entry reads from the file again, as it did before it was kept.
    const DecodedFontFile &oldest = m_decodedFontFiles.back();
    forgetPlacedStream(m_document->getXRef(), oldest.ref.num);
    m_decodedFontFileBytes -= qint64(oldest.bytes.size());
    m_decodedFontFileIndex.erase(oldest.ref.num);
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
    // As much of the profile as the library reads.
    const std::vector<unsigned char> bytes = stored.getStream()->toUnsignedChars(65536, 65536);
    stored.getStream()->close();
    key += '\n' + QByteArray(reinterpret_cast<const char *>(bytes.data()), int(bytes.size()));
    for (std::size_t i = 0; i < m_colourSpaces.size(); ++i) {
        if (m_colourSpaces[i].key == key) {
            index = int(i);
            cache->put(ref, static_cast<GfxICCBasedColorSpace *>(m_colourSpaces[i].space->copy()));
            return;
        }
    }
    // A few distinct profiles are all a paper has.
    if (m_colourSpaces.size() >= 4)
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
    // As for the font files, only where the table is a cross-reference
    // stream, which is never rebuilt.
    XRef *xref = m_document->getXRef();
    const Ref *pageRef = m_document->getCatalog()->getPageRef(page);
    if (!xref || !xref->isXRefStream() || !pageRef)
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
    // memory.
    std::size_t left = pageContentsInflatedCap;
    for (const Ref &ref : streams) {
        const Object stream = xref->fetch(ref);
        std::vector<unsigned char> bytes = inflatedByZlib(stream, left);
        if (bytes.empty())
            continue;
        left -= bytes.size();
        m_pageContentsInflatedBytes += bytes.size();
        m_inflatedContents.emplace_back(ResourceStream {ref.num, ref.gen}, std::move(bytes));
        placeDecodedStream(xref, ref, stream.streamGetDict(), m_inflatedContents.back().second);
    }
}

void PdfTextExtractor::restorePageContents() const
{
    // Laid out, the page holds none of its content streams.
    for (const auto &content : m_inflatedContents) {
        forgetPlacedStream(m_document->getXRef(), content.first.num);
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
