#include "ui/widgets/WidgetResizeEventFilter.h"

#include <QEvent>
#include <QWidget>

#include "ui/UiUtilities.h"

WidgetResizeEventFilter::WidgetResizeEventFilter(QObject *parent)
    : QObject(parent)
{ }

void WidgetResizeEventFilter::setChild(QWidget *child)
{
    m_child = child;
    update();
}

void WidgetResizeEventFilter::update()
{
    if (m_child && m_child->parentWidget())
        UiUtilities::centerChildWidget(m_child->parentWidget(), m_child);
}

bool WidgetResizeEventFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && m_child && watched->isWidgetType())
        UiUtilities::centerChildWidget(static_cast<QWidget *>(watched), m_child);
    return QObject::eventFilter(watched, event);
}

#include "moc_WidgetResizeEventFilter.cpp"
