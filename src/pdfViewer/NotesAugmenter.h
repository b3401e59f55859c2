#pragma once

#include "localData/Annotation.h"
#include "pdfViewer/PdfAugmenterSettingsTO.h"
#include "pdfViewer/PdfWriterFacade.h"

namespace PdfAugmenter {

// Walks the pages and, on each page holding entries, draws their numbered
// references in the left margin and, on request, a note icon at each
// entry's position. Entries are sorted by page (see sortAndFilter).
class NotesAugmenter
{
public:
    NotesAugmenter(const QList<Annotation::Pointer> &entries, PdfAugmenterSettingsTO settings,
                   QExplicitlySharedDataPointer<PdfWriterFacade> writer, const QString &userName);

    void doAugumentation();
    void augumentCurrentPage();
    void moveRangeToCurrentPage();
    void addNoteLinksToCurrentPage();
    void addGhostNotesOnCurrentPage();
    // The index after the stack that starts at index: the entries less than
    // 30 points below it.
    int getNoteAfterStack(int index) const;

    int rangeStart() const { return m_rangeStart; }
    int rangeEnd() const { return m_rangeEnd; }

private:
    double yOf(int index) const;

    QList<Annotation::Pointer> m_entries;
    QExplicitlySharedDataPointer<PdfWriterFacade> m_writer;
    PdfAugmenterSettingsTO m_settings;
    QString m_userName;
    int m_currentPage = 0;
    int m_rangeStart = 0;
    int m_rangeEnd = 0;
};

} // namespace PdfAugmenter
