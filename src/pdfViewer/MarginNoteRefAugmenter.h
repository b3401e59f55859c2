#pragma once

#include "localData/Annotation.h"
#include "pdfViewer/PdfWriterFacade.h"

namespace PdfAugmenter {

// Draws one margin reference: a numbered badge in the left margin at the
// note's height with its date and author under it, or one badge for a
// stack of notes that lie close together.
class MarginNoteRefAugmenter
{
public:
    explicit MarginNoteRefAugmenter(QExplicitlySharedDataPointer<PdfWriterFacade> writer);

    // The reference of the entry with that index (from 0).
    void writeSingleNote(const QString &userName, int index, const Annotation::Pointer &note);
    // The reference of the entries first up to but not including end, at y.
    void writeStackedNotes(double y, int first, int end);
    // The text ending at right, its baseline at y.
    void writeTextElementToRight(const QString &text, double right, int y);

private:
    QExplicitlySharedDataPointer<PdfWriterFacade> m_writer;
};

} // namespace PdfAugmenter
