#pragma once

#include "ui/MainWindow.h"

// The main window of the macOS look, made by the macOS widget factory.
class MainWindow_mac : public MainWindow
{
    Q_OBJECT

public:
    explicit MainWindow_mac(const WidgetFactory *factory, QWidget *parent = nullptr);
    ~MainWindow_mac() override;
};
