#include "libCorvanta/MacLaunchServices.h"

#include <QWidget>

void MacLaunchServices::hideWidgetAndSwitchFocus(QWidget *widgetToFocus, QWidget *widgetToHide,
                                                 bool activate)
{
    if (widgetToHide && widgetToHide != widgetToFocus)
        widgetToHide->hide();
    if (!widgetToFocus)
        return;
    QWidget *window = widgetToFocus->window();
    if (window->isHidden())
        window->show();
    window->raise();
    if (activate)
        window->activateWindow();
}
