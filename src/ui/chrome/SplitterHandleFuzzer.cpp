/*
 * Lets a splitter's handles be grabbed from a little distance. A filter on the splitter follows
 * the hovering pointer; near a handle it shows the split cursor and also filters the widget under
 * the pointer. Mouse events from either are then turned into events for the handle.
 * m_draggedHandle carries the drag from press to release, with -1 meaning none.
 */
#include "ui/chrome/SplitterHandleFuzzer.h"

#include <QApplication>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QSplitter>
#include <QSplitterHandle>

SplitterHandleFuzzer::SplitterHandleFuzzer(QSplitter *splitter)
    : QObject(splitter)
    , m_splitter(splitter)
{
    // Makes Qt send the hover events that eventFilter() relies on, which arrive without a button
    // being pressed.
    splitter->setAttribute(Qt::WA_Hover);
    splitter->installEventFilter(this);
}

// Finds the first handle nearer to the point than m_tolerance, or -1. Handle i sits in front of
// widget i, so sizes 200, 300 and 400 put handle 1 at 200 and handle 2 at 500. Index 0 is left out
// because QSplitter keeps that handle hidden.
int SplitterHandleFuzzer::handleAt(const QPoint &globalPos) const
{
    const int x = m_splitter->mapFromGlobal(globalPos).x();
    const QList<int> sizes = m_splitter->sizes();
    int sum = 0;
    for (int i = 1; i < sizes.size(); ++i) {
        sum += sizes.at(i - 1);
        if (qAbs(sum - x) < m_tolerance)
            return i;
    }
    return -1;
}

void SplitterHandleFuzzer::restoreCursor()
{
    // Override cursors form a stack, so the flag pairs each one set here with exactly one restore.
    if (!m_overrideCursorSet)
        return;
    m_overrideCursorSet = false;
    QApplication::restoreOverrideCursor();
}

void SplitterHandleFuzzer::watchWidgetAt(const QPoint &globalPos)
{
    QWidget *widget = QApplication::widgetAt(globalPos);
    if (widget != m_watchedWidget) {
        // The splitter's own filter must stay installed, or hovering would no longer be noticed.
        if (m_watchedWidget && m_watchedWidget != m_splitter)
            m_watchedWidget->removeEventFilter(this);
        m_watchedWidget = widget;
        // The handle takes its own events; the splitter is filtered already.
        if (widget && widget != m_splitter && !qobject_cast<QSplitterHandle *>(widget))
            widget->installEventFilter(this);
    }
}

bool SplitterHandleFuzzer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_splitter) {
        if (event->type() == QEvent::HoverLeave) {
            restoreCursor();
            return false;
        }
        if (event->type() == QEvent::HoverMove) {
            // During a drag the cursor and the watched widget stay as they are, wherever the
            // pointer goes.
            if (m_draggedHandle != -1)
                return false;
            const QPoint global = m_splitter->mapToGlobal(static_cast<QHoverEvent *>(event)->pos());
            if (handleAt(global) == -1) {
                restoreCursor();
            } else {
                watchWidgetAt(global);
                if (!m_overrideCursorSet) {
                    m_overrideCursorSet = true;
                    QApplication::setOverrideCursor(Qt::SplitHCursor);
                }
            }
            return false;
        }
    }
    if (watched != m_splitter && watched != m_watchedWidget)
        return false;
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease
        && type != QEvent::MouseMove)
        return false;

    auto *mouse = static_cast<QMouseEvent *>(event);
    // The event may come from the splitter or from the watched widget, so only global coordinates
    // are comparable.
    const QPoint global = mouse->screenPos().toPoint();
    const int near = handleAt(global);
    // Once a drag is under way, events are forwarded however far the pointer is from the handle.
    if (near == -1 && m_draggedHandle == -1)
        return false;
    // The release that ends a drag still goes to the dragged handle.
    int target = m_draggedHandle;
    if (type == QEvent::MouseButtonPress) {
        m_draggedHandle = near;
        target = near;
        if (near >= 0) {
            const QList<int> sizes = m_splitter->sizes();
            int before = 0;
            for (int i = 0; i < near && i < sizes.size(); ++i)
                before += sizes.at(i);
            // Remembers how far the handle was from the pointer when pressed: a handle at 200
            // grabbed at 197 gives 3. Adding this to later positions keeps the handle from jumping
            // to the pointer.
            m_dragOffset = before - m_splitter->mapFromGlobal(global).x();
        }
    } else if (type == QEvent::MouseButtonRelease) {
        m_draggedHandle = -1;
    }
    // The number of widgets may have shrunk since the press, so the index is checked again before
    // use.
    if (target < 0 || target >= m_splitter->count())
        return false;
    QSplitterHandle *handle = m_splitter->handle(target);
    const QPoint forwardedGlobal(global.x() + m_dragOffset + 2, global.y());
    // postEvent() takes ownership of the event and deletes it after delivery, so it has to be
    // created with new.
    QCoreApplication::postEvent(handle,
                                new QMouseEvent(type, QPointF(0, 0), QPointF(forwardedGlobal),
                                                mouse->button(), mouse->buttons(),
                                                mouse->modifiers()));
    // Keeps the original event from the widget under the pointer, which would otherwise react to
    // the press as well.
    return true;
}

#include "moc_SplitterHandleFuzzer.cpp"
