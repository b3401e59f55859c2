#include "ui/WidgetFactory_windows.h"

WidgetFactory_windows::WidgetFactory_windows() = default;
