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
#include <QTextStream>

#include <algorithm>

#include <GlobalParams.h>
#include <goo/GooString.h>
#include <PDFDoc.h>
#include <TextOutputDev.h>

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
        // One output device for every page: it keeps what it has set up for
        // the document's colour spaces. Its layout is cleared when the next
        // page starts, so the page's lines are taken from it at once.
        m_document->displayPage(m_textOutput.get(), page, 72.0, 72.0, 0, false, true, false,
                                &PdfTextExtractor::checkCancelFlag,
                                const_cast<PdfTextExtractor *>(this));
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
