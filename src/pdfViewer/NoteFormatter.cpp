/*
 * Lays out the block of one entry from top to bottom: badge, author and page number on the first
 * baseline, a separator line, the date, then the wrapped text. Measuring and writing both select
 * the body font before they touch the text block, because its lines depend on the writer's current
 * font.
 */
#include "NoteFormatter.h"

#include <QObject>

#include "pdfViewer/NoteContentPageBuilder.h"

namespace PdfAugmenter {

const double NoteFormatter::kLowestRoom = 40;

// The text runs from x 80 to 50 points before the right edge, so a page 595 wide leaves 465 for a
// line.
NoteFormatter::NoteFormatter(double pageWidth, int index, const Annotation::Pointer &entry,
                             const QColor &color, const QString &userName)
    : m_index(index)
    , m_entry(entry)
    , m_userName(userName)
    , m_color(color)
    , m_pageWidth(pageWidth)
    , m_bodyFont(unicodeFontForString(entry->note()))
    , m_body(pageWidth - 80 - 50, entry->note())
{ }

double NoteFormatter::getHeight(PdfWriterFacade *writer)
{
    writer->selectFont(m_bodyFont, 10.5, 0);
    // 43.5 is the 33.5 from the first baseline to the text plus the 10 left below it; write() uses
    // the same two distances, so change them together.
    return m_body.getHeight(writer) + 43.5;
}

double NoteFormatter::write(PdfWriterFacade *writer, double y,
                            const std::function<double()> &newPage)
{
    const QString userName = m_userName.isEmpty() ? QStringLiteral("Corvanta User") : m_userName;
    const double pageWidth = m_pageWidth;

    writer->selectFont(PdfWriterFacade::Unicode, 8, 0);
    // Pads to two digits: index 0 gives "01", index 99 gives "100".
    const QString number = QObject::tr("%1").arg(m_index + 1, 2, 10, QLatin1Char('0'));
    writer->drawNoteNumberWithBackground(50, y, number, m_color);

    const QString author = m_entry->author().isEmpty() ? userName : m_entry->author();
    writer->selectFont(unicodeFontForString(author), 10.5, 0);
    writer->writeText(80, y, author);

    const QString page = QObject::tr("Page %1").arg(m_entry->position().pageNumber());
    writer->selectFont(PdfWriterFacade::Unicode, 10.5, 0);
    writer->writeText(int(pageWidth - 50 - writer->getTextWidth(page)), y, page);

    writer->drawHorizontalLine(SEPARATOR_LINE_COLOR, 50, y - 4.5, pageWidth - 50);

    const QString date = m_entry->creationTime().toString(QStringLiteral("d/M/yyyy h:mm"));
    writer->selectFont(PdfWriterFacade::Unicode, 10.5, 0.6);
    writer->writeText(80, y - 19, date);

    writer->selectFont(m_bodyFont, 10.5, 0);
    m_body.splitLinesForWriter(writer);
    const double lineHeight = BlockContentFormatter::lineHeight(writer);
    double baseline = y - 33.5;
    for (const QString &line : m_body.lines()) {
        // The foot of the line as the block's height counts it.
        if (newPage && baseline - lineHeight - 10 <= kLowestRoom) {
            baseline = newPage();
            // The callback may have left another font selected, so the body font is set again.
            writer->selectFont(m_bodyFont, 10.5, 0);
        }
        writer->writeText(80, baseline, line);
        baseline -= lineHeight;
    }
    return baseline - 10;
}

} // namespace PdfAugmenter
