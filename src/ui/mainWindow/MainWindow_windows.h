#pragma once

#include "ui/mainWindow/MainWindow.h"

// The main window of the Windows look: a type of its own, nothing more.
class MainWindow_windows : public MainWindow
{
    Q_OBJECT

public:
    explicit MainWindow_windows(const WidgetFactory *factory, QWidget *parent = nullptr);
    ~MainWindow_windows() override;
};
