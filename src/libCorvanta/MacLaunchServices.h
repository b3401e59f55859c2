#pragma once

class QWidget;

// Application switching between the program's own windows.
namespace MacLaunchServices {

// Hides widgetToHide (when given), then shows widgetToFocus when it is
// hidden and brings it to the front; with activate it also becomes the
// active window, so that it takes the keyboard.
void hideWidgetAndSwitchFocus(QWidget *widgetToFocus, QWidget *widgetToHide, bool activate);

} // namespace MacLaunchServices
