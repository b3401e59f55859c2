/*
 * Groups the rectangles of each linked annotation by page and hands the writer one highlight per
 * page, all with the same colour, note text and times.
 */
#include "HighlightsAugmenter.h"

#include <QMap>

namespace PdfAugmenter {

HighlightsAugmenter::HighlightsAugmenter(const QList<Annotation::Pointer> &annotations,
                                         PdfAugmenterSettingsTO settings,
                                         QExplicitlySharedDataPointer<PdfWriterFacade> writer)
    : m_annotations(annotations)
    , m_writer(std::move(writer))
{
    Q_UNUSED(settings)
}

HighlightsAugmenter::~HighlightsAugmenter() = default;

void HighlightsAugmenter::doAugumentation()
{
    for (const Annotation::Pointer &annotation : qAsConst(m_annotations)) {
        if (!annotation || annotation->isUnlinked())
            continue;
        QColor color = annotation->color(true);
        // Replaces whatever alpha the colour had: 100 of 255 is about 39 percent.
        color.setAlpha(100);
        // One annotation per page the highlight covers, its rectangles in order.
        QMap<int, QList<QRectF>> rectsByPage;
        for (const PdfRect &rect : annotation->region()) {
            // A note's region is one rectangle of no size: it leaves no mark.
            if (rect.area() > 0)
                rectsByPage[rect.pageNumber()].append(rect.rect());
        }
        // QMap iterates by ascending key, so pages come out in order however the region lists
        // them. Rectangles on pages 4, 3 and 3 give two highlights, page 3 first; an empty map
        // gives none.
        for (auto it = rectsByPage.constBegin(); it != rectsByPage.constEnd(); ++it) {
            PdfWriterFacade::Highlight highlight;
            highlight.pageNumber = it.key();
            highlight.rects = it.value();
            highlight.color = color;
            highlight.text = annotation->note();
            highlight.creationTime = annotation->creationTime();
            highlight.modificationTime = annotation->modificationTime();
            m_writer->addHighlightAnnotation(highlight);
        }
    }
}

} // namespace PdfAugmenter
