#pragma once

#include "ui/widgets/WidgetFactory.h"

// The factory of the Windows look: only the main window's class differs.
class WidgetFactory_windows : public WidgetFactory
{
public:
    WidgetFactory_windows();

    MainWindow *newMainWindow() const override;
};
