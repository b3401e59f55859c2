/*
 * Starts a single-shot timer when a drag enters the widget, and looks at the button and the cursor
 * only when it fires. A new DragEnter restarts the wait.
 */
#include "ui/widgets/HoverFilter.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

HoverFilter::HoverFilter(QWidget *widget)
    : QObject(widget)
    , m_widget(widget)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &HoverFilter::checkEmitHovered);
}

bool HoverFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_widget && event->type() == QEvent::DragEnter)
        m_timer.start();
    return QObject::eventFilter(watched, event);
}

void HoverFilter::checkEmitHovered()
{
    // An exact match: a second button held with the left one also stops the signal.
    if (QGuiApplication::mouseButtons() != Qt::LeftButton)
        return;
    if (m_widget->contentsRect().contains(m_widget->mapFromGlobal(QCursor::pos())))
        emit hovered();
}

#include "moc_HoverFilter.cpp"
