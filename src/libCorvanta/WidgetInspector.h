#pragma once

#include <QString>

class QKeySequence;
class QWidget;

// A debugging aid: a shortcut on a window that writes the widget with the
// keyboard focus, its geometry and the chain of its parents to the log.
class WidgetInspector
{
public:
    // The shortcut lives as long as the window and acts inside it only.
    static void registerGlobalShortcut(const QKeySequence &sequence, QWidget *window);

    // One line per widget, from the widget up to its window.
    static QString describe(const QWidget *widget);
};
