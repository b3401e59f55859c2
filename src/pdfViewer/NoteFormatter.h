#pragma once

#include "localData/Annotation.h"
#include "pdfViewer/BlockContentFormatter.h"
#include "pdfViewer/PdfWriterFacade.h"

#include <functional>

namespace PdfAugmenter {

// Measures and writes the block of one entry on a note content page: its
// number badge, author, page, creation date and text.
class NoteFormatter
{
public:
    NoteFormatter(double pageWidth, int index, const Annotation::Pointer &entry,
                  const QColor &color, const QString &userName);

    double getHeight(PdfWriterFacade *writer);
    // Writes the block with its first baseline at y and returns where its
    // bottom lies. When a line of the text would reach below the room kept
    // free at the foot of a page, newPage (when given) starts the next page
    // and returns its first baseline, and the text goes on there.
    double write(PdfWriterFacade *writer, double y,
                 const std::function<double()> &newPage = std::function<double()>());

    static const double kLowestRoom;

private:
    int m_index;
    Annotation::Pointer m_entry;
    QString m_userName;
    QColor m_color;
    double m_pageWidth;
    PdfWriterFacade::StandardFont m_bodyFont;
    BlockContentFormatter m_body;
};

} // namespace PdfAugmenter
