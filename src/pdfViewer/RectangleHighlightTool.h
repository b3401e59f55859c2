#pragma once

#include <QPoint>

class Annotator;
class PdfWidgetImpl;
class QMouseEvent;
class QPainter;

namespace PdfViewerTools {

// Draws a rubber band in the viewer's rectangle-highlight mode and turns it
// into a rectangular highlight on release, when it lies on one page and is
// not too small.
class RectangleHighlightTool
{
public:
    RectangleHighlightTool(PdfWidgetImpl *widget, Annotator *annotator);

    void mousePressEvent(const QMouseEvent *event);
    void mouseMoveEvent(const QMouseEvent *event);
    void mouseReleaseEvent(const QMouseEvent *event);
    void drawToolGui(QPainter *painter);
    void reset();
    void aboutToChangeTool();

    bool isActive() const { return m_active; }

private:
    PdfWidgetImpl *m_widget;
    QPoint m_start;
    QPoint m_end;
    bool m_active = false;
    Annotator *m_annotator;
};

} // namespace PdfViewerTools
