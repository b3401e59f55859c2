#pragma once

#include "localData/Annotation.h"
#include "pdfViewer/PdfWriterFacade.h"

namespace PdfAugmenter {

// The colour of separator lines on note content pages.
extern const QColor SEPARATOR_LINE_COLOR;

// Appends the note content pages: a header with the document's title and
// people, then one block per entry, starting new pages as they fill.
class NoteContentPageBuilder
{
public:
    // Appends the first content page.
    NoteContentPageBuilder(QExplicitlySharedDataPointer<PdfWriterFacade> writer,
                           const QString &userName);

    void buildNoteContentPages(const QString &title, const QString &people,
                               const QList<Annotation::Pointer> &entries);
    void addStartPageHeader(const QString &title, const QString &people);
    void addNote(int index, const Annotation::Pointer &entry, const QColor &color);
    void addPage();

    double ContentPageHeight();
    double ContentPageWidth();
    bool enoughRoomOnCurrentPageForHeight(double height) const;

    int currentPage() const { return m_currentPage; }
    double currentY() const { return m_y; }

private:
    QExplicitlySharedDataPointer<PdfWriterFacade> m_writer;
    QString m_userName;
    int m_currentPage = 0;
    double m_y = 0;
};

} // namespace PdfAugmenter
