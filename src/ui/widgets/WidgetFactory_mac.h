#pragma once

#include "ui/widgets/WidgetFactory.h"

// The factory of the macOS look: installs the application style of that
// look when it is made, and gives the native-style search field.
class WidgetFactory_mac : public WidgetFactory
{
public:
    WidgetFactory_mac();

    SearchField *createSearchField(QWidget *parent) const override;
    MainWindow *newMainWindow() const override;
};
