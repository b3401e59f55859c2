/*
 * Turns a small piece of HTML into plain text plus a list of format ranges, and measures, shortens
 * and paints the result. Reading starts with the cheapest method: text without markup is taken as
 * it is, one-letter tags are handled by a small scanner, and a shared text document reads the
 * rest. The ranges hold positions in the text, so the two have to change together. Measuring,
 * shortening and drawing each build their own QTextLayout from the stored text, ranges, text
 * option and indentations, so no layout is kept between calls.
 */
#include "FormattedText.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "shared/text/SafeTextDocument.h"

// Created by the first text that needs it and refilled for each later one. No lock guards it, so
// such texts have to be read one at a time.
SafeTextDocument *FormattedText::m_htmlParserDocument = nullptr;

namespace {

// A single character: computeElidedText counts on that when it shifts the ranges behind it by one.
const QChar formattedTextEllipsis(0x2026);

// The name includes its "&" and ";", so the scanner can skip the whole entity by the name's
// length.
struct SimpleHtmlEntity
{
    const char *name;
    char character;
};

const SimpleHtmlEntity simpleHtmlEntities[] = {{"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};

// ASCII is decided by range, anything above it by Unicode category. Digits, blanks and punctuation
// are no letters, so the scanner passes over them inside a tag.
bool isSimpleHtmlTagLetter(QChar c)
{
    const ushort u = c.unicode();
    if (u < 0x80)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    return c.isLetter();
}

// Counts open tags instead of keeping flags, so nesting works: in "<b>x<b>y</b>z</b>" bold goes 1,
// 2, 1, 0 and "z" is still bold.
struct SimpleHtmlCounts
{
    int bold = 0;
    int italic = 0;
    int underline = 0;
    int strikeOut = 0;

    // The delta is 1 for an opening tag and -1 for a closing one. Other letters, "p" for instance,
    // change nothing, though their tags are still left out of the text.
    void count(QChar tagLetter, int delta)
    {
        switch (tagLetter.unicode()) {
        case 'b':
            bold += delta;
            break;
        case 'i':
            italic += delta;
            break;
        case 'u':
            underline += delta;
            break;
        case 's':
            strikeOut += delta;
            break;
        default:
            break;
        }
    }

    // Sets each property in its off state too, so a range after a closing tag says plainly that
    // the style has ended. 75 and 50 are bold and normal on Qt 5's weight scale.
    QTextCharFormat format() const
    {
        QTextCharFormat result;
        result.setFontWeight(bold > 0 ? 75 : 50);
        result.setFontItalic(italic > 0);
        result.setUnderlineStyle(underline > 0 ? QTextCharFormat::SingleUnderline
                                               : QTextCharFormat::NoUnderline);
        result.setFontStrikeOut(strikeOut > 0);
        return result;
    }
};

} // namespace

// Only the numbers of angle brackets matter, not their order. "a < b" has one opening and no
// closing bracket, so it counts as plain and keeps its "<".
bool isPlainText(const QString &text)
{
    if (text.isEmpty())
        return true;
    const int opening = text.count(QLatin1Char('<'));
    const int closing = text.count(QLatin1Char('>'));
    return (opening == 0 && closing == 0) || opening != closing;
}

FormattedText::FormattedText() = default;

// Each reader reports through done whether its result stands; the document is the last resort and
// has no such check.
FormattedText FormattedText::fromHtml(const QString &text)
{
    FormattedText result;
    bool done = false;
    result.parsePlainText(text, done);
    if (!done)
        result.parseSimpleHtml(text, done);
    if (done)
        return result;

    // The scanner gives up halfway and leaves partial text and ranges behind, which must not mix
    // with the document's.
    result.reset();
    // Deliberately never deleted: it serves every fallback until the process ends.
    if (!m_htmlParserDocument)
        m_htmlParserDocument = new SafeTextDocument;
    m_htmlParserDocument->setBoundedHtml(text);
    result.m_text.reserve(text.size());
    for (QTextBlock block = m_htmlParserDocument->begin(); block.isValid(); block = block.next()) {
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            // Taken before the fragment is appended, so the range starts at the fragment's first
            // character in the joined text.
            const int start = result.m_text.size();
            result.m_text += fragment.text();
            result.mergeFormat(start, fragment.length(), fragment.charFormat());
        }
    }
    return result;
}

// Leaves done alone when the text has markup, so the caller must pass it in as false. Otherwise
// one default range covers the whole text.
void FormattedText::parsePlainText(const QString &text, bool &done)
{
    reset();
    if (!isPlainText(text))
        return;
    m_text = text;
    mergeFormat(QTextCharFormat());
    done = true;
}

// Each ">" closes the range gathered so far with the format that held before the tag, then works
// out the next format. "a<b>c</b>" gives "ac" with ranges (0,1) plain, (1,1) bold and an empty
// plain one at 2.
void FormattedText::parseSimpleHtml(const QString &text, bool &done)
{
    reset();
    m_text.reserve(text.size());
    done = true;

    SimpleHtmlCounts counts;
    QTextCharFormat format;
    int rangeStart = 0;
    bool insideTag = false;
    bool closingTag = false;
    bool hasTagLetter = false;
    QChar tagLetter;

    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QStringRef rest = text.midRef(i);
        bool isEntity = false;
        // Entities are decoded before brackets are looked at, so "&lt;" yields a literal "<" and
        // never opens a tag.
        for (const SimpleHtmlEntity &entity : simpleHtmlEntities) {
            const QLatin1String name(entity.name);
            if (rest.startsWith(name)) {
                m_text.append(QLatin1Char(entity.character));
                // One less than the entity's length, because the loop's own increment takes the
                // last character.
                i += name.size() - 1;
                isEntity = true;
                break;
            }
        }
        if (isEntity)
            continue;

        if (c == QLatin1Char('<')) {
            insideTag = true;
            closingTag = false;
        } else if (c == QLatin1Char('>')) {
            if (hasTagLetter)
                counts.count(tagLetter, closingTag ? -1 : 1);
            mergeFormat(rangeStart, m_text.size() - rangeStart, format);
            rangeStart = m_text.size();
            format = counts.format();
            hasTagLetter = false;
            insideTag = false;
        } else if (insideTag && c == QLatin1Char('/')) {
            closingTag = true;
        } else if (!insideTag) {
            m_text.append(c);
        } else if (isSimpleHtmlTagLetter(c)) {
            // A longer tag name or attributes: only the full reader can read it.
            if (hasTagLetter) {
                // Leaves the character loop; fromHtml then discards what was gathered.
                done = false;
                break;
            }
            tagLetter = c;
            hasTagLetter = true;
        }
    }
    // The text after the last tag has no ">" to close its range.
    mergeFormat(rangeStart, m_text.size() - rangeStart, format);
}

// The format ranges stay as they are, so a caller that changes the text has to supply matching
// ranges as well.
void FormattedText::setText(const QString &text)
{
    m_text = text;
}

QString FormattedText::text() const
{
    return m_text;
}

void FormattedText::setFormatRanges(const QVector<QTextLayout::FormatRange> &ranges)
{
    m_formatRanges = ranges;
}

QVector<QTextLayout::FormatRange> FormattedText::formatRanges() const
{
    return m_formatRanges;
}

void FormattedText::setTextOption(const QTextOption &option)
{
    m_textOption = option;
}

QTextOption FormattedText::textOption() const
{
    return m_textOption;
}

// Both values narrow the lines in every layout made here, but only draw also moves the lines to
// the right by them.
void FormattedText::setIndentation(qreal firstLine, qreal otherLines)
{
    m_firstLineIndentation = firstLine;
    m_otherLinesIndentation = otherLines;
}

qreal FormattedText::indentationForLine(int line) const
{
    return line == 0 ? m_firstLineIndentation : m_otherLinesIndentation;
}

// Limits elidedText and draw; doLayout ignores it, so heightForWidth counts all lines.
void FormattedText::setMaxLines(int count)
{
    m_maxLines = count;
}

int FormattedText::maxLines() const
{
    return m_maxLines;
}

void FormattedText::mergeFormat(const QTextCharFormat &format)
{
    mergeFormat(0, m_text.size(), format);
}

// Appends without joining, sorting or checking against the ranges already there; empty ranges are
// kept too.
void FormattedText::mergeFormat(int start, int length, const QTextCharFormat &format)
{
    QTextLayout::FormatRange range;
    range.start = start;
    range.length = length;
    range.format = format;
    m_formatRanges.append(range);
}

qreal FormattedText::maximumWidth() const
{
    QTextLayout layout(m_text);
    // With a width this large, lines end only at forced breaks. The result is text width alone,
    // without the indentation.
    doLayout(layout, 2147483647, nullptr, true);
    qreal widest = 0;
    for (int i = 0; i < layout.lineCount(); ++i)
        widest = std::max(widest, layout.lineAt(i).naturalTextWidth());
    return widest;
}

qreal FormattedText::heightForWidth(qreal width, const QFont &font) const
{
    QTextLayout layout(m_text, font);
    qreal height = 0;
    doLayout(layout, width, &height, true);
    return height;
}

QRectF FormattedText::boundingRect(qreal width, int start, int length, const QFont &font) const
{
    QTextLayout layout(m_text, font);
    doLayout(layout, width, nullptr, false);
    const qreal x1 = widthToChar(layout, start);
    // The position just past the span, whose leading edge is the span's right end. At the end of
    // the text widthToChar returns the summed line widths.
    const qreal x2 = widthToChar(layout, start + length);
    const QTextLine first = layout.lineForTextPosition(start);
    const QTextLine last = layout.lineForTextPosition(start + length);
    const qreal top = first.isValid() ? first.y() : 0;
    const qreal bottom = last.isValid() ? last.y() + last.height() : top;
    return QRectF(x1, top, x2 - x1, bottom - top);
}

// Lays out the whole text, counts the lines the box can show, and shortens the copy only if some
// are left over. Otherwise the copy comes back unchanged.
FormattedText FormattedText::elidedText(const QFont &font, const QSizeF &box,
                                        Qt::TextElideMode mode) const
{
    FormattedText copy(*this);
    QTextLayout layout(copy.m_text, font);
    layout.setTextOption(m_textOption);
    layout.setFormats(m_formatRanges);
    layout.beginLayout();
    qreal y = 0;
    qreal totalNaturalWidth = 0;
    qreal availableWidth = 0;
    int lineNumber = 0;
    int shownLines = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(box.width() - indentationForLine(lineNumber));
        line.setPosition(QPointF(0, y));
        ++lineNumber;
        const qreal bottom = y + line.height();
        totalNaturalWidth += line.naturalTextWidth();
        if (lineNumber <= m_maxLines) {
            const bool fits = bottom < box.height();
            if (lineNumber == 1 || fits) {
                const bool lastShown
                        = bottom + line.height() >= box.height() || lineNumber == m_maxLines;
                availableWidth += lastShown ? line.width() : line.naturalTextWidth();
            }
            // The first line counts even when the box is too low for it, so something remains to
            // be shortened.
            if (fits || shownLines == 0)
                ++shownLines;
        }
        y = bottom;
    }
    layout.endLayout();

    if (shownLines < layout.lineCount())
        copy.computeElidedText(font, mode, availableWidth, totalNaturalWidth, layout);
    return copy;
}

// The layout must still be that of the unshortened text, since all offsets are read from it. Each
// mode picks a cut position and a number of characters to remove; the ellipsis takes their place.
void FormattedText::computeElidedText(const QFont &font, Qt::TextElideMode mode,
                                      qreal availableWidth, qreal totalNaturalWidth,
                                      const QTextLayout &layout)
{
    const QFontMetrics metrics(font);
    availableWidth -= metrics.horizontalAdvance(formattedTextEllipsis)
            + metrics.leftBearing(formattedTextEllipsis)
            + metrics.rightBearing(formattedTextEllipsis);
    // Not even the ellipsis fits, so nothing is left to show.
    if (availableWidth <= 0) {
        m_text.clear();
        m_formatRanges.clear();
        return;
    }

    const int length = m_text.size();
    int cut = 0;
    int removed = 0;
    switch (mode) {
    case Qt::ElideRight: {
        // Largest position whose offset still fits.
        int low = 0;
        // With characters 10 wide and 35 available, position 3 (offset 30) is the last that fits,
        // so three characters stay before the ellipsis.
        int high = length - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            if (widthToChar(layout, middle) <= availableWidth) {
                cut = middle;
                low = middle + 1;
            } else {
                high = middle - 1;
            }
        }
        removed = length - cut;
        break;
    }
    case Qt::ElideMiddle: {
        const int middle = length / 2;
        cut = middle;
        // If everything fits, nothing is removed and the ellipsis is merely inserted at the
        // middle.
        if (totalNaturalWidth <= availableWidth || length < 2)
            break;
        int k = 1;
        for (;; ++k) {
            const qreal width
                    = widthToChar(layout, middle + k - 1) - widthToChar(layout, middle - k + 1);
            // The second test stops at k equal to middle, so the cut never becomes negative.
            if (totalNaturalWidth - width <= availableWidth || middle - k + 1 <= 1)
                break;
        }
        // Removes one character more on each side than was measured. Ten characters 10 wide with
        // 65 available stop at k = 3: positions 3 to 6 were measured, 2 to 7 go, and four
        // characters stay.
        cut = middle - k;
        removed = 2 * k;
        break;
    }
    case Qt::ElideLeft: {
        // Smallest number of leading characters whose removal lets the rest fit.
        int low = 0;
        int high = length;
        while (low < high) {
            const int middle = (low + high) / 2;
            if (totalNaturalWidth - widthToChar(layout, middle) <= availableWidth)
                high = middle;
            else
                low = middle + 1;
        }
        // The cut stays 0, which puts the ellipsis in front.
        removed = low;
        break;
    }
    case Qt::ElideNone:
        return;
    }

    // Keep every range on its own characters around the ellipsis.
    const int replacedEnd = cut + removed;
    QVector<QTextLayout::FormatRange> ranges;
    for (QTextLayout::FormatRange range : qAsConst(m_formatRanges)) {
        const int end = range.start + range.length;
        if (range.start < cut) {
            range.length = std::min(end, cut) - range.start;
        } else if (end <= replacedEnd) {
            continue;
        } else {
            const int start = std::max(range.start, replacedEnd);
            // The removed characters give way to one. With cut 2 and 6 removed, a range starting
            // at 8 moves to 3.
            range.start = start - removed + 1;
            range.length = end - start;
        }
        ranges.append(range);
    }
    if (!ranges.isEmpty()) {
        // Gives the ellipsis the base font, whatever style its neighbours have.
        QTextLayout::FormatRange plain;
        plain.start = cut;
        plain.length = 1;
        plain.format.setFont(font);
        ranges.append(plain);
    }
    m_formatRanges = ranges;
    m_text.replace(cut, removed, formattedTextEllipsis);
}

// The clip replaces the painter's current one instead of narrowing it; save and restore bring the
// old one back.
void FormattedText::draw(QPainter *painter, const QRectF &box, bool clip) const
{
    painter->save();
    if (clip)
        painter->setClipRect(box, Qt::ReplaceClip);

    QTextLayout layout(m_text, painter->font());
    layout.setTextOption(m_textOption);
    layout.setFormats(m_formatRanges);
    // The tallest font in use, so that the test for room for another line below does not depend on
    // which fonts the next line holds.
    const qreal lineHeight = maxFontHeight(painter->font());
    layout.beginLayout();
    qreal y = 0;
    while (layout.lineCount() < m_maxLines) {
        const int lineNumber = layout.lineCount();
        // The last line takes the rest of its paragraph, to be cut by the box.
        if (lineNumber + 1 == m_maxLines || y + 2 * lineHeight > box.height()) {
            QTextOption option = layout.textOption();
            option.setWrapMode(QTextOption::NoWrap);
            layout.setTextOption(option);
        }
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        const qreal indentation = indentationForLine(lineNumber);
        line.setLineWidth(box.width() - indentation);
        line.setPosition(QPointF(indentation, y));
        // Only lines that fit as a whole are painted, and this holds for the first line too.
        if (y + line.height() > box.height())
            break;
        line.draw(painter, box.topLeft());
        y += line.height();
    }
    layout.endLayout();
    painter->restore();
}

qreal FormattedText::maxFontHeight(const QFont &font) const
{
    qreal height = QFontMetricsF(font).height();
    for (const QTextLayout::FormatRange &range : m_formatRanges)
        height = std::max(height, QFontMetricsF(range.format.font()).height());
    return height;
}

void FormattedText::reset()
{
    *this = FormattedText();
}

// Adds to height without clearing it, so the caller starts it at zero. Lines get a width but no
// position.
void FormattedText::doLayout(QTextLayout &layout, qreal width, qreal *height, bool endLayout) const
{
    layout.setTextOption(m_textOption);
    layout.setFormats(m_formatRanges);
    layout.beginLayout();
    for (int lineNumber = 0;; ++lineNumber) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width - indentationForLine(lineNumber));
        if (height)
            *height += line.height();
    }
    if (endLayout)
        layout.endLayout();
}

// The x at which the character at position starts, as if all lines stood on
// one: the leading edge, so a span's rectangle starts at its first character.
qreal FormattedText::widthToChar(const QTextLayout &layout, int position)
{
    // Sums the lines before the one holding the position. If the first line is 40 wide and the
    // position is 20 into the second, the result is 60.
    qreal offset = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        if (line.textStart() <= position && position < line.textStart() + line.textLength())
            return offset + line.cursorToX(position, QTextLine::Leading);
        offset += line.naturalTextWidth();
    }
    return offset;
}
