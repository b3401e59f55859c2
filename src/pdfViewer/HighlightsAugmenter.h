#pragma once

#include "localData/Annotation.h"
#include "pdfViewer/PdfAugmenterSettingsTO.h"
#include "pdfViewer/PdfWriterFacade.h"

namespace PdfAugmenter {

// Adds every highlight of the list as a highlight annotation over its
// rectangles, in its display colour at the opacity the copies use.
class HighlightsAugmenter
{
public:
    HighlightsAugmenter(const QList<Annotation::Pointer> &annotations,
                        PdfAugmenterSettingsTO settings,
                        QExplicitlySharedDataPointer<PdfWriterFacade> writer);
    virtual ~HighlightsAugmenter();

    void doAugumentation();

private:
    QList<Annotation::Pointer> m_annotations;
    QExplicitlySharedDataPointer<PdfWriterFacade> m_writer;
};

} // namespace PdfAugmenter
