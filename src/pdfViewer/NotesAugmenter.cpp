/*
 * Visits the pages in ascending order and keeps a half-open index range of the entries on the
 * current one. Both drawing passes read that range, so it has to be moved before either runs. The
 * indexes count through the whole list, not per page.
 */
#include "NotesAugmenter.h"

#include "pdfViewer/MarginNoteRefAugmenter.h"

namespace PdfAugmenter {

NotesAugmenter::NotesAugmenter(const QList<Annotation::Pointer> &entries,
                               PdfAugmenterSettingsTO settings,
                               QExplicitlySharedDataPointer<PdfWriterFacade> writer,
                               const QString &userName)
    : m_entries(entries)
    , m_writer(std::move(writer))
    , m_settings(settings)
    , m_userName(userName)
{ }

void NotesAugmenter::doAugumentation()
{
    m_currentPage = 1;
    for (; m_currentPage <= m_writer->getPageCount(); ++m_currentPage)
        augumentCurrentPage();
}

void NotesAugmenter::augumentCurrentPage()
{
    m_writer->selectPage(m_currentPage);
    moveRangeToCurrentPage();
    if (m_settings.noteReferences)
        addNoteLinksToCurrentPage();
    if (m_settings.ghostNotes)
        addGhostNotesOnCurrentPage();
}

// Resumes from the last range and rewinds to 0 only if that could overshoot. With entries on pages
// 1, 1 and 3, page 1 gets 0 to 2, page 2 the empty range 2 to 2, and page 3 gets 2 to 3.
void NotesAugmenter::moveRangeToCurrentPage()
{
    const auto pageOf
            = [this](int index) { return int(m_entries.at(index)->position().pageNumber()); };
    if (m_rangeStart >= m_entries.size() || pageOf(m_rangeStart) >= m_currentPage)
        m_rangeStart = 0;
    while (m_rangeStart < m_entries.size() && pageOf(m_rangeStart) < m_currentPage)
        ++m_rangeStart;
    m_rangeEnd = m_rangeStart;
    while (m_rangeEnd < m_entries.size() && pageOf(m_rangeEnd) == m_currentPage)
        ++m_rangeEnd;
}

double NotesAugmenter::yOf(int index) const
{
    return m_entries.at(index)->position().point().y();
}

int NotesAugmenter::getNoteAfterStack(int index) const
{
    int next = index + 1;
    // Distance is taken from the first entry of the stack, not the previous one: at y 700, 680 and
    // 665 the third starts anew, as 665 is not above 670.
    while (next < m_rangeEnd && yOf(next) > yOf(index) - 30)
        ++next;
    return next;
}

void NotesAugmenter::addNoteLinksToCurrentPage()
{
    int i = m_rangeStart;
    while (i < m_rangeEnd) {
        const int next = getNoteAfterStack(i);
        MarginNoteRefAugmenter reference(m_writer);
        if (next > i + 1)
            reference.writeStackedNotes(yOf(i), i, next);
        else
            reference.writeSingleNote(m_userName, i, m_entries.at(i));
        // The next index is at least i + 1, so the loop always advances.
        i = next;
    }
}

void NotesAugmenter::addGhostNotesOnCurrentPage()
{
    for (int i = m_rangeStart; i < m_rangeEnd; ++i) {
        const Annotation::Pointer &entry = m_entries.at(i);
        const QPointF point = m_writer->mapUserSpaceToCropBox(entry->position().point());
        m_writer->drawGhostNote(point.x(), point.y(), entry->color(true));
    }
}

} // namespace PdfAugmenter
