/*
 * Breaks text into lines to fit a given width and writes them downwards from a start position. The
 * methods that measure or write all begin with splitLinesForWriter(), which refills m_lines using
 * the writer's current font, one paragraph at a time through addParagraph(). That method joins the
 * runs from boundaryWordSplit() into lines and cuts up a run that is too wide by itself.
 */
#include "BlockContentFormatter.h"

#include "pdfViewer/PdfWriterFacade.h"

namespace PdfAugmenter {

QStringList boundaryWordSplit(const QString &text)
{
    QStringList runs;
    int start = 0;
    // The step at i == size only flushes the last run: "ab  c" gives "ab", "  " and "c". Empty
    // text never enters the loop and gives no runs.
    for (int i = 1; i <= text.size(); ++i) {
        if (i == text.size() || text.at(i).isSpace() != text.at(start).isSpace()) {
            runs.append(text.mid(start, i - start));
            start = i;
        }
    }
    return runs;
}

BlockContentFormatter::BlockContentFormatter(double width, const QString &text)
    : m_width(width)
    , m_text(text)
{ }

double BlockContentFormatter::lineHeight(PdfWriterFacade *writer)
{
    return 1.33 * writer->getFontSize();
}

double BlockContentFormatter::getHeight(PdfWriterFacade *writer)
{
    splitLinesForWriter(writer);
    return m_lines.size() * lineHeight(writer);
}

void BlockContentFormatter::write(PdfWriterFacade *writer, double x, double y)
{
    splitLinesForWriter(writer);
    for (const QString &line : qAsConst(m_lines)) {
        writer->writeText(x, y, line);
        // PDF y coordinates grow upwards, so the next line has a smaller y.
        y -= lineHeight(writer);
    }
}

void BlockContentFormatter::writeToCenter(PdfWriterFacade *writer, double x, double y)
{
    splitLinesForWriter(writer);
    for (const QString &line : qAsConst(m_lines)) {
        writer->writeTextToCenter(x, y, m_width, line);
        y -= lineHeight(writer);
    }
}

void BlockContentFormatter::splitLinesForWriter(PdfWriterFacade *writer)
{
    m_lines.clear();
    // "a\n\nb\n" splits into "a", "", "b" and "", which become the lines "a", "" and "b". An empty
    // text gives no line and so no height.
    const QStringList paragraphs = m_text.split(QLatin1Char('\n'));
    for (int i = 0; i < paragraphs.size(); ++i) {
        const QString &paragraph = paragraphs.at(i);
        if (paragraph.isEmpty()) {
            // A final line break adds no line.
            if (i + 1 < paragraphs.size())
                m_lines.append(QString());
            continue;
        }
        addParagraph(writer, paragraph);
    }
}

void BlockContentFormatter::addParagraph(PdfWriterFacade *writer, const QString &paragraph)
{
    const double w = m_width;
    QStringList tokens = boundaryWordSplit(paragraph);
    QString line;
    while (!tokens.isEmpty()) {
        const QString token = tokens.first();
        const double measured = writer->getTextWidth(line + token);
        if (measured <= w) {
            tokens.removeFirst();
            // A single space never opens a line, so a word wrapped after it starts at the left
            // edge; longer white space is kept.
            if (!(line.isEmpty() && token == QLatin1String(" ")))
                line += token;
            continue;
        }
        if (!line.isEmpty()) {
            // The token stays in the list and is tried again on an empty line. With width 10 and
            // characters 1 wide, "abc " plus "defghijk" measures 12, so "abc " goes out first.
            m_lines.append(line);
            line.clear();
            continue;
        }
        // The token alone is too wide: cut off the longest prefix that fits.
        // White space too wide for a line of its own ends nowhere: it goes.
        tokens.removeFirst();
        if (token.trimmed().isEmpty())
            continue;
        QString rest = token;
        double restWidth = measured;
        while (restWidth > w) {
            // A first guess from the average character width, then moved one character at a time
            // to the exact limit: 25 equal characters of width 1 at width 10 give 25 * 10 / 25 =
            // 10.
            int n = qBound(0, int(rest.size() * w / restWidth), int(rest.size()));
            if (writer->getTextWidth(rest.left(n)) <= w) {
                while (n < rest.size() && writer->getTextWidth(rest.left(n + 1)) <= w)
                    ++n;
            } else {
                while (n > 0 && writer->getTextWidth(rest.left(n)) > w)
                    --n;
            }
            // Not even one character fits: it goes on a line of its own, so
            // the split ends however narrow the column.
            if (n == 0)
                n = 1;
            // A character outside the Basic Multilingual Plane stays whole.
            if (n < rest.size() && rest.at(n - 1).isHighSurrogate())
                n = n > 1 ? n - 1 : 2;
            m_lines.append(rest.left(n));
            rest = rest.mid(n);
            if (rest.isEmpty())
                break;
            restWidth = writer->getTextWidth(rest);
        }
        // The last piece goes back as a token so that the words after it can share its line.
        if (!rest.isEmpty())
            tokens.prepend(rest);
    }
    if (!line.isEmpty())
        m_lines.append(line);
}

} // namespace PdfAugmenter
