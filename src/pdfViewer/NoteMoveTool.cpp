#include "NoteMoveTool.h"

#include <QApplication>
#include <QMouseEvent>

#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImpl.h"

namespace PdfViewerTools {

NoteMoveTool::NoteMoveTool(PdfWidgetImpl *widget)
    : m_widget(widget)
{ }

bool NoteMoveTool::mousePressEvent(const QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton)
        return false;
    m_note = m_widget->noteAtPoint(event->pos());
    if (!m_note)
        return false;
    m_grabOffset = event->pos() - m_widget->renderer()->mapPageToViewport(m_note->position());
    m_pressPosition = event->pos();
    m_startPosition = m_note->position();
    // Until a move finds a place for the icon, a release puts the note back.
    m_currentPosition = m_startPosition;
    return false;
}

bool NoteMoveTool::mouseMoveEvent(const QMouseEvent *event)
{
    if (event->buttons() != Qt::LeftButton)
        return false;
    // A tremble of the hand while clicking a note must not move it.
    if (!m_moving
        && (event->pos() - m_pressPosition).manhattanLength() < QApplication::startDragDistance())
        return false;
    if (!m_note || m_note->isReadOnly())
        return false;
    PdfRenderer *renderer = m_widget->renderer();
    const QSize icon = m_widget->noteIconSize();
    const QPoint anchor = getBottomLeftFromMousePosition(event->pos());
    const QPoint corner(anchor.x() + icon.width(), anchor.y() - icon.height());
    const PdfPoint anchorPoint = renderer->mapViewportToPage(anchor);
    const PdfPoint cornerPoint = renderer->mapViewportToPage(corner);
    if (anchorPoint.isValid() && cornerPoint.isValid()
        && anchorPoint.pageNumber() == cornerPoint.pageNumber()) {
        m_currentPosition = anchorPoint;
        m_widget->setCursor(Qt::ArrowCursor);
    } else {
        m_widget->setCursor(Qt::ForbiddenCursor);
    }
    m_note->setPosition(anchorPoint);
    m_moving = true;
    m_widget->annotationsChanged(QRect());
    return true;
}

Annotation::Pointer NoteMoveTool::mouseReleaseEvent(const QMouseEvent *)
{
    if (!m_moving || !m_note)
        return Annotation::Pointer();
    m_moving = false;
    m_note->setPosition(m_currentPosition);
    const Annotation::Pointer moved = m_note;
    m_note.reset();
    m_widget->annotationsChanged(QRect());
    m_widget->setCursor(Qt::ArrowCursor);
    return moved;
}

void NoteMoveTool::focusLost()
{
    // The drag is over without a release: the note goes back, or it would
    // stay where nobody put it, perhaps off every page, with no step to undo.
    if (m_moving && m_note) {
        m_note->setPosition(m_startPosition);
        m_widget->annotationsChanged(QRect());
    }
    m_pressPosition = QPoint();
    m_currentPosition = PdfPoint();
    m_moving = false;
}

} // namespace PdfViewerTools
