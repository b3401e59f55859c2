// The page view's place in the document: scrolling, jumps, pages, zoom and
// rotation, and the view state that records and restores them.

#include "pdfViewer/PdfWidgetImpl.h"

#include <QInputDialog>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>

#include <cmath>

#include "pdfViewer/FindPreviousNextWidget.h"
#include "pdfViewer/PdfRenderer.h"

namespace {

// The zoom steps are powers of 1.2, so index 7 is about 3.58 and -7 about 0.28. The limits below
// are a little wider, which lets fit modes and restored views go beyond the last step.
const int pdfWidgetMaxZoomIndex = 7;
const double pdfWidgetMinZoom = 0.2;
const double pdfWidgetMaxZoom = 4.0;

} // namespace

// Scrolling

void PdfWidgetImpl::updateScrollBarRange()
{
    const QSize canvas = m_renderer->convertCanvasToViewportUnits(
            QSizeF(m_renderer->canvasWidth(), m_renderer->canvasHeight()));
    // The range is the part of the canvas that does not fit: 3000 pixels in a viewport of 800 give
    // 2200. A canvas smaller than the viewport gives 0, not a negative range.
    verticalScrollBar()->setRange(0, qMax(0, canvas.height() - viewport()->height()));
    horizontalScrollBar()->setRange(0, qMax(0, canvas.width() - viewport()->width()));
}

void PdfWidgetImpl::resizeEvent(QResizeEvent *event)
{
    PdfWidget::resizeEvent(event);
    updateScrollBarRange();
    verticalScrollBar()->setPageStep(height());
    horizontalScrollBar()->setPageStep(width());
    m_renderer->setViewSize(viewport()->size());
    const bool widthChanged = event->oldSize().width() != event->size().width();
    const bool heightChanged = event->oldSize().height() != event->size().height();
    // Each fit mode reacts only to the side it depends on, and a custom zoom is kept. This comes
    // last because the new zoom must be based on the new view size.
    if ((m_zoomMode == PdfViewState::FitWidth && widthChanged)
        || (m_zoomMode == PdfViewState::FitPage && heightChanged))
        updateZoom();
}

void PdfWidgetImpl::scrollContentsBy(int dx, int dy)
{
    // setZoom moves the bars to match offsets the renderer already has; applying the movement here
    // would shift the view a second time.
    if (m_adjustingScrollBars)
        return;
    // Noted before the message is cleared, because the repaint at the end depends on it.
    const bool messageShown = !m_message.isEmpty() && m_messageOpacity > 0;
    m_message.clear();
    // Qt passes a negative dy when the bar's value grows: going from 100 to 140 gives -40, and the
    // subtraction moves the offset down.
    m_renderer->setVerticalOffset(m_renderer->verticalOffset()
                                  - m_renderer->convertViewportToCanvasUnits(dy));
    m_renderer->setHorizontalOffset(m_renderer->horizontalOffset()
                                    - m_renderer->convertViewportToCanvasUnits(dx));
    if (!m_readTimerPending && !m_readTimer.isActive())
        updateReadStatus();
    // -1 asks for the page at the middle of the viewport.
    updateCurrentPageNumber(-1);
    // Moves the pixels already drawn, so that only the uncovered strip needs painting.
    viewport()->scroll(dx, dy);
    // Scrolling moves the message's pixels along: repaint to drop them.
    if (messageShown)
        viewport()->update();
}

void PdfWidgetImpl::jumpTo(const QPointF &canvasPoint)
{
    const int x = m_renderer->convertCanvasToViewportUnits(canvasPoint.x());
    const int y = m_renderer->convertCanvasToViewportUnits(canvasPoint.y());
    horizontalScrollBar()->setValue(qMin(x, horizontalScrollBar()->maximum()));
    QScrollBar *vertical = verticalScrollBar();
    const int target = qMin(y, vertical->maximum());
    // Only the vertical movement is animated. In the animated case this method returns before the
    // view has arrived, so code that needs the final position must switch to InstantScroll first,
    // as setViewState does.
    if (scrollMode() == InstantScroll) {
        vertical->setValue(target);
        return;
    }
    auto *animation = new QPropertyAnimation(vertical, "value", this);
    animation->setDuration(200);
    animation->setStartValue(vertical->value());
    animation->setEndValue(target);
    // The animation deletes itself when it stops, so no pointer to it is kept.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void PdfWidgetImpl::jumpToPoint(const PdfPoint &point, double fraction)
{
    if (!point.isValid())
        return;
    const QPointF c = m_renderer->mapPageToCanvas(point);
    const QSizeF v = m_renderer->convertViewportToCanvasUnits(m_renderer->viewSize());
    // fraction is how far down the view the point appears: with y 1000, a view height of 800 and
    // 0.5, the view's top goes to 600.
    jumpTo(QPointF(qMax(0.0, c.x() - 0.5 * v.width()), qMax(0.0, c.y() - fraction * v.height())));
}

void PdfWidgetImpl::jumpToRectIfNotInViewport(const PdfRect &rect)
{
    if (!rect.isValid())
        return;
    const QRectF shown = PdfRect::pdfNormalized(rect.rect());
    const PdfPoint topLeft(rect.pageNumber(), shown.topLeft());
    const PdfPoint bottomRight(rect.pageNumber(), shown.bottomRight());
    // A rectangle close to the edge does not count as visible. With a search bar 40 high the
    // accepted area starts at y 50. Both corners must lie inside, so a rectangle larger than this
    // area leads to a jump each time.
    QRect comfortable = viewport()->rect().adjusted(10, searchBar()->height() + 10, -10, -10);
    if (comfortable.contains(m_renderer->mapPageToViewport(topLeft))
        && comfortable.contains(m_renderer->mapPageToViewport(bottomRight)))
        return;
    const QPointF c = m_renderer->mapPageToCanvas(topLeft);
    const QSizeF v = m_renderer->convertViewportToCanvasUnits(m_renderer->viewSize());
    jumpTo(QPointF(qMax(0.0, c.x() - 0.5 * v.width()), qMax(0.0, c.y() - 0.5 * v.height())));
}

// Pages

QPoint PdfWidgetImpl::viewportCentre() const
{
    const QRect r = viewport()->rect();
    // right() is one less than the width, so a width of 800 gives 399, not 400.
    return QPoint((r.right() - r.left()) / 2, (r.bottom() - r.top()) / 2);
}

void PdfWidgetImpl::setPageNumber(int page)
{
    // While the flag is set, scrolling does not report the page at the middle. The requested page
    // is then set directly, which matters for a short last page that cannot be scrolled to the
    // top.
    m_jumpingToPage = true;
    jumpTo(m_renderer->pageRectInCanvas(page).topLeft());
    m_jumpingToPage = false;
    updateCurrentPageNumber(page);
}

void PdfWidgetImpl::updateCurrentPageNumber(int page)
{
    if (m_jumpingToPage)
        return;
    if (page < 0)
        page = m_renderer->pageNearestCanvasPoint(m_renderer->mapViewportToCanvas(viewportCentre()))
                       .pageNumber();
    // The new number is stored before the signal, so a slot that asks for the page gets the new
    // one. Setting the same page again emits nothing.
    const int previous = m_pageNumber;
    m_pageNumber = page;
    if (page != previous)
        emit currentPageChanged(page);
}

void PdfWidgetImpl::goToPage(int page)
{
    // A number outside the document is ignored, not moved to the nearest page.
    if (page >= 1 && page <= pageCount())
        setPageNumber(page);
}

void PdfWidgetImpl::goToPage(NavigationAction action)
{
    // The true middle: with the rounded-down centre of an even height a
    // step down of one pixel would not move at all.
    const QPoint c(viewport()->width() / 2, viewport()->height() / 2);
    // A step leaves 50 pixels of overlap: a height of 600 moves by 550. The minimum of 1 keeps
    // very low windows moving.
    const int step = qMax(1, viewport()->height() - 50);
    switch (action) {
    case Up:
        // The point one step away is brought to the middle, which moves the view by that step. An
        // invalid point makes jumpToPoint do nothing.
        jumpToPoint(m_renderer->mapViewportToPage(QPoint(c.x(), c.y() - step)), 0.5);
        break;
    case Down:
        jumpToPoint(m_renderer->mapViewportToPage(QPoint(c.x(), c.y() + step)), 0.5);
        break;
    case PreviousPage:
        setPageNumber(pageNumber() < 2 ? 1 : pageNumber() - 1);
        break;
    case NextPage:
        setPageNumber(qMin(pageNumber() + 1, pageCount()));
        break;
    case FirstPage:
        setPageNumber(1);
        break;
    case LastPage:
        setPageNumber(pageCount());
        break;
    }
}

void PdfWidgetImpl::showGoToPageDialog()
{
    bool ok = false;
    // The dialog limits the input to the existing pages, and cancelling leaves ok false.
    const int page = QInputDialog::getInt(
            this, tr("Go To Page"),
            tr("Enter the page number (between %1 and %2):").arg(1).arg(pageCount()),
            pageNumber(), 1, pageCount(), 1, &ok);
    if (ok)
        setPageNumber(page);
}

void PdfWidgetImpl::goToStart()
{
    // Sets the bar directly, so there is no animation and the horizontal position stays as it is.
    verticalScrollBar()->setValue(0);
}

void PdfWidgetImpl::goToEnd()
{
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QSizeF PdfWidgetImpl::pageSize(int page) const
{
    return m_renderer->pageRectInCanvas(page).size();
}

// Zoom and rotation

int PdfWidgetImpl::zoomIndexFromLevel(double zoom)
{
    // The inverse of zoomLevelFromIndex, rounded to the nearest step: 1.0 gives 0, 1.3 gives 1 and
    // 1.44 gives 2. The zoom must be above 0.
    return qRound(std::log(zoom) / std::log(1.2));
}

double PdfWidgetImpl::zoomLevelFromIndex(int index)
{
    return std::pow(1.2, index);
}

double PdfWidgetImpl::zoom() const
{
    return m_renderer->zoomLevel();
}

void PdfWidgetImpl::setZoom(double zoom)
{
    m_renderer->setZoomLevel(qBound(pdfWidgetMinZoom, zoom, pdfWidgetMaxZoom));
    // The range must fit the new zoom before the values are set, or the bars would cut them off at
    // the old maximum.
    updateScrollBarRange();
    // The renderer keeps its place on the canvas; the scroll bars follow it.
    m_adjustingScrollBars = true;
    verticalScrollBar()->setValue(m_renderer->convertCanvasToViewportUnits(m_renderer->verticalOffset()));
    horizontalScrollBar()->setValue(
            m_renderer->convertCanvasToViewportUnits(m_renderer->horizontalOffset()));
    m_adjustingScrollBars = false;
    viewport()->update();
}

void PdfWidgetImpl::updateZoom()
{
    switch (m_zoomMode) {
    case PdfViewState::FitWidth:
        // The check avoids dividing by a zero width. A viewport of 800 and a canvas of 1000 give
        // 0.8, less the margin 0.79.
        if (m_renderer->canvasWidth() > 0)
            setZoom(viewport()->width() / m_renderer->canvasWidth() - 0.01);
        break;
    case PdfViewState::FitPage: {
        // The fit is made for the current page, so pages of other heights may not fit exactly.
        const double pageHeight = m_renderer->pageRectInCanvas(pageNumber()).height();
        if (pageHeight > 0)
            setZoom(viewport()->height() / pageHeight);
        break;
    }
    case PdfViewState::CustomZoom:
        break;
    }
}

void PdfWidgetImpl::setZoomMode(PdfViewState::ZoomMode mode)
{
    if (mode == m_zoomMode)
        return;
    m_zoomMode = mode;
    // Returning to custom zoom restores the remembered level. Before one is remembered, the
    // current zoom is simply kept, since updateZoom does nothing in this mode.
    if (mode == PdfViewState::CustomZoom && m_customZoom > 0) {
        setZoom(m_customZoom);
        return;
    }
    // Must come before updateZoom, which replaces the level being remembered.
    m_customZoom = zoom();
    updateZoom();
}

void PdfWidgetImpl::zoomIn()
{
    const int index = zoomIndexFromLevel(zoom());
    if (index >= pdfWidgetMaxZoomIndex)
        return;
    // As with the wheel, the fit mode is left so that a resize does not undo the step.
    m_zoomMode = PdfViewState::CustomZoom;
    setZoom(zoomLevelFromIndex(index + 1));
}

void PdfWidgetImpl::zoomOut()
{
    const int index = zoomIndexFromLevel(zoom());
    if (index <= -pdfWidgetMaxZoomIndex)
        return;
    m_zoomMode = PdfViewState::CustomZoom;
    setZoom(zoomLevelFromIndex(index - 1));
}

bool PdfWidgetImpl::maxZoomedIn() const
{
    return zoomIndexFromLevel(zoom()) == pdfWidgetMaxZoomIndex;
}

bool PdfWidgetImpl::maxZoomedOut() const
{
    return zoomIndexFromLevel(zoom()) == -pdfWidgetMaxZoomIndex;
}

int PdfWidgetImpl::rotation() const
{
    // Gives the number of quarter turns, while setRotation takes degrees; do not pass one to the
    // other.
    switch (m_renderer->rotation()) {
    case 90:
        return 1;
    case 180:
        return 2;
    case 270:
        return 3;
    default:
        return 0;
    }
}

void PdfWidgetImpl::setRotation(int degrees)
{
    m_renderer->setRotation(degrees);
    // Turning the pages can change the canvas's width and height, and so the scroll range.
    updateScrollBarRange();
    viewport()->update();
}

void PdfWidgetImpl::rotateClockwise()
{
    setRotation(m_renderer->rotation() + 90);
}

void PdfWidgetImpl::rotateAnticlockwise()
{
    // The sum is passed on as it is: from 0 this gives -90, so the renderer has to accept such
    // values.
    setRotation(m_renderer->rotation() - 90);
}

// View state

void PdfWidgetImpl::recordViewState()
{
    // The nearest point on a page is taken, so a corner in the gap between two pages still gives a
    // usable position.
    const PdfPoint topLeft = m_renderer->pageNearestCanvasPoint(
            m_renderer->mapViewportToCanvas(QPoint(0, 0)));
    m_viewState = PdfViewState(topLeft.point(), quint16(topLeft.pageNumber()), m_zoomMode,
                               float(m_renderer->zoomLevel()), m_renderer->rotation());
}

void PdfWidgetImpl::setViewState(const PdfViewState &viewState)
{
    const ScrollMode previousMode = scrollMode();
    // The jump at the end must arrive at once, without an animation still running after the mode
    // is put back.
    setScrollMode(InstantScroll);
    if (viewState.rotation().hasValue()) {
        // Rotation, zoom and position are restored in this order because the first two decide the
        // scroll range that limits the jump.
        m_renderer->setRotation(viewState.rotation().value());
        updateScrollBarRange();
        viewport()->update();
    }
    setZoomMode(viewState.zoomMode().hasValue() ? viewState.zoomMode().value() : defaultZoomMode());
    if (viewState.zoomFactor().hasValue())
        setZoom(viewState.zoomFactor().value());
    // A fit mode overrides the stored factor.
    updateZoom();
    if (viewState.position().isValid()) {
        const QPointF c = m_renderer->mapPageToCanvas(viewState.position());
        // The position was recorded as the view's top left corner, so no part of the view size is
        // subtracted, unlike in the other jumps.
        jumpTo(QPointF(qMax(0.0, c.x()), qMax(0.0, c.y())));
    }
    setScrollMode(previousMode);
}
