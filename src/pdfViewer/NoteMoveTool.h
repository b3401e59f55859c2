#pragma once

#include <QPoint>

#include "localData/Annotation.h"
#include "localData/PdfPoint.h"

class PdfWidgetImpl;
class QMouseEvent;

namespace PdfViewerTools {

// Drags a sticky note of the viewer with the left button: moves it live,
// refuses places where its icon would leave the page, and hands the moved
// note back on release so the widget can report the move.
class NoteMoveTool
{
public:
    explicit NoteMoveTool(PdfWidgetImpl *widget);

    // Never takes the press: it only arms the tool over a note.
    bool mousePressEvent(const QMouseEvent *event);
    // True when the event moved the note.
    bool mouseMoveEvent(const QMouseEvent *event);
    // The moved note, or null when nothing moved.
    Annotation::Pointer mouseReleaseEvent(const QMouseEvent *event);

    PdfPoint getStartPosition() const { return m_startPosition; }
    QPoint getBottomLeftFromMousePosition(QPoint pos) const { return pos - m_grabOffset; }
    void focusLost();

private:
    PdfWidgetImpl *m_widget;
    Annotation::Pointer m_note;
    QPoint m_grabOffset;
    QPoint m_pressPosition;
    PdfPoint m_currentPosition;
    PdfPoint m_startPosition;
    bool m_moving = false;
};

} // namespace PdfViewerTools
