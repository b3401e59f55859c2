/*
 * Turns the PDF library's page layout into words, lines and selections in user space.
 * extractTextLines lays out one page afresh on each call, and extractText, findText and
 * extractLineBoxes take the document's lock before they call it. extractText then finds the lines
 * under its two points with lineAt and cuts the first and last word with findCharacterAt and the
 * glyph text helpers, so text positions and drawn regions follow the same glyphs. A layout failure
 * travels as a PdfnetException and ends in those three methods.
 */
#include "PdfnetPdfTextSelector.h"

#include <QTransform>

#include <poppler/GfxState.h>
#include <poppler/PDFDoc.h>
#include <poppler/TextOutputDev.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "libCorvanta/StringUtils.h"
#include "pdfnet/PdfnetDocument.h"
#include "pdfnet/PdfnetException.h"
#include "pdfnet/PdfnetLibraryHold.h"
#include "pdfnet/PdfnetQtTools.h"
#include "textExtraction/PdfTextExtractor.h"

namespace {

// Closed intervals, so a line of zero height still meets a rectangle.
bool rectsMeet(const QRectF &a, const QRectF &b)
{
    // extractText builds its rectangle from two points in whatever order they came, so width or
    // height may be negative. Without normalizing, left would lie beyond right and the comparisons
    // below would fail.
    const QRectF r = a.normalized();
    const QRectF s = b.normalized();
    return r.left() <= s.right() && s.left() <= r.right() && r.top() <= s.bottom()
            && s.top() <= r.bottom();
}

// Edges count as inside, and unlike QRectF::contains a box of zero width or height can still hold
// a point lying on it.
bool rectHolds(const QRectF &rect, const QPointF &point)
{
    const QRectF r = rect.normalized();
    return point.x() >= r.left() && point.x() <= r.right() && point.y() >= r.top()
            && point.y() <= r.bottom();
}

double distanceToRect(const QRectF &rect, const QPointF &point)
{
    const QRectF r = rect.normalized();
    // On each axis at most one difference is positive, and 0.0 wins between the edges. A point 3
    // to the right of the box and 4 beyond its bottom() gives hypot(3, 4) = 5; a point inside
    // gives 0.
    const double dx = std::max({r.left() - point.x(), 0.0, point.x() - r.right()});
    const double dy = std::max({r.top() - point.y(), 0.0, point.y() - r.bottom()});
    return std::hypot(dx, dy);
}

} // namespace

PdfnetPdfTextSelector::PdfnetPdfTextSelector(PdfnetDocument *document)
    : m_document(document)
{ }

// Walks flows, blocks, lines and words of a fresh layout and copies out text and boxes. A missing
// document or a page number out of range gives an empty list, not an exception.
QVector<PdfnetPdfTextSelector::Line> PdfnetPdfTextSelector::extractTextLines(int pageNumber) const
{
    QVector<Line> lines;
    PDFDoc *doc = m_document ? m_document->pdfDoc() : nullptr;
    if (!doc || pageNumber < 1 || pageNumber > doc->getNumPages())
        return lines;
    PdfnetLibraryHold::ensure();

    // The layout is made in the page's device space (crop box, own rotation,
    // y down); the page state's matrix takes it back to user space.
    const QRectF cropBox = m_document->cropBox(pageNumber);
    const PDFRectangle box(cropBox.left(), cropBox.top(), cropBox.right(), cropBox.bottom());
    const GfxState state(72.0, 72.0, &box, m_document->pageRotation(pageNumber), true);
    const double *ctm = state.getCTM();
    bool invertible = false;
    // Both sides use the same order of six numbers. For an unrotated crop box of 0 0 612 792 the
    // matrix is 1 0 0 -1 0 792, so device y 92 goes back to user y 700.
    const QTransform toUser
            = QTransform(ctm[0], ctm[1], ctm[2], ctm[3], ctm[4], ctm[5]).inverted(&invertible);
    // For a singular matrix inverted() returns the identity, which would pass device coordinates
    // off as user space.
    if (!invertible)
        PDFNET_THROW(QStringLiteral("Page %1 has no usable geometry").arg(pageNumber));

    // A fresh device per page: a reused one hands back empty layouts.
    TextOutputDev output(nullptr, true, 0.0, false, false);
    // Resolution, crop box and the zero extra rotation have to agree with the state built above,
    // or toUser would no longer undo this layout.
    doc->displayPage(&output, pageNumber, 72.0, 72.0, 0, false, true, false);
    // takeText hands over a counted reference, which the deleter gives back on every way out,
    // exceptions included. The flows, blocks, lines and words belong to the page, so whatever is
    // kept must be copied before then.
    std::unique_ptr<TextPage, void (*)(TextPage *)> page(output.takeText(), [](TextPage *p) {
        if (p)
            p->decRefCnt();
    });
    if (!page)
        return lines;

    // One id per block, counted across the flows. Ids start again at 0 on each page and have gaps
    // where a block yields no line.
    int paragraphId = 0;
    for (const TextFlow *flow = page->getFlows(); flow; flow = flow->getNext()) {
        for (const TextBlock *block = flow->getBlocks(); block; block = block->getNext()) {
            for (const TextLine *textLine = block->getLines(); textLine;
                 textLine = textLine->getNext()) {
                Line line;
                line.paragraphId = paragraphId;
                for (const TextWord *textWord = textLine->getWords(); textWord;
                     textWord = textWord->getNext()) {
                    Word word;
                    QVector<unsigned int> characters;
                    for (int i = 0; i < textWord->getLength(); ++i) {
                        characters.append(*textWord->getChar(i));
                        double x1, y1, x2, y2;
                        textWord->getCharBBox(i, &x1, &y1, &x2, &y2);
                        // mapRect returns a rectangle of non-negative size although the transform
                        // flips y, so in user space top() is the lower edge and bottom() the upper
                        // one.
                        word.glyphs.append(
                                toUser.mapRect(QRectF(QPointF(x1, y1), QPointF(x2, y2))));
                    }
                    const QString text
                            = PdfTextExtractor::wordText(characters.constData(), characters.size());
                    word.text = StringUtils::replaceUnprintableChars(text, QLatin1Char('?'));
                    // The ends are measured on the extractor's text but applied to word.text, so
                    // the replacement above has to keep the length.
                    word.textEnds = glyphTextEnds(characters, text);
                    double x1, y1, x2, y2;
                    textWord->getBBox(&x1, &y1, &x2, &y2);
                    word.box = toUser.mapRect(QRectF(QPointF(x1, y1), QPointF(x2, y2)));
                    line.box = line.box.isNull() ? word.box : line.box.united(word.box);
                    line.words.append(word);
                }
                // A line without words would carry a null box, which lineAt would measure as a
                // point at the origin.
                if (!line.words.isEmpty())
                    lines.append(line);
            }
            ++paragraphId;
        }
    }
    return lines;
}

int PdfnetPdfTextSelector::lineAt(const QVector<Line> &lines, const QPointF &point)
{
    int nearest = -1;
    double nearestDistance = std::numeric_limits<double>::max();
    for (int i = 0; i < lines.size(); ++i) {
        const double distance = distanceToRect(lines.at(i).box, point);
        // Only a smaller distance replaces the choice, so where boxes overlap under the point,
        // both at distance 0, the line earlier in reading order wins.
        if (distance < nearestDistance) {
            nearestDistance = distance;
            nearest = i;
        }
    }
    return nearest;
}

QVector<int> PdfnetPdfTextSelector::glyphTextEnds(const QVector<unsigned int> &characters,
                                                  const QString &text)
{
    // Where the word's text is its characters as they are, each glyph is
    // one character of it.
    QVector<int> ends;
    // A character outside the basic plane takes two QChars, so the sizes differ and such a word
    // gets its ends worked out below.
    if (text.size() == characters.size()
        && text == QString::fromUcs4(characters.constData(), characters.size()))
        return ends;
    // Else the text of the first n glyphs ends where the word's text of them
    // does: a letter before its accent ends with the composed letter.
    int previous = 0;
    // With U+FB01 followed by t, and the ligature expanded to "fi", the word's text is "fit" and
    // the ends are 2 and 3. The last glyph takes the full length directly, so the ends cover the
    // whole text.
    for (int n = 1; n <= characters.size(); ++n) {
        const int end = n == characters.size()
                ? text.size()
                : PdfTextExtractor::wordText(characters.constData(), n).size();
        // The text of a prefix need not be a prefix of the whole text. Bounding keeps the ends
        // from falling back or passing the text's length, so no glyph starts after it ends.
        previous = qBound(previous, end, int(text.size()));
        ends.append(previous);
    }
    return ends;
}

int PdfnetPdfTextSelector::glyphTextEnd(const Word &word, int glyph)
{
    if (word.textEnds.isEmpty())
        return qMin(glyph + 1, int(word.text.size()));
    // A glyph index outside the list yields the end of the word.
    return word.textEnds.value(glyph, int(word.text.size()));
}

int PdfnetPdfTextSelector::glyphTextStart(const Word &word, int glyph)
{
    // A glyph starts where the one before it ends. An index of -1, which extractText passes when
    // no glyph was found, means the start of the word.
    return glyph <= 0 ? 0 : glyphTextEnd(word, glyph - 1);
}

bool PdfnetPdfTextSelector::findCharacterAt(const Word &word, const QPointF &point, int *index,
                                            QRectF *rect)
{
    for (int i = 0; i < word.glyphs.size(); ++i) {
        const QRectF &glyph = word.glyphs.at(i);
        // Only x is compared, so a point above or below the word still picks a glyph, and on a
        // shared edge the earlier one. When nothing matches, index and rect stay untouched, and
        // extractText relies on its -1 surviving.
        if (glyph.left() <= point.x() && point.x() <= glyph.right()) {
            *index = i;
            *rect = glyph;
            return true;
        }
    }
    return false;
}

// Builds the text of all pages visited, marks the selection in it by start and length, and
// collects one region per line that has selected words.
PdfTextSelector::Selection PdfnetPdfTextSelector::extractText(const PdfPoint &firstPoint,
                                                              const PdfPoint &lastPoint,
                                                              SelectionMode mode) const
{
    Selection selection;
    if (!m_document || !m_document->pdfDoc() || !firstPoint.isValid() || !lastPoint.isValid())
        return selection;

    PdfnetDocument::Locker locker(m_document);
    PdfPoint first = firstPoint;
    PdfPoint last = lastPoint;
    // Only the page order is settled here. For two points on one page the order depends on their
    // lines, which are known only after the layout.
    if (last.pageNumber() < first.pageNumber())
        std::swap(first, last);

    QString text;
    int selectionStart = -1;
    int selectionEnd = -1;
    bool started = false;
    bool ended = false;
    try {
        const int pageCount = m_document->pageCount();
        for (int n = first.pageNumber(); n <= last.pageNumber(); ++n) {
            if (n < 1 || n > pageCount)
                continue;
            const bool firstPage = n == first.pageNumber();
            const bool lastPage = n == last.pageNumber();
            QPointF s = firstPage ? first.point() : QPointF(0, 0);
            QPointF e = lastPage ? last.point() : QPointF(m_document->cropBox(n).width(), 0);
            const QVector<Line> lines = extractTextLines(n);
            int startIndex = lineAt(lines, s);
            int endIndex = lineAt(lines, e);
            if (firstPage && lastPage
                && (endIndex < startIndex || (endIndex == startIndex && e.x() < s.x()))) {
                std::swap(startIndex, endIndex);
                std::swap(s, e);
            }

            int previousParagraph = -1;
            for (int i = 0; i < lines.size(); ++i) {
                const Line &line = lines.at(i);
                QRectF region;
                const bool startLine = firstPage && i == startIndex;
                const bool endLine = lastPage && i == endIndex;
                double previousLeft = 0;
                for (int w = 0; w < line.words.size(); ++w) {
                    const Word &word = line.words.at(w);
                    QRectF b = word.box;
                    bool selected = false;
                    bool lookForStart = false;
                    bool lookForEnd = false;
                    bool endHere = false;
                    switch (mode) {
                    case RectangleSelection:
                        selected = rectsMeet(QRectF(s, QSizeF(e.x() - s.x(), e.y() - s.y())), b);
                        break;
                    case WordSelection:
                        selected = rectHolds(b, s);
                        if (selected)
                            started = ended = true;
                        break;
                    case FlowSelection: {
                        // Inside the line's box a word is reached when the point lies between the
                        // left edge of the word before and its own right edge, so a point in the
                        // gap counts for the word after it.
                        const auto reached = [&](const QPointF &p) {
                            return !rectHolds(line.box, p)
                                    || (p.y() > b.top() && p.x() > previousLeft
                                        && p.x() < b.right());
                        };
                        // started and ended live outside the page loop, so a flow selection
                        // carries over from line to line and page to page until the end word is
                        // met.
                        if (!started && startLine && reached(s)) {
                            started = true;
                            lookForStart = true;
                        }
                        if (!ended && endLine && reached(e)) {
                            ended = true;
                            lookForEnd = true;
                            endHere = true;
                        }
                        // ended has just become true on the end word itself; endHere keeps that
                        // word selected while the ones after it are not.
                        selected = started && (endHere || !ended);
                        break;
                    }
                    }

                    int startCharacter = -1;
                    QRectF glyph;
                    if (lookForStart && findCharacterAt(word, s, &startCharacter, &glyph))
                        b.setLeft(glyph.left());
                    int endCharacter = -1;
                    if (lookForEnd) {
                        if (findCharacterAt(word, e, &endCharacter, &glyph))
                            b.setRight(glyph.right());
                        else
                            b.setWidth(0);
                    }

                    // The separator goes in before wordStart is taken, so a selection never begins
                    // with it. Lines of one paragraph are joined by a space; a new paragraph or
                    // page starts a new line.
                    if (!text.isEmpty()) {
                        const bool sameParagraph = i > 0 && line.paragraphId == previousParagraph;
                        text += (w > 0 || sameParagraph) ? QLatin1Char(' ') : QLatin1Char('\n');
                    }
                    const int wordStart = text.size();
                    // In "The quick" the second word starts at 4. From glyph 2 to glyph 4 of it,
                    // the start is 4 + 2 = 6 and the end 4 + 5 = 9, which selects "ick".
                    if (selected && selectionStart < 0)
                        selectionStart = wordStart + glyphTextStart(word, startCharacter);
                    text += word.text;
                    if (selected) {
                        selectionEnd = endCharacter >= 0 ? wordStart + glyphTextEnd(word, endCharacter)
                                                         : text.size();
                        region = region.isNull() ? b : (region | b);
                    }
                    previousLeft = b.left();
                }
                previousParagraph = line.paragraphId;
                if (region.width() > 0 && region.height() > 0)
                    selection.regions.append(PdfRect(quint16(n), region.topLeft(), region.size()));
            }
        }
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(
                exception,
                "virtual PdfTextSelector::Selection PdfnetPdfTextSelector::extractText(const "
                "PdfPoint, const PdfPoint, PdfTextSelector::SelectionMode) const");
    }
    // Both are set together at the first selected word. Without one the text stays empty, and
    // after an exception what was selected before it still counts.
    if (selectionStart >= 0 && selectionEnd >= 0) {
        selection.text = text;
        selection.selectionStart = selectionStart;
        selection.selectionLength = selectionEnd - selectionStart;
    }
    return selection;
}

// Matches the lowercased query against a sliding run of words joined by single spaces. Each hit
// lists the whole boxes of its words, even if the query covers just part of a word.
QList<QList<PdfRect>> PdfnetPdfTextSelector::findText(const QString &query) const
{
    QList<QList<PdfRect>> hits;
    if (!m_document || !m_document->pdfDoc() || query.isEmpty())
        return hits;
    PdfnetDocument::Locker locker(m_document);
    const QString needle = query.toLower();
    // Kept across lines and pages, so a phrase may break over either; each rectangle carries its
    // own page number.
    QList<PdfRect> pendingRects;
    QStringList pendingWords;
    try {
        const int pageCount = m_document->pageCount();
        for (int n = 1; n <= pageCount; ++n) {
            for (const Line &line : extractTextLines(n)) {
                for (const Word &word : line.words) {
                    const QRectF &b = word.box;
                    pendingRects.append(PdfRect(quint16(n), b.topLeft(), b.bottomRight()));
                    pendingWords.append(word.text.toLower());
                    // A failed attempt gives up its first words one by one,
                    // so a later word may still begin the phrase ("a b" in
                    // "a a b").
                    while (!pendingWords.isEmpty()) {
                        const QString joined = pendingWords.join(QLatin1Char(' '));
                        // For "new york", the word "New" alone is kept because the query contains
                        // it, and "York," then makes "new york,", a hit with two rectangles.
                        // Clearing the run means no word serves two hits.
                        if (joined.contains(needle)) {
                            hits.append(pendingRects);
                            pendingRects.clear();
                            pendingWords.clear();
                        } else if (!needle.contains(joined)) {
                            pendingRects.removeFirst();
                            pendingWords.removeFirst();
                            continue;
                        }
                        break;
                    }
                }
            }
        }
    } catch (const PdfnetException &) {
        // The hits found so far stand.
    }
    return hits;
}

QVector<PdfTextSelector::LineBox> PdfnetPdfTextSelector::extractLineBoxes(int pageNumber) const
{
    QVector<LineBox> boxes;
    if (!m_document || !m_document->pdfDoc())
        return boxes;
    PdfnetDocument::Locker locker(m_document);
    try {
        if (pageNumber < 1 || pageNumber > m_document->pageCount())
            return boxes;
        const QVector<Line> lines = extractTextLines(pageNumber);
        for (int i = 0; i < lines.size(); ++i) {
            LineBox box;
            const QRectF &r = lines.at(i).box;
            box.rect = PdfRect(quint16(pageNumber), r.topLeft(), r.bottomRight());
            // The index follows extractTextLines, so it is the same number lineAt gives for this
            // page.
            box.lineIndex = i;
            box.paragraphId = lines.at(i).paragraphId;
            boxes.append(box);
        }
    } catch (const PdfnetException &exception) {
        PdfnetQtTools::handleException(exception,
                                       "virtual QVector<PdfTextSelector::LineBox> "
                                       "PdfnetPdfTextSelector::extractLineBoxes(int) const");
    }
    return boxes;
}
