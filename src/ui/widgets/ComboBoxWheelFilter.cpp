#include "ui/widgets/ComboBoxWheelFilter.h"

#include <QEvent>

ComboBoxWheelFilter::ComboBoxWheelFilter(QObject *parent)
    : QObject(parent)
{ }

bool ComboBoxWheelFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::Wheel)
        return QObject::eventFilter(watched, event);
    if (QObject *container = watched->parent())
        container->event(event);
    return true;
}

#include "moc_ComboBoxWheelFilter.cpp"
