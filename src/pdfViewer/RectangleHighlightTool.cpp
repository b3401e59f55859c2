/*
 * Turns a left-button drag into one rectangular highlight. The press anchors a corner, moves shift
 * the other, and the release maps both from viewport to page coordinates and hands the rectangle
 * to the annotator. In between, drawToolGui() paints the band from the same two points, and
 * m_active tells whether a drag is running.
 */
#include "RectangleHighlightTool.h"

#include <QMouseEvent>
#include <QPainter>

#include "localData/PdfRect.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"

namespace PdfViewerTools {

RectangleHighlightTool::RectangleHighlightTool(PdfWidgetImpl *widget, Annotator *annotator)
    : m_widget(widget)
    , m_annotator(annotator)
{ }

void RectangleHighlightTool::mousePressEvent(const QMouseEvent *event)
{
    // buttons() holds every button now down, so pressing a second one during a left drag starts
    // the band anew.
    if (!(event->buttons() & Qt::LeftButton))
        return;
    m_start = m_end = event->localPos().toPoint();
    m_active = true;
}

void RectangleHighlightTool::mouseMoveEvent(const QMouseEvent *event)
{
    // Also runs without a drag, which has no effect: the next press overwrites both points.
    m_end = event->localPos().toPoint();
}

void RectangleHighlightTool::mouseReleaseEvent(const QMouseEvent *)
{
    if (m_active) {
        // The rectangle keeps its corner at the left point, whichever way
        // it was drawn.
        const bool startIsLeft = m_start.x() < m_end.x();
        const QPoint first = startIsLeft ? m_start : m_end;
        const QPoint second = startIsLeft ? m_end : m_start;
        PdfRenderer *renderer = m_widget->renderer();
        const PdfPoint p1 = renderer->mapViewportToPage(first);
        const PdfPoint p2 = renderer->mapViewportToPage(second);
        const PdfRect rect(p1.pageNumber(), p1.point(), p2.point());
        // Both corners must map to the same valid page. An area of 4 is dropped, one of 5 is kept.
        if (p1.isValid() && p2.pageNumber() == p1.pageNumber() && rect.area() >= 5.0 && m_annotator)
            m_annotator->createHighlight({rect});
    }
    reset();
}

void RectangleHighlightTool::drawToolGui(QPainter *painter)
{
    if (!m_active)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    QColor pen = NoteEditTool::colorForNewAnnotations();
    QColor brush = pen;
    pen.setAlphaF(0.4);
    brush.setAlphaF(0.3);
    painter->setPen(QPen(pen, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter->setBrush(brush);
    const bool startIsLeft = m_start.x() < m_end.x();
    const QPoint left = startIsLeft ? m_start : m_end;
    const QPoint right = startIsLeft ? m_end : m_start;
    // The added 1 takes in the end pixel: x from 10 to 14 gives a width of 5.
    painter->drawRoundedRect(
            QRectF(left.x(), left.y(), right.x() - left.x() + 1, right.y() - left.y() + 1), 3.0,
            3.0, Qt::AbsoluteSize);
}

void RectangleHighlightTool::reset()
{
    m_start = m_end;
    m_active = false;
}

void RectangleHighlightTool::aboutToChangeTool()
{
    reset();
}

} // namespace PdfViewerTools
