// The page view's mouse, wheel and key events: the tools, panning, link
// presses and text selection by pointer.

#include "pdfViewer/PdfWidgetImpl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include "localData/PdfHighlight.h"
#include "pdfViewer/AnnotationSelectionModel.h"
#include "pdfViewer/Annotator.h"
#include "pdfViewer/NoteEditTool.h"
#include "pdfViewer/NoteMoveTool.h"
#include "pdfViewer/PdfRenderer.h"
#include "pdfViewer/PdfWidgetImplInternal.h"
#include "pdfViewer/RectangleHighlightTool.h"
#include "pdfViewer/ViewerSelectionActionBar.h"

using PdfWidgetImplInternal::pdfWidgetTotalArea;

// Pointer and keys

void PdfWidgetImpl::mousePressEvent(QMouseEvent *event)
{
    // toPoint rounds to whole pixels, so (10.6, 20.4) becomes (11, 20).
    const QPoint p = event->localPos().toPoint();
    // The note editor sees each press first. If it takes the press and stays in edit mode, nothing
    // else happens; if it has left edit mode, the move tool gets the same press so that a drag can
    // begin.
    if (m_noteEditTool->mousePressEvent(event)) {
        if (m_noteEditTool->isInEditMode())
            return;
        if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
            clearAnnotationSelection();
        m_noteMoveTool->mousePressEvent(event);
        return;
    }
    // There is no return here: the press goes on to the general handling, so a left press also
    // sets the selection anchor in this mode.
    if (m_toolMode == HighlightRectangleMode)
        m_rectangleHighlightTool->mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        showContextMenu(p);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    if (!annotationSelection()->selection().isEmpty())
        clearAnnotationSelection();
    // A press on a link sets no anchor. The link waits for the release, unless mouseMoveEvent
    // first turns the press into a text selection.
    if (handleLinkPress(p))
        return;
    if (m_toolMode == PanMode) {
        // The scroll values at the press are kept so that each move is worked out from the start
        // of the drag instead of adding up small steps. mouseMoveEvent takes a null anchor to mean
        // that no pan is going on.
        m_panAnchor = p;
        m_panStartHorizontal = horizontalScrollBar()->value();
        m_panStartVertical = verticalScrollBar()->value();
        setCursor(Qt::ClosedHandCursor);
    } else if (m_toolMode != NoMode) {
        if (m_toolMode == FlowSelectionMode)
            clearSelectedText();
        m_selectionAnchor = p;
    }
}

bool PdfWidgetImpl::handleLinkPress(const QPoint &point)
{
    const PdfLink link = linkAt(point);
    if (link.isValid()) {
        m_pressedLink = link;
        // If the press becomes a drag, the selection starts at this point and not where the drag
        // was noticed.
        m_linkPressPosition = point;
    }
    return m_pressedLink.isValid();
}

void PdfWidgetImpl::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // While a note is being dragged, the cursor, panning and selection below are left alone.
    if (m_noteMoveTool->mouseMoveEvent(event))
        return;
    if (m_toolMode == HighlightRectangleMode)
        m_rectangleHighlightTool->mouseMoveEvent(event);

    // The cursor is chosen anew on each move, and a link takes precedence over an annotation.
    Qt::CursorShape cursor = cursorForToolMode();
    if (linkAt(p).isValid())
        cursor = Qt::PointingHandCursor;
    else if (annotationAtPoint(p))
        cursor = Qt::ArrowCursor;

    // A press on a link becomes a selection once the pointer has gone far enough: with a drag
    // distance of 10, moving 6 right and 4 down is enough. Forgetting the link keeps the release
    // from opening it.
    if (m_pressedLink.isValid() && m_toolMode != NoMode && m_toolMode != PanMode
        && m_toolMode != StickyNoteMode
        && (p - m_linkPressPosition).manhattanLength() >= QApplication::startDragDistance()) {
        m_selectionAnchor = m_linkPressPosition;
        m_pressedLink = PdfLink();
        cursor = cursorForToolMode();
    }

    if (!m_panAnchor.isNull()) {
        QScrollBar *vertical = verticalScrollBar();
        QScrollBar *horizontal = horizontalScrollBar();
        // The content follows the pointer: with the anchor at y 300, a start value of 1000 and the
        // pointer at 260, the bar goes to 1040. setValue keeps the result within the bar's range.
        vertical->setValue(m_panStartVertical + m_panAnchor.y() - p.y());
        horizontal->setValue(m_panStartHorizontal + m_panAnchor.x() - p.x());
        // At an edge the anchor follows, so reversing scrolls at once.
        const int dx = p.x() - m_panAnchor.x();
        // Example: the bar is at 0 with the anchor at x 100 and the pointer at 130. The anchor
        // moves to 130 with start value 0, so going back to 125 scrolls to 5 without first
        // returning to 100.
        if ((dx >= 1 && horizontal->value() == 0)
            || (dx < 0 && horizontal->value() == horizontal->maximum())) {
            m_panAnchor.setX(p.x());
            m_panStartHorizontal = horizontal->value();
        }
        const int dy = p.y() - m_panAnchor.y();
        if ((dy >= 1 && vertical->value() == 0)
            || (dy < 0 && vertical->value() == vertical->maximum())) {
            m_panAnchor.setY(p.y());
            m_panStartVertical = vertical->value();
        }
    }

    if (!m_selectionAnchor.isNull()) {
        // Normalized because the drag may go up or left, while the release handler uses the top
        // left and bottom right corners.
        m_rubberBand = QRect(m_selectionAnchor, p).normalized();
        if (m_toolMode == FlowSelectionMode || m_toolMode == HighlightTextMode) {
            // The selection is rebuilt from the anchor on each move, so it shrinks again when the
            // pointer turns back. RectangleSelectionMode shows just the band here and gets its
            // text at the release.
            m_textSelector->start(m_renderer->mapViewportToPage(m_selectionAnchor),
                                  PdfTextSelector::FlowSelection);
            m_textSelector->extendTo(m_renderer->mapViewportToPage(p));
            const PdfTextSelector::Selection s = m_textSelector->selection();
            m_selection.regions = s.regions;
            m_selection.text = s.text;
            m_selection.selectionStart = s.selectionStart;
            m_selection.selectionLength = s.selectionLength;
        }
        viewport()->update();
    }
    setCursor(cursor);
}

void PdfWidgetImpl::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->pos();
    // Both anchors are reset whichever button was released. The rubber band is kept for now, since
    // it tells a click from a drag below.
    m_selectionAnchor = QPoint();
    m_panAnchor = QPoint();
    m_panStartHorizontal = 0;
    m_panStartVertical = 0;
    if (m_toolMode == HighlightRectangleMode)
        m_rectangleHighlightTool->mouseReleaseEvent(event);
    const Annotation::Pointer moved = m_noteMoveTool->mouseReleaseEvent(event);
    // A finished note move ends the handling here, so dropping a note neither opens a link nor
    // selects an annotation.
    if (moved) {
        emit noteMoved(PdfNote::Pointer(qobject_cast<PdfNote *>(moved.data())),
                       m_noteMoveTool->getStartPosition());
        return;
    }
    m_noteEditTool->mouseReleaseEvent(event, m_toolMode, isInSelectionMode());

    if (event->button() == Qt::LeftButton) {
        // The member is cleared before openTarget runs, because following a link can open a modal
        // dialog whose event loop delivers further events to this widget.
        const PdfLink pressed = m_pressedLink;
        m_pressedLink = PdfLink();
        m_linkPressPosition = QPoint();
        if (linkAt(p) == pressed) {
            openTarget(pressed.target());
            return;
        }
        const Annotation::Pointer clicked = annotationAtPoint(p);
        // A click selects an annotation only if no text was selected and no band was drawn. Even a
        // band that starts and ends on one pixel is not null, as its width and height are 1.
        if (clicked && m_toolMode != StickyNoteMode && m_selection.selectedText().isEmpty()
            && m_rubberBand.isNull() && !isInSelectionMode()) {
            m_jumpToFirstMatch = false;
            annotationSelection()->select({clicked});
            // A clicked note is just selected; a highlight also gets its action bar.
            if (qobject_cast<PdfHighlight *>(clicked.data()))
                showContextPopupMenu(p);
            return;
        }
    }

    if (m_toolMode == PanMode) {
        setCursor(Qt::OpenHandCursor);
    } else if (event->button() == Qt::LeftButton && m_toolMode != NoMode) {
        // The other text modes filled the selector during the drag; here the corners of the
        // finished band do it.
        if (m_toolMode == RectangleSelectionMode) {
            m_textSelector->start(m_renderer->mapViewportToPage(m_rubberBand.topLeft()),
                                  PdfTextSelector::RectangleSelection);
            m_textSelector->extendTo(m_renderer->mapViewportToPage(m_rubberBand.bottomRight()));
        }
        const PdfTextSelector::Selection s = m_textSelector->selection();
        // Regions adding up to 5 or less are taken for a slip of the hand: no highlight is made
        // and the other branch handles them as an ordinary selection.
        if (m_toolMode == HighlightTextMode && pdfWidgetTotalArea(s.regions) > 5) {
            if (m_annotator)
                m_annotator->createHighlight(s.regions);
            clearSelectedText();
        } else {
            updateSelection();
            // The selector is emptied after updateSelection, not before; the double click also
            // calls that method with the selector filled.
            m_textSelector->clear();
            m_rubberBand = QRect();
            viewport()->update();
        }
    }
}

void PdfWidgetImpl::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt delivers a double click in place of the second press, and this override does not call
    // mousePressEvent, so no anchor is set. The note tool is told of a release outside selection
    // mode.
    m_noteEditTool->mouseReleaseEvent(event, m_toolMode, false);
    if (m_toolMode == FlowSelectionMode) {
        m_textSelector->start(m_renderer->mapViewportToPage(event->pos()),
                              PdfTextSelector::WordSelection);
        updateSelection();
    }
}

void PdfWidgetImpl::wheelEvent(QWheelEvent *event)
{
    // Control must be the only modifier: Control with Shift scrolls like a plain wheel turn.
    if (event->modifiers() != Qt::ControlModifier) {
        PdfWidget::wheelEvent(event);
        return;
    }
    // Qt reports 120 for one notch of a common wheel, so 240 gives 2 and -120 gives -1. From zoom
    // 1.3 the nearest step is 1, and one notch up leads to step 2, which is 1.44.
    const int notches = event->angleDelta().y() / 120;
    // Leaving the fit mode keeps the next resize from replacing the chosen zoom.
    m_zoomMode = PdfViewState::CustomZoom;
    setZoom(zoomLevelFromIndex(zoomIndexFromLevel(zoom()) + notches));
    event->accept();
}

void PdfWidgetImpl::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const int key = event->key();
    const bool control = modifiers.testFlag(Qt::ControlModifier);
    bool handled = true;
    if (event->matches(QKeySequence::Delete) || key == Qt::Key_Backspace) {
        // If nothing can be removed, the key stays unhandled and may still reach the parents.
        handled = m_selectedAnnotation && !m_selectedAnnotation->isReadOnly() && m_annotator
                && m_annotator->canAnnotateDocument();
        if (handled) {
            m_actionBar->dismissPopoverWidget();
            // The annotation is passed on before the selection is cleared.
            m_annotator->removeAnnotation(m_selectedAnnotation);
            clearAnnotationSelection();
        }
    } else if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if ((key == Qt::Key_Equal && control)
               || (key == Qt::Key_Plus && control && modifiers.testFlag(Qt::KeypadModifier))
               || (key == Qt::Key_ZoomIn && !control)) {
        zoomIn();
    } else if ((key == Qt::Key_Minus && control) || (key == Qt::Key_ZoomOut && !control)) {
        zoomOut();
    } else {
        handled = false;
    }
    // The scroll area scrolls for its keys and ignores the rest; a key
    // handled here must not reach the parents as well.
    PdfWidget::keyPressEvent(event);
    // This comes after the base call because that call may have ignored the event, and the last
    // setting counts.
    if (handled)
        event->accept();
}
