#include "ui/widgets/ComboBoxNoWheel.h"

#include <QEvent>

ComboBoxNoWheel::ComboBoxNoWheel(QWidget *parent)
    : QComboBox(parent)
{ }

bool ComboBoxNoWheel::event(QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        // The parent's answer lets the wheel travel on to the scrolling form.
        QObject *container = parent();
        return container ? container->event(event) : true;
    }
    return QComboBox::event(event);
}

#include "moc_ComboBoxNoWheel.cpp"
