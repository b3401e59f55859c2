/*
 * Draws a splitter handle with a small arrow and tells a click on it from a drag. A left press in
 * the arrow band arms m_pressedOnArrow, a mouse move disarms it, and a left release that finds it
 * armed emits clicked(). Mouse events also go on to QSplitterHandle, so dragging works as usual.
 * m_insideArrowArea carries the hover state to paintEvent, while isOpen() reads the splitter's
 * sizes afresh to choose the arrow and the tooltip.
 */
#include "ui/chrome/SplitterHandleToggle.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSplitter>
#include <QToolTip>

#include "shared/system/Platform.h"

SplitterHandleToggle::SplitterHandleToggle(Qt::Orientation orientation, QSplitter *parent)
    : QSplitterHandle(orientation, parent)
{
    // Without tracking, moves arrive only while a button is held, and the cursor would not follow
    // the hover.
    setMouseTracking(true);
}

void SplitterHandleToggle::setIsInsideArrowArea(bool inside)
{
    m_insideArrowArea = inside;
}

bool SplitterHandleToggle::hitsArrow(QMouseEvent *event) const
{
    return hitsArrow(event->localPos().toPoint());
}

bool SplitterHandleToggle::hitsArrow(const QPoint &point) const
{
    // Both ends belong to the band: in a handle 200 high it runs from y = 80 to y = 120. x is not
    // tested.
    const int centre = height() / 2;
    return point.y() >= centre - ArrowAreaHalfHeight && point.y() <= centre + ArrowAreaHalfHeight;
}

bool SplitterHandleToggle::isOpen() const
{
    const QList<int> sizes = splitter()->sizes();
    return sizes.size() > 1 && sizes.at(1) != 0;
}

bool SplitterHandleToggle::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && Platform::stylingOperatingSystem() != Platform::Mac) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (hitsArrow(help->pos())) {
            QToolTip::showText(help->globalPos(),
                               isOpen() ? tr("Hide document details") : tr("Show document details"),
                               this);
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QSplitterHandle::event(event);
}

void SplitterHandleToggle::mouseMoveEvent(QMouseEvent *event)
{
    m_pressedOnArrow = false;
    m_insideArrowArea = hitsArrow(event);
    setCursor(m_insideArrowArea ? Qt::PointingHandCursor : Qt::SplitHCursor);
    QSplitterHandle::mouseMoveEvent(event);
}

void SplitterHandleToggle::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && hitsArrow(event))
        m_pressedOnArrow = true;
    QSplitterHandle::mousePressEvent(event);
}

void SplitterHandleToggle::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is read before it is reset, and reset before clicked() goes out, so one press gives
    // at most one click.
    const bool click = event->button() == Qt::LeftButton && m_pressedOnArrow;
    m_pressedOnArrow = false;
    if (click)
        emit clicked();
    QSplitterHandle::mouseReleaseEvent(event);
}

void SplitterHandleToggle::leaveEvent(QEvent *event)
{
    m_insideArrowArea = false;
    update();
    QSplitterHandle::leaveEvent(event);
}

void SplitterHandleToggle::paintEvent(QPaintEvent *event)
{
    const Platform::OperatingSystem styling = Platform::stylingOperatingSystem();
    if (styling == Platform::Mac) {
        QSplitterHandle::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(Qt::black);
    const int centre = height() / 2;
    const int d = styling == Platform::Linux ? 1 : 0;
    if (m_insideArrowArea) {
        painter.fillRect(QRect(QPoint(0, centre - ArrowAreaHalfHeight),
                               QPoint(width(), centre + ArrowAreaHalfHeight)),
                         palette().dark());
    }
    // A small triangle: pointing right while open, left while closed.
    const bool open = isOpen();
    // The arrow is three columns of 5, 3 and 1 points. Closed with d = 1 they stand at x = 4, 3
    // and 2, which puts the tip on the left; open they stand at 1, 2 and 3.
    const int outer = open ? d : 3 + d;
    const int middle = open ? 1 + d : 2 + d;
    const int tip = open ? 2 + d : 1 + d;
    for (int y = centre - 2; y <= centre + 2; ++y)
        painter.drawPoint(outer, y);
    for (int y = centre - 1; y <= centre + 1; ++y)
        painter.drawPoint(middle, y);
    painter.drawPoint(tip, centre);
    painter.drawLine(0, centre - ArrowAreaHalfHeight, width(), centre - ArrowAreaHalfHeight);
    painter.drawLine(0, centre + ArrowAreaHalfHeight, width(), centre + ArrowAreaHalfHeight);
}

#include "moc_SplitterHandleToggle.cpp"
