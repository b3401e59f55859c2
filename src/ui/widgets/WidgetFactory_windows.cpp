#include "ui/widgets/WidgetFactory_windows.h"

#include "ui/mainWindow/MainWindow_windows.h"

WidgetFactory_windows::WidgetFactory_windows() = default;

MainWindow *WidgetFactory_windows::newMainWindow() const
{
    return new MainWindow_windows(this, nullptr);
}
