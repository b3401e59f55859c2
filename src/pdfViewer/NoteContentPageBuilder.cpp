/*
 * Lays out the content pages with a cursor made of m_currentPage and m_y, the height at which the
 * next block starts, which falls towards the foot of the page. The constructor opens the first
 * page, the header takes its share, and addNote measures each entry before it writes it, opening a
 * new page when the room runs out.
 */
#include "NoteContentPageBuilder.h"

#include <QObject>

#include "pdfViewer/BlockContentFormatter.h"
#include "pdfViewer/NoteFormatter.h"

namespace PdfAugmenter {

const QColor SEPARATOR_LINE_COLOR(200, 200, 200);

NoteContentPageBuilder::NoteContentPageBuilder(QExplicitlySharedDataPointer<PdfWriterFacade> writer,
                                               const QString &userName)
    : m_writer(std::move(writer))
    , m_userName(userName)
{
    addPage();
}

void NoteContentPageBuilder::addPage()
{
    m_currentPage = m_writer->addSameSizePageToEnd(612, 790);
    // Starts 60 below the top edge: y 730 on a page 790 high. The height is that of the page just
    // added, so m_currentPage must be set first.
    m_y = ContentPageHeight() - 60;
}

double NoteContentPageBuilder::ContentPageHeight()
{
    return m_writer->getPageHeight(m_currentPage);
}

double NoteContentPageBuilder::ContentPageWidth()
{
    return m_writer->getPageWidth(m_currentPage);
}

bool NoteContentPageBuilder::enoughRoomOnCurrentPageForHeight(double height) const
{
    // A block that would end exactly at the limit counts as not fitting.
    return m_y - height > NoteFormatter::kLowestRoom;
}

void NoteContentPageBuilder::buildNoteContentPages(const QString &title, const QString &people,
                                                   const QList<Annotation::Pointer> &entries)
{
    m_writer->selectPage(m_currentPage);
    addStartPageHeader(title, people);
    for (int i = 0; i < entries.size(); ++i)
        addNote(i, entries.at(i), entries.at(i)->color(true));
}

void NoteContentPageBuilder::addStartPageHeader(const QString &title, const QString &people)
{
    // Leaves 50 free on either side: a page 612 wide has text from 50 to 562.
    const double width = ContentPageWidth() - 100;
    m_writer->selectFont(PdfWriterFacade::Unicode, 13, 0.6);
    m_writer->writeText(50, m_y, QObject::tr("Annotations", "on note content page header"));
    m_writer->drawImageToRight(PdfWriterFacade::Logo, width + 50, m_y, 1);
    m_y -= 4;
    m_writer->drawHorizontalLine(SEPARATOR_LINE_COLOR, 50, m_y, width + 50);
    m_y -= 30;

    // Selected before the block is used, because its height is worked out with the writer.
    m_writer->selectFont(unicodeFontForString(title), 18, 0);
    BlockContentFormatter titleBlock(width, title);
    titleBlock.writeToCenter(m_writer.data(), 50, m_y);
    m_y -= titleBlock.getHeight(m_writer.data());

    m_writer->selectFont(unicodeFontForString(people), 14, 0);
    BlockContentFormatter peopleBlock(width, people);
    peopleBlock.writeToCenter(m_writer.data(), 50, m_y);
    m_y -= peopleBlock.getHeight(m_writer.data());

    m_y -= 40;
}

void NoteContentPageBuilder::addNote(int index, const Annotation::Pointer &entry,
                                     const QColor &color)
{
    NoteFormatter formatter(ContentPageWidth(), index, entry, color, m_userName);
    const double height = formatter.getHeight(m_writer.data());
    if (!enoughRoomOnCurrentPageForHeight(height))
        addPage();
    m_writer->selectPage(m_currentPage);
    // Tested again because a new page may have been started: it fails now only for an entry that
    // does not fit on a fresh page either.
    if (enoughRoomOnCurrentPageForHeight(height)) {
        formatter.write(m_writer.data(), m_y);
        m_y -= height + 15;
        return;
    }
    // Taller than a whole page: the text goes on over as many pages as it
    // needs rather than running off the foot of this one.
    const double bottom = formatter.write(m_writer.data(), m_y, [this]() {
        addPage();
        m_writer->selectPage(m_currentPage);
        return m_y;
    });
    // The text may have ended on a later page, so the cursor comes from where it stopped, not from
    // the measured height.
    m_y = bottom - 15;
}

} // namespace PdfAugmenter
